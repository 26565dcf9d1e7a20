/*
 * Checks that the index constants in VoiceParameters point at the rows of the processor's
 * parameterTable whose names they stand for, and that both count the same parameters. Each
 * expected row pairs a constant with the name spelled exactly as the table holds it, case
 * included. A moved or renamed row fails with its index printed.
 */
#include "dsp/voice/VoiceParameters.h"
#include "processor/ParameterTable.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
namespace V = VoiceParameters;

// dsp/ cannot include the processor's table, so the voices name the indices
// they read themselves; they must stay the table's rows.
TEST(VoiceParametersTest, IndicesNameTheParameterTableRows)
{
    // The unqualified numParameters is the global one, not V's, so a row added on one side only
    // fails here even when no listed name moves.
    EXPECT_EQ(V::numParameters, numParameters);
    struct Row
    {
        int index;
        const char* name;
    };
    // Only the constants listed here are checked against the table; each entry must use the
    // table's exact spelling, such as the lower-case "mod" and "to".
    const Row rows[] = {
        {V::vowel, "Vowel"},
        {V::dynamics, "Dynamics"},
        {V::voiceFluctuation, "Voice Fluctuation"},
        {V::pitchLfoRange, "Pitch LFO Range"},
        {V::pitchLfoRate, "Pitch LFO Rate"},
        {V::vowelLfoRange, "Vowel LFO Range"},
        {V::vowelLfoRate, "Vowel LFO Rate"},
        {V::dynamicsLfoRange, "Dynamics LFO Range"},
        {V::dynamicsLfoRate, "Dynamics LFO Rate"},
        {V::gainLfoRange, "Gain LFO Range"},
        {V::gainLfoRate, "Gain LFO Rate"},
        {V::gainAttackCurve, "Gain Attack Curve"},
        {V::gainReleaseCurve, "Gain Release Curve"},
        {V::gainAttack, "Gain Attack"},
        {V::gainDecay, "Gain Decay"},
        {V::gainSustain, "Gain Sustain"},
        {V::envelopeRelease, "Envelope Release"},
        {V::pitchAttackCurve, "Pitch Attack Curve"},
        {V::pitchReleaseCurve, "Pitch Release Curve"},
        {V::pitchAttack, "Pitch Attack"},
        {V::pitchAdsrWeight, "Pitch ADSR Weight"},
        {V::vowelAttackCurve, "Vowel Attack Curve"},
        {V::vowelReleaseCurve, "Vowel Release Curve"},
        {V::vowelAttack, "Vowel Attack"},
        {V::vowelAdsrWeight, "Vowel ADSR Weight"},
        {V::dynamicsAttackCurve, "Dynamics Attack Curve"},
        {V::dynamicsReleaseCurve, "Dynamics Release Curve"},
        {V::dynamicsAttack, "Dynamics Attack"},
        {V::dynamicsAdsrWeight, "Dynamics ADSR Weight"},
        {V::pitchBendAttack, "Pitch Bend Attack"},
        {V::pitchBendRange, "Pitch Bend Range"},
        {V::velocityVowelMod, "Velocity Vowel mod"},
        {V::velocityDynamicsMod, "Velocity Dynamics mod"},
        {V::velocityGainMod, "Velocity Gain mod"},
        {V::ctrl2VowelMod, "Ctrl2 Vowel mod"},
        {V::ctrl2DynamicsMod, "Ctrl2 Dynamics mod"},
        {V::ctrl2GainMod, "Ctrl2 Gain mod"},
        {V::ctrl2Attack, "Ctrl2 Attack"},
        {V::ctrl1VowelMod, "Ctrl1 Vowel mod"},
        {V::ctrl1DynamicsMod, "Ctrl1 Dynamics mod"},
        {V::ctrl1GainMod, "Ctrl1 Gain mod"},
        {V::ctrl1Attack, "Ctrl1 Attack"},
        {V::voiceRandomness, "Voice Randomness"},
        {V::numVoices, "Num Voices"},
        {V::spatialWidth, "Spatial Width"},
        {V::spatialType, "Spatial Type"},
        {V::body, "Body"},
        {V::velocityModGainAttack, "Velocity Mod Gain Attack"},
        {V::velocityModGainRelease, "Velocity Mod Gain Release"},
        {V::velocityModPitchAttack, "Velocity Mod Pitch Attack"},
        {V::velocityModVowelAttack, "Velocity Mod Vowel Attack"},
        {V::velocityModDynamicsAttack, "Velocity Mod Dynamics Attack"},
        {V::legatoPitchGlideTime, "Legato Pitch Glide Time"},
        {V::legatoVelocityTweenTime, "Legato Velocity Tween Time"},
        {V::ctrl1ToPitchLfoRange, "Ctrl1 to pitch LFO range"},
        {V::ctrl1ToVowelLfoRange, "Ctrl1 to vowel LFO range"},
        {V::ctrl1ToDynamicsLfoRange, "Ctrl1 to dynamics LFO range"},
        {V::ctrl1ToGainLfoRange, "Ctrl1 to gain LFO range"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(std::string(parameterTable[static_cast<size_t>(row.index)].name), row.name) << row.index;
}
} // namespace
