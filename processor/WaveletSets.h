#pragma once

#include <array>
#include <memory>

#include <juce_core/juce_core.h>

#include "dsp/voice/WaveVoice.h"
#include "dsp/voice/WaveletBank.h"
#include "dsp/voice/WaveletStepMap.h"

// The three wavelet sets and the reading of their ".wlt" files. A set is read and checked whole
// before anything it would replace is touched: either every file of the set is valid, or nothing
// is kept.
namespace WaveletSets
{
constexpr int numSets = 3;
// The voices' slot layout: pitch step s, layer l at s + 48 l.
constexpr int maxSteps = WaveVoice::maxSteps;
constexpr int maxLayers = WaveVoice::maxLayers;
constexpr int numSlots = maxSteps * maxLayers;
static_assert(WaveVoice::slotStride == maxSteps, "the loader's tables and the voices' reads must agree");
constexpr int minRecordsPerFile = 9;
constexpr float lowestFrequency = 1.0f;
constexpr float highestFrequency = 19999.0f;
// Far above any real wavelet file; a bigger file is not read.
constexpr juce::int64 maxFileBytes = 64 * 1024 * 1024;

struct SetInfo
{
    const char* name; // as the editor lists it
    int steps;
    int layers;
};

// Index outside 0..2 gives set 0.
int clampSetIndex(int index) noexcept;
const SetInfo& getSetInfo(int index) noexcept;

// The file of pitch step s (0 highest) and dynamics layer l of a set, e.g. "kov_d3_1.wlt".
juce::String getFileName(int set, int layer, int step);
// The factor every sample of a step's files is scaled by.
float getStepGain(int set, int step) noexcept;

// A complete set in memory, ready to be handed to the voices.
struct LoadedSet
{
    int steps = 0;
    int layers = 0;
    std::array<ScaledWaveletCopy, numSlots> copies;
    std::array<float, maxSteps> stepFrequencies{};
};

// The mean smoothed frequency of records 4 .. C - 5, summed and divided in double precision;
// 0 when a file has fewer than 9 records.
float computeStepFrequency(const WaveletRecord* records, int count) noexcept;

// Fills the map from step frequencies that fall strictly from step 0 (highest) to the last.
// Entries no rule writes are cleared first.
void buildStepMap(WaveletStepMap& map, const float* stepFrequencies, int steps) noexcept;

// Reads every file of a set from the "Wavelets" folder and checks it: whole records, at least 9 of
// them, lengths within their samples, finite smoothed frequencies within 1..19,999 Hz, and step
// frequencies falling strictly from step to step. On success `result` holds the scaled copies.
// On failure `error` says what was wrong and `result` is left unchanged.
bool readSet(const juce::File& waveletFolder, int set, LoadedSet& result, juce::String& error);
} // namespace WaveletSets
