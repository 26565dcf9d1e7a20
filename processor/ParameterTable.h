#pragma once

#include <array>
#include <cstddef>

// The 65 host parameters: everything fixed at build time about them lives in one constant table.
// Row i is host parameter i; every other part of the system refers to a parameter by this index.

enum class ParameterKind : int
{
    continuous = 0,
    stepped = 1,
    onOff = 2
};

struct ParameterSpec
{
    int index;
    ParameterKind kind;
    float minValue;
    float maxValue;
    float defaultValue;
    const char* name;
    const char* unit;
    const char* description;
    const char* const* choices; // names of the steps of a stepped or on/off row; none in this table
};

constexpr int numParameters = 65;

extern const std::array<ParameterSpec, numParameters> parameterTable;

// Indices the DSP and the processor read by name.
namespace ParameterIndex
{
enum : int
{
    vowel = 0,
    dynamics = 1,
    voiceFluctuation = 2,
    pitchLfoRange = 3,
    pitchLfoRate = 4,
    vowelLfoRange = 5,
    vowelLfoRate = 6,
    dynamicsLfoRange = 7,
    dynamicsLfoRate = 8,
    gainLfoRange = 9,
    gainLfoRate = 10,
    gainAttackCurve = 11,
    gainReleaseCurve = 12,
    gainAttack = 13,
    gainDecay = 14,
    gainSustain = 15,
    envelopeRelease = 16,
    pitchAttackCurve = 17,
    pitchReleaseCurve = 18,
    pitchAttack = 19,
    pitchAdsrWeight = 20,
    vowelAttackCurve = 21,
    vowelReleaseCurve = 22,
    vowelAttack = 23,
    vowelAdsrWeight = 24,
    dynamicsAttackCurve = 25,
    dynamicsReleaseCurve = 26,
    dynamicsAttack = 27,
    dynamicsAdsrWeight = 28,
    pitchBendAttack = 29,
    pitchBendRange = 30,
    velocityVowelMod = 31,
    velocityDynamicsMod = 32,
    velocityGainMod = 33,
    ctrl2VowelMod = 34,
    ctrl2DynamicsMod = 35,
    ctrl2GainMod = 36,
    ctrl2Attack = 37,
    ctrl1VowelMod = 38,
    ctrl1DynamicsMod = 39,
    ctrl1GainMod = 40,
    ctrl1Attack = 41,
    voiceRandomness = 42,
    numVoices = 43,
    spatialWidth = 44,
    spatialType = 45,
    body = 46,
    nose = 47,
    air = 48,
    reverbSize = 49,
    reverbWidth = 50,
    reverbLevel = 51,
    roomLevel = 52,
    outputGain = 53,
    velocityModGainAttack = 54,
    velocityModGainRelease = 55,
    velocityModPitchAttack = 56,
    velocityModVowelAttack = 57,
    velocityModDynamicsAttack = 58,
    legatoPitchGlideTime = 59,
    legatoVelocityTweenTime = 60,
    ctrl1ToPitchLfoRange = 61,
    ctrl1ToVowelLfoRange = 62,
    ctrl1ToDynamicsLfoRange = 63,
    ctrl1ToGainLfoRange = 64
};
} // namespace ParameterIndex

// The plain value the DSP uses for a normalised value v (0 to 1) of parameter `index`.
// "Pitch ADSR Weight" is the one row that does not follow its table range: it maps to -0.875 .. 3.
float plainValueFromNormalised(int index, float normalisedValue) noexcept;

// The host identifier text: the decimal index followed directly by the name ("0Vowel").
const char* parameterIdentifierText(int index) noexcept;

// The processor's per-block copy of all 65 parameters in plain units, read by the voices by index.
// It is a member of the processor and is never reallocated, so voices may keep its address.
struct ParameterSnapshot
{
    std::array<float, numParameters> values{};

    float operator[](int index) const noexcept { return values[(std::size_t)index]; }
    float& operator[](int index) noexcept { return values[(std::size_t)index]; }
    const float* data() const noexcept { return values.data(); }
};
