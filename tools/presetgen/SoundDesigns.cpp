/*
 * Builds the factory sound designs that the preset generator turns into state and preset files.
 * Each design pairs its names, category folder and selections with a list of plain parameter
 * values. Small helpers return groups of these settings and join concatenates them in order.
 * makeState applies the settings over the start-up state, so a parameter a design leaves out keeps
 * its start-up value, and when a parameter appears twice the later entry wins; the order of the
 * parts in each join therefore matters. Once the list is built, every design found in
 * balancedOutputGains gets its output gain appended last.
 */
#include "SoundDesigns.h"

#include "processor/ParameterTable.h"

#include <cmath>
#include <initializer_list>
#include <map>
#include <string>

namespace
{
using namespace ParameterIndex;

// Positions on the vowel path of the wavelet recordings.
constexpr float U = 0.0f, O = 0.25f, A = 0.5f, E = 0.75f, I = 1.0f;

// Envelope times: the voice turns a stage parameter p into 5 p^2 seconds.
float seconds(double time)
{
    // Inverse of the 5 p^2 rule: 0.5 s gives sqrt(0.1) ≈ 0.316 and 0.0005 s gives 0.01; the result
    // must still lie in the stage parameter's range or generation stops.
    return (float)std::sqrt(time / 5.0);
}

// Legato times: the voice turns p into p^2 seconds.
float legatoSeconds(double time)
{
    // Example: 0.25 s gives 0.5 and 0.05 s gives about 0.224.
    return (float)std::sqrt(time);
}

using Settings = std::vector<Setting>;

// Concatenates in argument order and keeps duplicates; since makeState applies them in that order,
// a part listed later overrides an earlier one.
Settings join(std::initializer_list<Settings> parts)
{
    Settings all;
    for (const Settings& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

Settings envelope(double attack, double decay, float sustain, double release)
{
    // Only the three times go through seconds; sustain is stored as given. Example: envelope(0.25,
    // 0.4, 0.9, 0.6) stores about 0.224, 0.283, 0.9 and 0.346.
    return {{gainAttack, seconds(attack)},
            {gainDecay, seconds(decay)},
            {gainSustain, sustain},
            {envelopeRelease, seconds(release)}};
}

// One vowel held, with velocity and the first controller moving it only a little.
Settings steadyVowel(float position)
{
    // vowelAdsrWeight is set to 0 explicitly because any parameter left out keeps the start-up
    // state's value.
    return {{vowel, position}, {vowelAdsrWeight, 0.0f}, {velocityVowelMod, 0.05f}, {ctrl1VowelMod, 0.15f}};
}

// The vowel travels from one position to another over the vowel envelope's attack, and back on
// release. A hard touch quickens the glide only a little, so the word keeps its shape.
Settings vowelGlide(float from, float to, double time)
{
    // The envelope weight is the distance to travel, to minus from. Example: vowelGlide(A, 0.02,
    // 0.9) gives vowel 0.5, weight -0.48 and attack sqrt(0.18) ≈ 0.424.
    return {{vowel, from},
            {vowelAdsrWeight, to - from},
            {vowelAttack, seconds(time)},
            {velocityVowelMod, 0.05f},
            {velocityModVowelAttack, 0.3f}};
}

Settings dynamicsGlide(float from, float to, double time)
{
    // Same shape as vowelGlide, for dynamics. Example: dynamicsGlide(0.9, 0.15, 1.5) in Piano
    // Voice gives weight -0.75 and attack sqrt(0.3) ≈ 0.548.
    return {{dynamics, from},
            {dynamicsAdsrWeight, to - from},
            {dynamicsAttack, seconds(time)},
            {velocityModDynamicsAttack, 0.3f}};
}

// A slow swell that a hard touch shortens only a little.
Settings slowSwell()
{
    // Sets only the velocity modulation of the gain attack; the attack time itself comes from
    // envelope.
    return {{velocityModGainAttack, 0.2f}};
}

Settings steadyDynamics(float level)
{
    return {{dynamics, level}, {dynamicsAdsrWeight, 0.0f}};
}

Settings vibrato(float depth, float rate)
{
    // Depth and rate are plain values; normalise maps each one through its own parameter range.
    return {{pitchLfoRange, depth}, {pitchLfoRate, rate}};
}

Settings pitchScoop(float startRatioMinusOne, double time)
{
    // The first argument becomes pitchAdsrWeight, which normalise checks against -0.875 to 3.
    // Example: pitchScoop(-0.06, 1.2) stores weight -0.06 (normalised ≈ 0.466) and attack
    // sqrt(0.24) ≈ 0.490.
    return {{pitchAdsrWeight, startRatioMinusOne}, {pitchAttack, seconds(time)}};
}

Settings unison(float randomness, float width, int spatialMode)
{
    // The voice count and the spatial mode are passed as floats, since every setting carries a
    // float.
    return {{numVoices, 2.0f},
            {voiceRandomness, randomness},
            {spatialWidth, width},
            {spatialType, (float)spatialMode}};
}

Settings solo(float randomness)
{
    // Unlike unison, solo fixes spatialType at 2 and width at 0; Piano Voice writes its own
    // single-voice group instead, with spatialType 1 and width 0.6.
    return {{numVoices, 1.0f}, {voiceRandomness, randomness}, {spatialType, 2.0f}, {spatialWidth, 0.0f}};
}

Settings space(float reverbSizePlain, float reverbLevelValue, float roomLevelPlain)
{
    // All three are plain values checked against their ranges by normalise; Plain Oscillator
    // passes 0 for both levels.
    return {{reverbSize, reverbSizePlain}, {reverbLevel, reverbLevelValue}, {roomLevel, roomLevelPlain}};
}

Settings legatoGlide(double glide)
{
    // The velocity tween is legatoSeconds(0.05) ≈ 0.224 for every legato design; only the pitch
    // glide changes.
    return {{legatoPitchGlideTime, legatoSeconds(glide)}, {legatoVelocityTweenTime, legatoSeconds(0.05)}};
}

// Pipes neither waver nor answer to velocity.
Settings organPipes()
{
    // Joined first in each organ design, so later parts can override single entries. The organ
    // designs add velocityVowelMod 0 after their vowel helper, which had raised it again.
    return {{voiceFluctuation, 0.0f},
            {voiceRandomness, 0.06f},
            {pitchLfoRange, 0.0f},
            {pitchAdsrWeight, 0.0f},
            {velocityVowelMod, 0.0f},
            {velocityDynamicsMod, 0.0f},
            {velocityGainMod, 0.0f},
            {velocityModGainAttack, 0.0f},
            {velocityModGainRelease, 0.0f},
            {velocityModVowelAttack, 0.0f},
            {velocityModDynamicsAttack, 0.0f},
            {ctrl1VowelMod, 0.2f},
            {ctrl1DynamicsMod, 0.4f},
            {ctrl1GainMod, 0.0f},
            {ctrl1ToPitchLfoRange, 0.0f}};
}

// No movement of any kind: the recordings as they are.
Settings still()
{
    // Joined first in Plain Oscillator and Vocoder Lead, whose later parts turn chosen controls
    // back on, such as ctrl1VowelMod 0.8 in Vocoder Lead.
    return {{voiceFluctuation, 0.0f},       {voiceRandomness, 0.0f},
            {pitchLfoRange, 0.0f},          {vowelLfoRange, 0.0f},
            {dynamicsLfoRange, 0.0f},       {gainLfoRange, 0.0f},
            {pitchAdsrWeight, 0.0f},        {vowelAdsrWeight, 0.0f},
            {dynamicsAdsrWeight, 0.0f},     {velocityVowelMod, 0.0f},
            {velocityDynamicsMod, 0.0f},    {velocityGainMod, 0.0f},
            {ctrl1VowelMod, 0.0f},          {ctrl1DynamicsMod, 0.0f},
            {ctrl1GainMod, 0.0f},           {ctrl1ToPitchLfoRange, 0.0f},
            {ctrl1ToVowelLfoRange, 0.0f},   {ctrl1ToGainLfoRange, 0.0f},
            {velocityModGainAttack, 0.0f},  {velocityModGainRelease, 0.0f},
            {velocityModVowelAttack, 0.0f}, {velocityModDynamicsAttack, 0.0f}};
}

// Several LFOs of one rate stay in step only when the voice does not scatter their start phases.
Settings inStep()
{
    // Sets only the randomness, so a unison or solo joined after it would replace the value.
    return {{voiceRandomness, 0.12f}};
}

Selections pick(int set, int tone, int room,
                std::array<int, 4> shapes = {LfoShape::sine, LfoShape::sine, LfoShape::sine, LfoShape::sine},
                bool legato = false)
{
    // Aggregate order is set, tone, room, shapes, legato; the defaults give four sine shapes and
    // no legato, which makeState writes to selection words 2 to 5 and 0.
    return {set, tone, room, shapes, legato};
}

// The numeric prefix orders the category folders; the generator looks for the start-up preset
// under the exact text 01_General.
constexpr const char* general = "01_General";
constexpr const char* choirs = "02_Choirs";
constexpr const char* pads = "03_Pads";
constexpr const char* leads = "04_Leads";
constexpr const char* keys = "05_Keys and Organs";
constexpr const char* bassAndPercussion = "06_Bass and Percussion";

// Output gains that balance the library: a sustained sound holds a chord as loud as the start-up
// sound does (over the first seconds, as a pad is held, so a slow swell is judged at its full
// level), a struck one peaks where the sustained ones peak, and none clips.
const std::map<std::string, float> balancedOutputGains{{"male_voices", 0.773f},
                                                       {"female_voices", 0.528f},
                                                       {"plain_oscillator", 0.523f},
                                                       {"velocity_chior", 0.600f},
                                                       {"tight_chorus", 0.345f},
                                                       {"male_a", 0.338f},
                                                       {"male_o", 0.498f},
                                                       {"male_au", 0.713f},
                                                       {"male_ou", 0.705f},
                                                       {"female_a", 0.406f},
                                                       {"female_o", 0.599f},
                                                       {"female_au", 0.643f},
                                                       {"female_ou", 0.755f},
                                                       {"scary_choir", 0.244f},
                                                       {"sacral", 0.315f},
                                                       {"malbrottskor", 0.298f},
                                                       {"hahaha", 1.000f},
                                                       {"lololo", 0.307f},
                                                       {"jaeh", 0.450f},
                                                       {"yes_chords", 0.643f},
                                                       {"ambient_pad", 0.338f},
                                                       {"attackpad", 0.541f},
                                                       {"bapd", 0.310f},
                                                       {"human_pad", 0.322f},
                                                       {"massive_pad", 0.130f},
                                                       {"swelling_pad", 0.262f},
                                                       {"aooowa", 0.529f},
                                                       {"aow", 0.516f},
                                                       {"oaaaeh", 0.250f},
                                                       {"woaaaow", 0.199f},
                                                       {"woah", 0.223f},
                                                       {"folk_lead", 0.522f},
                                                       {"kulning", 0.391f},
                                                       {"monolead1", 0.673f},
                                                       {"monolead2", 0.665f},
                                                       {"natural_lead", 0.621f},
                                                       {"smooth_lead", 1.000f},
                                                       {"vocoder_lead", 0.228f},
                                                       {"tremolo_bite", 0.192f},
                                                       {"tremolo_chaos", 0.290f},
                                                       {"dissonant_phone", 0.239f},
                                                       {"synthbrassvoice", 0.261f},
                                                       {"the_bees_knees", 0.149f},
                                                       {"church_organ", 0.445f},
                                                       {"old_organ", 0.487f},
                                                       {"organ", 0.485f},
                                                       {"sacral_organ_lead", 0.419f},
                                                       {"swelling_organ", 0.424f},
                                                       {"funky_bass", 1.000f},
                                                       {"bounce", 1.000f},
                                                       {"pianovoice", 0.533f},
                                                       {"koto", 0.203f},
                                                       {"shorty_bass", 0.746f},
                                                       {"kick1", 0.400f},
                                                       {"kick2", 0.606f},
                                                       {"tom", 0.712f}};

using namespace WaveletSetIndex;

std::vector<SoundDesign> makeDesigns()
{
    constexpr int sine = LfoShape::sine, triangle = LfoShape::triangle, square = LfoShape::square,
                  saw = LfoShape::saw;
    // Named so the last pick argument reads as legato rather than a bare true.
    const bool legato = true;

    std::vector<SoundDesign> d;

    // General ---------------------------------------------------------------------------------
    d.push_back({"default",
                 "Mixed Voices",
                 general,
                 true,
                 pick(mixed, ReverbToneIndex::normal, RoomIndex::spacey, {square, sine, sine, sine}),
                 {}});
    // Male Voices: the vowel glides from 0.05 to 0.2 (weight 0.15) over seconds(0.5) ≈ 0.316, with
    // two voices spread at width 0.8.
    d.push_back({"male_voices", "Male Voices", general, false,
                 pick(male, ReverbToneIndex::normal, RoomIndex::spacey),
                 join({vowelGlide(0.05f, 0.2f, 0.5), steadyDynamics(0.2f), unison(0.55f, 0.8f, 0),
                       vibrato(0.0025f, 4.8f), space(1.1f, 0.4f, 1.6f)})});
    d.push_back({"female_voices", "Female Voices", general, false,
                 pick(female, ReverbToneIndex::normal, RoomIndex::spacey),
                 join({vowelGlide(0.28f, 0.4f, 0.5), steadyDynamics(0.25f), unison(0.55f, 0.8f, 0),
                       vibrato(0.003f, 5.2f), space(1.1f, 0.4f, 1.6f)})});
    // Plain Oscillator: still() first, then vowel A at dynamics 0.5, one voice, an attack of
    // seconds(0.005) ≈ 0.032, and reverb and room levels of 0.
    d.push_back({"plain_oscillator", "Plain Oscillator", general, false,
                 pick(mixed, ReverbToneIndex::normal, RoomIndex::songBooth),
                 join({still(),
                       {{vowel, A}, {dynamics, 0.5f}},
                       solo(0.0f),
                       envelope(0.005, 0.3, 1.0f, 0.05),
                       {{body, 0.5f}, {nose, 0.5f}, {air, 1.0f}},
                       space(0.5f, 0.0f, 0.0f)})});
    // Velocity Choir keeps the vowel and dynamics envelopes nearly flat and leans on velocity
    // instead: 0.6 on the vowel, 0.85 on dynamics and 0.6 on gain, with spatial mode 2.
    d.push_back({"velocity_chior", "Velocity Choir", general, false,
                 pick(mixed, ReverbToneIndex::normal, RoomIndex::spacey),
                 join({{{vowel, 0.05f}, {vowelAdsrWeight, 0.1f}, {velocityVowelMod, 0.6f}},
                       {{dynamics, 0.0f},
                        {dynamicsAdsrWeight, 0.0f},
                        {velocityDynamicsMod, 0.85f},
                        {velocityGainMod, 0.6f},
                        {velocityModGainAttack, 0.9f}},
                       unison(0.5f, 0.9f, 2)})});
    // Tight Chorus: two voices with low randomness 0.15 at full width, voiceFluctuation 0.2, and
    // envelope times of about 0.110, 0.245 and 0.224.
    d.push_back({"tight_chorus", "Tight Chorus", general, false,
                 pick(mixed, ReverbToneIndex::bright, RoomIndex::songBooth),
                 join({steadyVowel(0.45f),
                       steadyDynamics(0.55f),
                       unison(0.15f, 1.0f, 2),
                       {{voiceFluctuation, 0.2f}},
                       envelope(0.06, 0.3, 0.85f, 0.25),
                       space(0.6f, 0.3f, 1.2f)})});

    // Choirs ----------------------------------------------------------------------------------
    const Settings choirBody = join({unison(0.45f, 0.85f, 0),
                                     envelope(0.25, 0.4, 0.9f, 0.6),
                                     {{velocityDynamicsMod, 0.4f}},
                                     space(1.2f, 0.45f, 1.6f)});
    // The choir designs share choirBody, joined last so its envelope and velocityDynamicsMod 0.4
    // apply to every one. Each varies only the vowel, dynamics and vibrato before it: 0.004 at 5.2
    // for male, 0.005 at 5.6 for female.
    d.push_back({"male_a", "Male A", choirs, false, pick(male, ReverbToneIndex::normal, RoomIndex::spacey),
                 join({steadyVowel(A), steadyDynamics(0.35f), vibrato(0.004f, 5.2f), choirBody})});
    d.push_back({"male_o", "Male O", choirs, false, pick(male, ReverbToneIndex::normal, RoomIndex::spacey),
                 join({steadyVowel(O), steadyDynamics(0.35f), vibrato(0.004f, 5.2f), choirBody})});
    // AU and OU glide down to 0.02. From A the weight is -0.48 over sqrt(0.18) ≈ 0.424; from O it
    // is -0.23 over sqrt(0.16) = 0.4, with dynamics 0.3.
    d.push_back({"male_au", "Male AU", choirs, false, pick(male, ReverbToneIndex::normal, RoomIndex::spacey),
                 join({vowelGlide(A, 0.02f, 0.9), steadyDynamics(0.35f), vibrato(0.004f, 5.2f), choirBody})});
    d.push_back({"male_ou", "Male OU", choirs, false, pick(male, ReverbToneIndex::normal, RoomIndex::spacey),
                 join({vowelGlide(O, 0.02f, 0.8), steadyDynamics(0.3f), vibrato(0.004f, 5.2f), choirBody})});
    d.push_back({"female_a", "Female A", choirs, false,
                 pick(female, ReverbToneIndex::normal, RoomIndex::spacey),
                 join({steadyVowel(A), steadyDynamics(0.35f), vibrato(0.005f, 5.6f), choirBody})});
    d.push_back({"female_o", "Female O", choirs, false,
                 pick(female, ReverbToneIndex::normal, RoomIndex::spacey),
                 join({steadyVowel(O), steadyDynamics(0.35f), vibrato(0.005f, 5.6f), choirBody})});
    d.push_back({"female_au", "Female AU", choirs, false,
                 pick(female, ReverbToneIndex::normal, RoomIndex::spacey),
                 join({vowelGlide(A, 0.02f, 0.9), steadyDynamics(0.35f), vibrato(0.005f, 5.6f), choirBody})});
    d.push_back({"female_ou", "Female OU", choirs, false,
                 pick(female, ReverbToneIndex::normal, RoomIndex::spacey),
                 join({vowelGlide(O, 0.02f, 0.8), steadyDynamics(0.3f), vibrato(0.005f, 5.6f), choirBody})});
    // Scary Choir: a slow vowel drift from 0.03 to 0.13 over sqrt(0.6) ≈ 0.775, a pitch scoop from
    // -0.06, full unison randomness, and triangle as the first shape entry.
    d.push_back({"scary_choir", "Scary Choir", choirs, false,
                 pick(male, ReverbToneIndex::dark, RoomIndex::spacey, {triangle, sine, sine, sine}),
                 join({vowelGlide(0.03f, 0.13f, 3.0),
                       {{vowelLfoRange, 0.06f}, {vowelLfoRate, 0.23f}},
                       steadyDynamics(0.1f),
                       unison(1.0f, 1.0f, 0),
                       {{voiceFluctuation, 0.9f}},
                       vibrato(0.006f, 0.7f),
                       pitchScoop(-0.06f, 1.2),
                       envelope(1.5, 0.5, 1.0f, 2.5),
                       {{body, 0.6f}, {air, 0.3f}},
                       space(1.8f, 0.75f, 1.8f)})});
    // Sacral: attack seconds(0.9) ≈ 0.424, release seconds(1.8) = 0.6, and a vowel glide of
    // seconds(2.0) ≈ 0.632.
    d.push_back({"sacral", "Sacral", choirs, false, pick(mixed, ReverbToneIndex::normal, RoomIndex::spacey),
                 join({vowelGlide(0.28f, 0.38f, 2.0), steadyDynamics(0.25f), unison(0.35f, 0.9f, 0),
                       vibrato(0.0025f, 4.8f), envelope(0.9, 0.5, 1.0f, 1.8), space(1.7f, 0.65f, 1.8f)})});
    // Malbrottskor repeats velocityDynamicsMod 0.4 inline because it does not join choirBody.
    d.push_back({"malbrottskor", "Malbrottskor", choirs, false,
                 pick(male, ReverbToneIndex::warm, RoomIndex::wooden),
                 join({steadyVowel(0.38f),
                       steadyDynamics(0.6f),
                       unison(0.45f, 0.9f, 0),
                       vibrato(0.003f, 5.0f),
                       envelope(0.12, 0.4, 0.9f, 0.5),
                       {{velocityDynamicsMod, 0.4f}},
                       space(0.9f, 0.35f, 1.5f)})});
    // Hahaha: the gain, dynamics, vowel and pitch LFOs all run at 5.5 with square shapes, and
    // inStep holds randomness at 0.12. numVoices 2 is set last and leaves that randomness alone.
    d.push_back({"hahaha", "Hahaha", choirs, false,
                 pick(mixed, ReverbToneIndex::normal, RoomIndex::wooden, {square, square, square, square}),
                 join({steadyVowel(A),
                       steadyDynamics(0.4f),
                       inStep(),
                       {{gainLfoRange, 0.5f},
                        {gainLfoRate, 5.5f},
                        {dynamicsLfoRange, 0.4f},
                        {dynamicsLfoRate, 5.5f},
                        {vowelLfoRange, 0.05f},
                        {vowelLfoRate, 5.5f}},
                       vibrato(0.02f, 5.5f),
                       envelope(0.01, 1.2, 0.3f, 0.2),
                       {{numVoices, 2.0f}}})});
    // Lololo pairs a vowel LFO and a gain LFO, both at 4.5, with shapes sine, square, sine, square
    // and randomness held at 0.12 by inStep.
    d.push_back(
        {"lololo", "Lololo", choirs, false,
         pick(female, ReverbToneIndex::normal, RoomIndex::wooden, {sine, square, sine, square}),
         join({steadyVowel(0.15f),
               steadyDynamics(0.45f),
               inStep(),
               {{vowelLfoRange, 0.1f}, {vowelLfoRate, 4.5f}, {gainLfoRange, 0.3f}, {gainLfoRate, 4.5f}},
               envelope(0.03, 0.4, 0.9f, 0.3)})});
    d.push_back({"jaeh", "Jaeh", choirs, false, pick(mixed, ReverbToneIndex::normal, RoomIndex::songBooth),
                 join({vowelGlide(I, 0.65f, 0.12), steadyDynamics(0.5f), envelope(0.02, 0.5, 0.6f, 0.3),
                       unison(0.4f, 0.9f, 2)})});
    d.push_back({"yes_chords", "Yes Chords", choirs, false,
                 pick(mixed, ReverbToneIndex::bright, RoomIndex::songBooth),
                 join({vowelGlide(I, 0.72f, 0.08),
                       dynamicsGlide(0.55f, 0.25f, 0.4),
                       envelope(0.01, 0.7, 0.5f, 0.15),
                       unison(0.3f, 1.0f, 2),
                       {{velocityGainMod, 0.5f}}})});

    // Pads ------------------------------------------------------------------------------------
    d.push_back({"ambient_pad", "Ambient Pad", pads, false,
                 pick(mixed, ReverbToneIndex::warm, RoomIndex::spacey, {sine, triangle, sine, sine}),
                 join({slowSwell(),
                       steadyVowel(0.2f),
                       {{vowelLfoRange, 0.08f}, {vowelLfoRate, 0.12f}},
                       steadyDynamics(0.15f),
                       {{dynamicsLfoRange, 0.15f}, {dynamicsLfoRate, 0.1f}},
                       unison(0.6f, 1.0f, 0),
                       envelope(2.0, 1.0, 1.0f, 3.0),
                       {{gainAttackCurve, 1.5f}},
                       space(2.0f, 0.8f, 1.2f)})});
    // Attack Pad: vowel and dynamics both fall over seconds(0.8) = 0.4, by weights -0.2 and -0.55.
    d.push_back({"attackpad", "Attack Pad", pads, false,
                 pick(mixed, ReverbToneIndex::normal, RoomIndex::spacey),
                 join({vowelGlide(0.45f, 0.25f, 0.8), dynamicsGlide(0.85f, 0.3f, 0.8), unison(0.45f, 0.9f, 0),
                       envelope(0.01, 0.6, 0.7f, 1.2), space(1.4f, 0.55f, 1.5f)})});
    // Ba Pad rises from 0.02 to A (weight 0.48) over seconds(0.07) ≈ 0.118.
    d.push_back({"bapd", "Ba Pad", pads, false, pick(mixed, ReverbToneIndex::normal, RoomIndex::spacey),
                 join({vowelGlide(0.02f, A, 0.07), steadyDynamics(0.45f), unison(0.45f, 0.9f, 0),
                       envelope(0.015, 0.9, 0.8f, 1.4), space(1.4f, 0.5f, 1.5f)})});
    d.push_back({"human_pad", "Human Pad", pads, false, pick(mixed, ReverbToneIndex::warm, RoomIndex::wooden),
                 join({slowSwell(),
                       steadyVowel(0.18f),
                       {{vowelLfoRange, 0.03f}, {vowelLfoRate, 0.3f}},
                       steadyDynamics(0.3f),
                       {{voiceFluctuation, 0.75f}},
                       unison(0.7f, 1.0f, 0),
                       vibrato(0.0025f, 4.6f),
                       envelope(0.8, 0.5, 1.0f, 1.5),
                       space(1.2f, 0.45f, 1.5f)})});
    // Massive Pad has the lowest balanced gain in the table, 0.130, with body 0.7, unison
    // randomness 0.9 and the boomy tone.
    d.push_back({"massive_pad", "Massive Pad", pads, false,
                 pick(mixed, ReverbToneIndex::boomy, RoomIndex::spacey),
                 join({slowSwell(),
                       steadyVowel(0.42f),
                       steadyDynamics(0.8f),
                       unison(0.9f, 1.0f, 0),
                       envelope(0.6, 0.5, 1.0f, 2.5),
                       {{body, 0.7f}},
                       space(2.0f, 0.6f, 1.5f)})});
    // Swelling Pad: dynamics climb from 0.05 to 0.8 (weight 0.75) over sqrt(0.7) ≈ 0.837, under a
    // gain attack of sqrt(0.5) ≈ 0.707.
    d.push_back({"swelling_pad", "Swelling Pad", pads, false,
                 pick(mixed, ReverbToneIndex::normal, RoomIndex::spacey),
                 join({slowSwell(), vowelGlide(0.1f, 0.4f, 3.0), dynamicsGlide(0.05f, 0.8f, 3.5),
                       unison(0.5f, 1.0f, 0), envelope(2.5, 0.5, 1.0f, 2.0), space(1.6f, 0.6f, 1.5f)})});
    // Aooowa falls from A to 0.02 over seconds(1.2) ≈ 0.490.
    d.push_back({"aooowa", "Aooowa", pads, false, pick(mixed, ReverbToneIndex::normal, RoomIndex::spacey),
                 join({vowelGlide(A, 0.02f, 1.2), steadyDynamics(0.4f), unison(0.45f, 0.9f, 0),
                       envelope(0.2, 0.5, 1.0f, 0.9), space(1.2f, 0.5f, 1.5f)})});
    // Aow falls from A to 0.08 over seconds(0.45) = 0.3, using the female set.
    d.push_back({"aow", "Aow", pads, false, pick(female, ReverbToneIndex::normal, RoomIndex::spacey),
                 join({vowelGlide(A, 0.08f, 0.45), steadyDynamics(0.45f), unison(0.45f, 0.9f, 0),
                       envelope(0.1, 0.5, 0.9f, 0.8), space(1.2f, 0.5f, 1.5f)})});
    // Oaaaeh travels from O to E, weight 0.5, over seconds(2.2) ≈ 0.663.
    d.push_back({"oaaaeh", "Oaaaeh", pads, false, pick(mixed, ReverbToneIndex::normal, RoomIndex::spacey),
                 join({vowelGlide(O, E, 2.2), steadyDynamics(0.4f), unison(0.45f, 0.9f, 0),
                       envelope(0.4, 0.5, 1.0f, 1.2), space(1.3f, 0.5f, 1.5f)})});
    // Woaaaow covers U to A, weight 0.5, over about 0.316, with dynamics from 0.2 to 0.55 over
    // about 0.346.
    d.push_back({"woaaaow", "Woaaaow", pads, false, pick(male, ReverbToneIndex::normal, RoomIndex::spacey),
                 join({vowelGlide(U, A, 0.5), dynamicsGlide(0.2f, 0.55f, 0.6), unison(0.45f, 0.9f, 0),
                       envelope(0.15, 0.5, 1.0f, 1.5), space(1.3f, 0.5f, 1.5f)})});
    // Woah: the vowel, dynamics and pitch scoop share one time, seconds(0.3) ≈ 0.245, so all three
    // reach their targets together.
    d.push_back({"woah", "Woah", pads, false, pick(mixed, ReverbToneIndex::normal, RoomIndex::spacey),
                 join({vowelGlide(0.02f, A, 0.3), dynamicsGlide(0.3f, 0.6f, 0.3), pitchScoop(-0.05f, 0.3),
                       unison(0.45f, 0.9f, 0), envelope(0.08, 0.5, 1.0f, 0.6), space(1.2f, 0.5f, 1.5f)})});

    // Leads -----------------------------------------------------------------------------------
    d.push_back({"folk_lead", "Folk Lead", leads, false,
                 pick(female, ReverbToneIndex::warm, RoomIndex::wooden, {sine, sine, sine, sine}, legato),
                 join({steadyVowel(0.42f),
                       steadyDynamics(0.6f),
                       solo(0.3f),
                       vibrato(0.005f, 5.8f),
                       {{ctrl1ToPitchLfoRange, 0.01f}},
                       pitchScoop(-0.04f, 0.06),
                       legatoGlide(0.08),
                       envelope(0.03, 0.4, 0.9f, 0.3),
                       space(1.0f, 0.35f, 1.5f)})});
    // Kulning: legato glide legatoSeconds(0.25) = 0.5 and a pitch scoop of -0.12, normalised to
    // about 0.431.
    d.push_back({"kulning", "Kulning", leads, false,
                 pick(female, ReverbToneIndex::bright, RoomIndex::spacey, {sine, sine, sine, sine}, legato),
                 join({steadyVowel(0.3f), steadyDynamics(0.95f), solo(0.3f), vibrato(0.002f, 5.0f),
                       pitchScoop(-0.12f, 0.25), legatoGlide(0.25), envelope(0.08, 0.5, 1.0f, 1.0),
                       space(2.0f, 0.7f, 1.5f)})});
    // Legato designs pass legato as pick's fifth argument, which means spelling out the shape list
    // even when all four are sine.
    d.push_back({"monolead1", "Monolead 1", leads, false,
                 pick(mixed, ReverbToneIndex::normal, RoomIndex::songBooth, {sine, sine, sine, sine}, legato),
                 join({steadyVowel(0.6f),
                       steadyDynamics(0.7f),
                       {{velocityDynamicsMod, 0.3f}},
                       solo(0.2f),
                       vibrato(0.001f, 5.5f),
                       {{ctrl1ToPitchLfoRange, 0.015f}},
                       legatoGlide(0.12),
                       {{pitchBendRange, 2.0f}},
                       envelope(0.02, 0.4, 0.9f, 0.2),
                       space(0.9f, 0.3f, 1.2f)})});
    // Monolead 2 is legato yet joins unison rather than solo, and sets pitchBendRange to 12 where
    // Monolead 1 sets 2.
    d.push_back({"monolead2", "Monolead 2", leads, false,
                 pick(male, ReverbToneIndex::bright, RoomIndex::songBooth, {sine, sine, sine, sine}, legato),
                 join({steadyVowel(0.35f),
                       steadyDynamics(0.85f),
                       unison(0.25f, 0.7f, 2),
                       legatoGlide(0.2),
                       {{pitchBendRange, 12.0f}},
                       envelope(0.01, 0.4, 0.9f, 0.25),
                       space(0.9f, 0.3f, 1.2f)})});
    // Natural Lead writes its vowel settings inline instead of using steadyVowel, so ctrl1VowelMod
    // keeps the start-up value. solo(0.45) gives it the highest solo randomness among the leads.
    d.push_back({"natural_lead", "Natural Lead", leads, false,
                 pick(female, ReverbToneIndex::normal, RoomIndex::wooden, {sine, sine, sine, sine}, legato),
                 join({{{vowel, A}, {vowelAdsrWeight, 0.0f}, {velocityVowelMod, 0.2f}},
                       steadyDynamics(0.45f),
                       {{velocityDynamicsMod, 0.5f}, {voiceFluctuation, 0.6f}},
                       solo(0.45f),
                       vibrato(0.004f, 5.4f),
                       {{ctrl1ToPitchLfoRange, 0.008f}},
                       legatoGlide(0.1),
                       envelope(0.06, 0.4, 0.9f, 0.35),
                       space(1.0f, 0.35f, 1.5f)})});
    // Smooth Lead has the longest lead glide, legatoSeconds(0.3) ≈ 0.548.
    d.push_back({"smooth_lead", "Smooth Lead", leads, false,
                 pick(mixed, ReverbToneIndex::warm, RoomIndex::spacey, {sine, sine, sine, sine}, legato),
                 join({steadyVowel(0.15f), steadyDynamics(0.25f), solo(0.3f), vibrato(0.003f, 4.8f),
                       legatoGlide(0.3), envelope(0.15, 0.5, 1.0f, 0.5), space(1.2f, 0.5f, 1.5f)})});
    // Vocoder Lead starts from still() and turns back on only ctrl1VowelMod 0.8 and
    // velocityVowelMod 0.3, at dynamics 0.9.
    d.push_back({"vocoder_lead", "Vocoder Lead", leads, false,
                 pick(mixed, ReverbToneIndex::cold, RoomIndex::songBooth),
                 join({still(),
                       {{vowel, 0.2f}, {ctrl1VowelMod, 0.8f}, {velocityVowelMod, 0.3f}},
                       {{dynamics, 0.9f}},
                       solo(0.0f),
                       {{air, 1.0f}, {nose, 0.8f}},
                       envelope(0.005, 0.3, 1.0f, 0.1),
                       space(0.8f, 0.25f, 1.0f)})});
    // Tremolo Bite: gain and dynamics LFOs both at 8.0, with square in the last two shape entries.
    d.push_back({"tremolo_bite", "Tremolo Bite", leads, false,
                 pick(mixed, ReverbToneIndex::bright, RoomIndex::songBooth, {sine, sine, square, square}),
                 join({steadyVowel(0.55f),
                       steadyDynamics(0.85f),
                       solo(0.1f),
                       {{gainLfoRange, 0.45f},
                        {gainLfoRate, 8.0f},
                        {dynamicsLfoRange, 0.25f},
                        {dynamicsLfoRate, 8.0f}},
                       envelope(0.01, 0.4, 0.9f, 0.2),
                       space(0.9f, 0.3f, 1.2f)})});
    // Tremolo Chaos gives each LFO its own rate (6.3, 3.7, 2.2, and 7.9 for the vibrato) and uses
    // all four shapes. It does not join inStep, and its unison randomness is 1.0.
    d.push_back({"tremolo_chaos", "Tremolo Chaos", leads, false,
                 pick(mixed, ReverbToneIndex::normal, RoomIndex::spacey, {sine, square, triangle, saw}),
                 join({steadyVowel(0.45f),
                       steadyDynamics(0.5f),
                       unison(1.0f, 1.0f, 0),
                       {{gainLfoRange, 0.4f},
                        {gainLfoRate, 6.3f},
                        {vowelLfoRange, 0.1f},
                        {vowelLfoRate, 3.7f},
                        {dynamicsLfoRange, 0.35f},
                        {dynamicsLfoRate, 2.2f}},
                       vibrato(0.008f, 7.9f),
                       envelope(0.02, 0.4, 0.9f, 0.3),
                       space(1.2f, 0.45f, 1.5f)})});
    // Dissonant Phone: vibrato depth 0.012 at rate 0.35, with nose at 1 and both air and body at
    // 0.
    d.push_back({"dissonant_phone", "Dissonant Phone", leads, false,
                 pick(mixed, ReverbToneIndex::cold, RoomIndex::songBooth, {triangle, sine, sine, sine}),
                 join({steadyVowel(0.7f),
                       steadyDynamics(0.7f),
                       unison(1.0f, 0.6f, 2),
                       vibrato(0.012f, 0.35f),
                       {{air, 0.0f}, {nose, 1.0f}, {body, 0.0f}},
                       envelope(0.02, 0.4, 0.9f, 0.2),
                       space(0.5f, 0.1f, 0.5f)})});
    // Synth Brass Voice: dynamics rise from 0.2 to 0.9 (weight 0.7) over about 0.224, with a scoop
    // of -0.03 over seconds(0.05) = 0.1.
    d.push_back({"synthbrassvoice", "Synth Brass Voice", leads, false,
                 pick(mixed, ReverbToneIndex::bright, RoomIndex::songBooth),
                 join({steadyVowel(A),
                       dynamicsGlide(0.2f, 0.9f, 0.25),
                       {{velocityDynamicsMod, 0.3f}},
                       pitchScoop(-0.03f, 0.05),
                       unison(0.35f, 0.8f, 2),
                       envelope(0.04, 0.4, 0.85f, 0.2),
                       space(1.0f, 0.35f, 1.2f)})});
    // The Bees Knees: vibrato at 9.5 and a gain LFO at 9.7, saw as the last shape entry, and
    // pitchBendRange 12.
    d.push_back({"the_bees_knees", "The Bees Knees", leads, false,
                 pick(female, ReverbToneIndex::bright, RoomIndex::songBooth, {sine, sine, sine, saw}),
                 join({steadyVowel(I),
                       steadyDynamics(0.95f),
                       unison(0.8f, 1.0f, 0),
                       vibrato(0.012f, 9.5f),
                       {{gainLfoRange, 0.2f}, {gainLfoRate, 9.7f}, {nose, 0.9f}, {pitchBendRange, 12.0f}},
                       envelope(0.01, 0.4, 0.9f, 0.15),
                       space(0.9f, 0.3f, 1.2f)})});

    // Keys and organs -------------------------------------------------------------------------
    d.push_back({"church_organ", "Church Organ", keys, false,
                 pick(mixed, ReverbToneIndex::normal, RoomIndex::spacey, {sine, triangle, sine, sine}),
                 join({organPipes(),
                       vowelGlide(0.1f, 0.35f, 3.0),
                       {{velocityVowelMod, 0.0f}},
                       {{vowelLfoRange, 0.04f}, {vowelLfoRate, 0.15f}},
                       steadyDynamics(0.55f),
                       unison(0.06f, 0.7f, 1),
                       envelope(0.08, 0.5, 1.0f, 0.35),
                       space(2.0f, 0.75f, 1.5f)})});
    // Old Organ: the gain LFO runs at 6.2, the same rate as its vibrato.
    d.push_back({"old_organ", "Old Organ", keys, false, pick(mixed, ReverbToneIndex::dark, RoomIndex::wooden),
                 join({organPipes(),
                       steadyVowel(0.3f),
                       {{velocityVowelMod, 0.0f}},
                       steadyDynamics(0.5f),
                       vibrato(0.0035f, 6.2f),
                       {{gainLfoRange, 0.12f}, {gainLfoRate, 6.2f}, {air, 0.25f}},
                       unison(0.06f, 0.7f, 1),
                       envelope(0.02, 0.5, 1.0f, 0.15),
                       space(0.9f, 0.35f, 1.5f)})});
    // Organ has the shortest organ release, seconds(0.08) ≈ 0.126.
    d.push_back({"organ", "Organ", keys, false, pick(mixed, ReverbToneIndex::normal, RoomIndex::songBooth),
                 join({organPipes(),
                       steadyVowel(0.35f),
                       {{velocityVowelMod, 0.0f}},
                       steadyDynamics(0.65f),
                       unison(0.05f, 0.7f, 1),
                       envelope(0.01, 0.5, 1.0f, 0.08),
                       space(0.9f, 0.3f, 1.2f)})});
    // Sacral Organ Lead: solo(0.06) restates the organPipes randomness, and voiceFluctuation 0.05
    // overrides the pipes' 0.
    d.push_back({"sacral_organ_lead", "Sacral Organ Lead", keys, false,
                 pick(mixed, ReverbToneIndex::normal, RoomIndex::spacey, {sine, sine, sine, sine}, legato),
                 join({organPipes(),
                       steadyVowel(0.4f),
                       {{velocityVowelMod, 0.0f}},
                       steadyDynamics(0.8f),
                       {{voiceFluctuation, 0.05f}},
                       solo(0.06f),
                       legatoGlide(0.06),
                       envelope(0.02, 0.5, 1.0f, 0.4),
                       space(1.8f, 0.6f, 1.5f)})});
    // Swelling Organ: dynamics rise from 0.2 to 0.8 over about 0.548, under a gain attack of
    // seconds(1.2) ≈ 0.490.
    d.push_back({"swelling_organ", "Swelling Organ", keys, false,
                 pick(mixed, ReverbToneIndex::normal, RoomIndex::spacey),
                 join({organPipes(),
                       steadyVowel(0.3f),
                       {{velocityVowelMod, 0.0f}},
                       dynamicsGlide(0.2f, 0.8f, 1.5),
                       unison(0.06f, 0.7f, 1),
                       envelope(1.2, 0.5, 1.0f, 0.5),
                       space(1.5f, 0.5f, 1.5f)})});
    // Piano Voice: sustain 0, attack seconds(0.001) ≈ 0.014 and decay seconds(2.5) ≈ 0.707. The
    // velocity modulations of the attacks are zeroed while velocity still drives gain (0.8) and
    // dynamics (0.5).
    d.push_back(
        {"pianovoice", "Piano Voice", keys, false, pick(mixed, ReverbToneIndex::warm, RoomIndex::wooden),
         join({steadyVowel(0.45f),
               dynamicsGlide(0.9f, 0.15f, 1.5),
               {{velocityGainMod, 0.8f},
                {velocityDynamicsMod, 0.5f},
                {velocityModGainAttack, 0.0f},
                {velocityModDynamicsAttack, 0.0f},
                {voiceFluctuation, 0.1f},
                {pitchAdsrWeight, 0.0f}},
               {{numVoices, 1.0f}, {voiceRandomness, 0.1f}, {spatialType, 1.0f}, {spatialWidth, 0.6f}},
               envelope(0.001, 2.5, 0.0f, 0.35),
               space(1.0f, 0.35f, 1.5f)})});
    // Koto: an upward pitch scoop of +0.03, normalised to 0.505, over seconds(0.04) ≈ 0.089.
    d.push_back({"koto", "Koto", keys, false, pick(female, ReverbToneIndex::bright, RoomIndex::songBooth),
                 join({steadyVowel(0.8f),
                       dynamicsGlide(0.95f, 0.15f, 0.35),
                       pitchScoop(0.03f, 0.04),
                       {{pitchBendRange, 2.0f}, {nose, 0.85f}, {air, 0.8f}},
                       solo(0.1f),
                       envelope(0.001, 0.8, 0.0f, 0.2),
                       space(1.0f, 0.35f, 1.2f)})});

    // Bass and percussion ---------------------------------------------------------------------
    d.push_back({"funky_bass", "Funky Bass", bassAndPercussion, false,
                 pick(male, ReverbToneIndex::normal, RoomIndex::songBooth, {sine, sine, sine, sine}, legato),
                 join({vowelGlide(0.6f, 0.15f, 0.25),
                       {{velocityVowelMod, 0.3f}},
                       dynamicsGlide(0.8f, 0.4f, 0.3),
                       {{velocityDynamicsMod, 0.3f}, {pitchAdsrWeight, 0.0f}},
                       solo(0.1f),
                       legatoGlide(0.04),
                       envelope(0.003, 0.5, 0.5f, 0.08),
                       {{body, 0.75f}},
                       space(0.6f, 0.15f, 0.6f)})});
    // Shorty Bass: attack 0.02, decay about 0.190, sustain 0 and release about 0.110.
    d.push_back({"shorty_bass", "Shorty Bass", bassAndPercussion, false,
                 pick(male, ReverbToneIndex::normal, RoomIndex::songBooth),
                 join({steadyVowel(0.2f),
                       steadyDynamics(0.65f),
                       {{pitchAdsrWeight, 0.0f}},
                       solo(0.1f),
                       envelope(0.002, 0.18, 0.0f, 0.06),
                       {{body, 0.7f}},
                       space(0.5f, 0.1f, 0.5f)})});
    // Shared by Kick 1, Kick 2 and Tom and joined after their vowel and dynamics; Tom then
    // replaces its velocityGainMod of 0.7 with 0.6.
    const Settings drum = join({solo(0.05f),
                                {{voiceFluctuation, 0.0f},
                                 {velocityGainMod, 0.7f},
                                 {velocityModGainAttack, 0.0f},
                                 {pitchBendRange, 2.0f}}});
    // Kick 1: pitchScoop(3.0) is the top of the pitch weight range and normalises to exactly 1.0;
    // the scoop time is seconds(0.025) ≈ 0.071 and the attack 0.01.
    d.push_back({"kick1", "Kick 1", bassAndPercussion, false,
                 pick(male, ReverbToneIndex::dark, RoomIndex::closet),
                 join({steadyVowel(0.02f),
                       steadyDynamics(0.99f),
                       drum,
                       pitchScoop(3.0f, 0.025),
                       envelope(0.0005, 0.3, 0.0f, 0.1),
                       {{body, 0.85f}},
                       space(0.5f, 0.05f, 0.8f)})});
    // Kick 2: a scoop of 2.0 normalises to about 0.833, over seconds(0.045) ≈ 0.095.
    d.push_back({"kick2", "Kick 2", bassAndPercussion, false,
                 pick(male, ReverbToneIndex::dark, RoomIndex::wooden),
                 join({steadyVowel(0.2f),
                       steadyDynamics(0.85f),
                       drum,
                       pitchScoop(2.0f, 0.045),
                       envelope(0.0005, 0.45, 0.0f, 0.12),
                       {{body, 0.75f}},
                       space(0.6f, 0.08f, 1.0f)})});
    // Tom: a scoop of 0.7 normalises to about 0.617, over about 0.134.
    d.push_back({"tom", "Tom", bassAndPercussion, false,
                 pick(male, ReverbToneIndex::normal, RoomIndex::spacey),
                 join({steadyVowel(0.3f),
                       steadyDynamics(0.8f),
                       drum,
                       pitchScoop(0.7f, 0.09),
                       envelope(0.0005, 0.6, 0.0f, 0.2),
                       {{body, 0.7f}, {velocityGainMod, 0.6f}},
                       space(1.0f, 0.2f, 1.5f)})});
    // Bounce: a scoop of 0.25, normalised to about 0.542, with the vowel rising from 0.05 to A
    // over seconds(0.05) = 0.1.
    d.push_back({"bounce", "Bounce", bassAndPercussion, false,
                 pick(mixed, ReverbToneIndex::normal, RoomIndex::songBooth),
                 join({vowelGlide(0.05f, A, 0.05),
                       steadyDynamics(0.7f),
                       {{velocityDynamicsMod, 0.3f}},
                       pitchScoop(0.25f, 0.06),
                       solo(0.1f),
                       envelope(0.002, 0.35, 0.25f, 0.12),
                       space(0.8f, 0.2f, 1.0f)})});

    // Appended last, so the balanced gain overrides any outputGain set earlier. A design whose
    // resource name is missing from the map, or spelt differently there, gets no gain, and
    // makeState rejects it unless it is the start-up design.
    for (SoundDesign& design : d)
        if (const auto gain = balancedOutputGains.find(design.resourceName);
            gain != balancedOutputGains.end())
            design.settings.push_back({outputGain, gain->second});
    return d;
}
} // namespace

const std::vector<SoundDesign>& soundDesigns()
{
    // Built once on the first call; later calls return the same vector, so both of the generator's
    // calls see identical designs.
    static const std::vector<SoundDesign> designs = makeDesigns();
    return designs;
}
