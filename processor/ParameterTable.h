#pragma once

#include <array>
#include <cstddef>

#include "dsp/voice/VoiceParameters.h"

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

constexpr int numParameters = VoiceParameters::numParameters;

extern const std::array<ParameterSpec, numParameters> parameterTable;

// Indices read by name: the voices' own (dsp/voice/VoiceParameters.h, checked against this table by a test)
// and the ones only the processor's output chain reads.
namespace ParameterIndex
{
using namespace VoiceParameters;

enum : int
{
    nose = 47,
    air = 48,
    reverbSize = 49,
    reverbWidth = 50,
    reverbLevel = 51,
    roomLevel = 52,
    outputGain = 53
};
} // namespace ParameterIndex

// The plain value the DSP uses for a normalised value v (0 to 1) of parameter `index`.
// "Pitch ADSR Weight" is the one row that does not follow its table range: it maps to -0.875 .. 3.
float plainValueFromNormalised(int index, float normalisedValue) noexcept;

// The normalised value (0 to 1) of parameter `index`'s default, as its host parameter reports it.
float normalisedDefault(int index) noexcept;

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
