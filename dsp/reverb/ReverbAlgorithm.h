#pragma once

#include "dsp/core/Float4.h"

#include <cstdint>

// One table of a reverb algorithm: count four-lane entries of delays (in samples) with, depending on
// the table, tap gains and levels or all-pass coefficients, and a comb output scale. Arrays that are
// not built are null.
struct ReverbTable
{
    std::uint64_t count = 0;
    AlignedArray<Float4> delays;
    AlignedArray<Float4> gains;
    AlignedArray<Float4> coefficients;
    Float4 scale{1.0f};
    AlignedArray<Float4> levels;

    // Allocates the four arrays of newCount entries (zeroed) and sets scale to 1; false, with nothing
    // built, when an allocation fails.
    bool build(std::uint64_t newCount) noexcept;
    void release() noexcept;
    bool isBuilt() const noexcept { return delays != nullptr; }
};

// The four tables of one algorithm: early-reflection taps (2n entries: the left line reads entries
// 0 .. n - 1, the right line the same delays with gains n .. 2n - 1), the diffuser all-pass (entry 0
// used), the damped combs (2p entries: left bank then right bank) and the modulated combs (1 entry,
// shared by left and right).
struct ReverbAlgorithm
{
    ReverbTable taps;
    ReverbTable diffuser;
    ReverbTable combs;
    ReverbTable modulatedCombs;
};

// Algorithms 0 "Type One", 1 "Type Two" and 2 "Type Three".
constexpr int numReverbAlgorithms = 3;

// Allocates and fills the four tables of algorithm index (0 .. 2) for a sample rate in all lanes,
// releasing what the tables held before. False when the index is out of range or an allocation fails.
bool buildAlgorithmTables(ReverbAlgorithm& algorithm, int index, const Float4& rate) noexcept;

// Releases every array of the algorithm's tables (nothing happens to tables that were not built).
void releaseAlgorithmTables(ReverbAlgorithm& algorithm) noexcept;
