#pragma once

#include <array>

#include "processor/ParameterTable.h"

class ReverbEngine;

// The six embedded reverb tones ("_drp" resources: 27 little-endian float32 words, of which the
// first 26 are the normalised values of the tone table's rows) and how they set up the reverb.
namespace ReverbTones
{
constexpr int numTones = 6;
constexpr int numRows = 26;

// Rows of the tone table, in the ParameterSpec form of the host parameters. Stepped and on/off rows
// hold whole numbers in their value fields.
extern const std::array<ParameterSpec, numRows> table;

// "Normal", "Dark", "Bright", "Cold", "Warm", "Boomy".
const char* getToneName(int index) noexcept;
// "normal_drp" ... "boomy_drp"; the tone of an index outside 0..5 is tone 0.
const char* getResourceName(int index) noexcept;

// The values a tone block gives the reverb, each already in the unit its setter takes.
struct ToneSettings
{
    float preDelayMs = 0.0f;
    bool preEqBypass = false;
    int preEqType = 0;
    float preEqFrequency = 0.0f;
    float preEqQ = 0.0f;
    float preEqGain = 0.0f;
    bool postEqBypass = false;
    int postEqType = 0;
    float postEqFrequency = 0.0f;
    float postEqQ = 0.0f;
    float postEqGain = 0.0f;
    float dampingHz = 0.0f;
    float diffusion = 0.0f;
    float spread = 0.0f;
    float modulationRateHz = 0.0f;
    float modulationDepth = 0.0f;
    int algorithm = 0;
    float earlyLateMix = 0.0f;
};

// Reads a tone block: rows past the end of the data, or in a last word cut short, read as 0.
ToneSettings readToneSettings(const void* data, int size) noexcept;

// Hands the settings to the reverb in the order the engine expects (message thread).
void applyToneSettings(ReverbEngine& reverb, const ToneSettings& settings) noexcept;
} // namespace ReverbTones
