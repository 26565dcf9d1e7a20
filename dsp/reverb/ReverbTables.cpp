/*
 * Defines the header's constant tables, four lanes per row, with delays in seconds; at 48 kHz the
 * first tap's 0.0043 s is about 206 samples.
 */
#include "dsp/reverb/ReverbTables.h"

// Delays rise through every row and lane. The last row's two zero lanes pair with zero gains, so
// 18 of the 20 lanes are live taps.
constexpr float reverbTapDelayTable[reverbTapRows][reverbTableLanes] = {
    {0.0043f, 0.0215f, 0.0225f, 0.0268f}, {0.027f, 0.0298f, 0.0458f, 0.0485f},
    {0.0572f, 0.0587f, 0.0595f, 0.0612f}, {0.0707f, 0.0708f, 0.0726f, 0.0741f},
    {0.0753f, 0.0797f, 0.0f, 0.0f},
};

constexpr float reverbTapGainTable[reverbTapRows][reverbTableLanes] = {
    {0.741f, 0.704f, 0.491f, 0.379f}, {0.38f, 0.346f, 0.289f, 0.272f}, {0.192f, 0.193f, 0.217f, 0.181f},
    {0.18f, 0.181f, 0.176f, 0.142f},  {0.167f, 0.134f, 0.0f, 0.0f},
};

constexpr float reverbCombDelayTable[reverbCombRows][reverbTableLanes] = {
    {0.051043f, 0.054671f, 0.061655f, 0.069138f}, {0.076848f, 0.083923f, 0.091315f, 0.099161f},
    {0.107052f, 0.114308f, 0.122834f, 0.130181f}, {0.138118f, 0.145601f, 0.154036f, 0.161655f},
    {0.170726f, 0.178526f, 0.186689f, 0.195533f},
};

// Here too the two zero lanes pair with zero gains, leaving 6 live taps.
constexpr float reverbType3TapDelayTable[reverbType3TapRows][reverbTableLanes] = {
    {0.0199f, 0.0354f, 0.0389f, 0.0414f},
    {0.0699f, 0.0796f, 0.0f, 0.0f},
};

constexpr float reverbType3TapGainTable[reverbType3TapRows][reverbTableLanes] = {
    {1.02f, 0.818f, 0.635f, 0.719f},
    {0.267f, 0.242f, 0.0f, 0.0f},
};

constexpr float reverbDiffuserDelays[reverbTableLanes] = {0.0126f, 0.0373333f, 0.0126f, 0.0373333f};
// Lanes 2 and 3 repeat lanes 0 and 1; Type Three's coefficients flip the sign of each lane.
constexpr float reverbDiffuserCoefficients[reverbTableLanes] = {-0.707f, 0.707f, -0.707f, 0.707f};
constexpr float reverbType3DiffuserDelays[reverbTableLanes] = {0.0077f, 0.0051f, 0.0077f, 0.0051f};
constexpr float reverbType3DiffuserCoefficients[reverbTableLanes] = {0.707f, -0.707f, 0.707f, -0.707f};

// Left and right are lane-swapped, so each lane's pair differs by 0.000473 s (about 22.7 samples
// at 48 kHz), with the longer side alternating.
constexpr float reverbType1CombOffsetsLeft[reverbTableLanes] = {0.0f, 0.000473f, 0.0f, 0.000473f};
constexpr float reverbType1CombOffsetsRight[reverbTableLanes] = {0.000473f, 0.0f, 0.000473f, 0.0f};
constexpr float reverbType2CombOffsetRight = 0.00043f;
constexpr float reverbType3CombOffsetRight = 0.00032249998f;

constexpr float reverbModulatedCombDelays[reverbTableLanes] = {0.0223f, 0.0227f, 0.0229f, 0.0233f};

// By the header's rule, value 1 of the first rule is -(0.0368 + 2.9) = -2.937 dB and value 2 is
// 2.974 dB. Counts 20 and 8 match the 5x4 and 2x4 tap tables.
constexpr ReverbTapLevelRule reverbTapLevelRules[3] = {
    {2.9f, 0.036842097f, 20},
    {2.8f, 1.0f / 38.0f, 20},
    {2.9f, 0.0285714f, 8},
};
