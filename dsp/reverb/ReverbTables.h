#pragma once

// Constant tables of the three reverb algorithms. Delays are in seconds (the builder multiplies
// them by the sample rate); each row holds four lanes.

constexpr int reverbTableLanes = 4;

// Early-reflection taps of "Type One" and "Type Two".
constexpr int reverbTapRows = 5;
extern const float reverbTapDelayTable[reverbTapRows][reverbTableLanes];
extern const float reverbTapGainTable[reverbTapRows][reverbTableLanes];

// Damped comb delays of all three algorithms ("Type Three" uses the first four rows).
constexpr int reverbCombRows = 5;
extern const float reverbCombDelayTable[reverbCombRows][reverbTableLanes];

// Early-reflection taps of "Type Three".
constexpr int reverbType3TapRows = 2;
extern const float reverbType3TapDelayTable[reverbType3TapRows][reverbTableLanes];
extern const float reverbType3TapGainTable[reverbType3TapRows][reverbTableLanes];

// Diffuser all-pass of "Type One" and "Type Two", and of "Type Three".
extern const float reverbDiffuserDelays[reverbTableLanes];
extern const float reverbDiffuserCoefficients[reverbTableLanes];
extern const float reverbType3DiffuserDelays[reverbTableLanes];
extern const float reverbType3DiffuserCoefficients[reverbTableLanes];

// "Type One" offsets its left and right comb banks against each other in alternate lanes.
extern const float reverbType1CombOffsetsLeft[reverbTableLanes];
extern const float reverbType1CombOffsetsRight[reverbTableLanes];
// "Type Two" and "Type Three" lengthen every right comb by one fixed time.
extern const float reverbType2CombOffsetRight;
extern const float reverbType3CombOffsetRight;

// Modulated comb delays, shared by all three algorithms.
extern const float reverbModulatedCombDelays[reverbTableLanes];

// Tap levels in decibels: value i is i * step + base, negated for odd i.
struct ReverbTapLevelRule
{
    float base;
    float step;
    int valueCount;
};
extern const ReverbTapLevelRule reverbTapLevelRules[3];
