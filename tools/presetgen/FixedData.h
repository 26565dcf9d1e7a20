#pragma once

#include <array>
#include <cstdint>

// The embedded data whose every value is fixed: the six reverb tones, the four LFO curves and the
// processor's fallback state.

constexpr int reverbToneWords = 27;

struct ReverbToneData
{
    const char* fileName;
    std::array<float, reverbToneWords> words; // normalised values of the reverb tone rows; the last is spare
};

extern const std::array<ReverbToneData, 6> reverbTones;

constexpr int lfoCurvePoints = 16;

struct LfoCurveData
{
    const char* fileName;
    std::array<float, 2 * lfoCurvePoints> xy; // (x, y) pairs, node 0 first
};

extern const std::array<LfoCurveData, 4> lfoCurves;

constexpr int stateParameterCount = 65;
constexpr int stateSelectionWords = 13; // legato ... room, then the three spare words of the legacy form

struct StateData
{
    std::array<float, stateParameterCount> normalised;
    std::array<int32_t, stateSelectionWords> selections;
};

extern const StateData defaultState;
