/*
 * Builds the delay, gain, level, coefficient and scale tables of the three reverb algorithms from
 * the constant tables, turning delays in seconds into samples by multiplying by the rate given in
 * every lane. buildAlgorithmTables first sizes all four ReverbTables for the chosen index, where
 * algorithm 2 has its own tap and comb counts, and then hands them to one fill function. If any
 * allocation fails, all four tables are released, so a caller ends up with either a fully built
 * algorithm or none.
 */
#include "dsp/reverb/ReverbAlgorithm.h"

#include "dsp/reverb/ReverbTables.h"

bool ReverbTable::build(std::uint64_t newCount) noexcept
{
    // Dropping the old arrays first means a rebuild at a new count never keeps entries sized for
    // the previous count, and a failure leaves nothing built.
    release();

    const auto size = static_cast<std::size_t>(newCount);
    delays.reset(allocateFloat4Array(size));
    gains.reset(allocateFloat4Array(size));
    coefficients.reset(allocateFloat4Array(size));
    levels.reset(allocateFloat4Array(size));

    // One failed allocation frees the arrays that did succeed, so isBuilt, which only checks
    // delays, never reports a half-built table.
    if (delays == nullptr || gains == nullptr || coefficients == nullptr || levels == nullptr)
    {
        release();
        return false;
    }

    // The count is set only on success, so after a failure it keeps release's 0 and loops over the
    // table do nothing.
    count = newCount;
    scale = Float4::one();
    return true;
}

void ReverbTable::release() noexcept
{
    delays.reset();
    gains.reset();
    coefficients.reset();
    levels.reset();
    count = 0;
}

namespace
{
// Loads one four-lane row of a constant table into a Float4.
Float4 row(const float (&lanes)[reverbTableLanes]) noexcept
{
    return Float4::load(lanes);
}

// Tap levels: entry k (k < n) holds L(4k) .. L(4k + 3), entry n + k their negations, with
// L(i) = i * step + base, negated for odd i.
void fillTapLevels(ReverbTable& taps, const ReverbTapLevelRule& rule) noexcept
{
    // taps.count holds both halves, so n is half of it and the negated copies fill exactly the
    // second half. For example, with step 0.5 and base 1, entry 0 holds 1, -1.5, 2, -2.5.
    const int n = static_cast<int>(taps.count / 2);
    for (int k = 0; k < n; ++k)
    {
        float lanes[reverbTableLanes];
        for (int lane = 0; lane < reverbTableLanes; ++lane)
        {
            const int i = 4 * k + lane;
            const float level = static_cast<float>(i) * rule.step + rule.base;
            lanes[lane] = (i % 2 == 0) ? level : -level;
        }
        taps.levels[k] = Float4::load(lanes);
        taps.levels[n + k] = -taps.levels[k];
    }
}

// Taps of "Type One" and "Type Two": both halves share the delays and the gains.
void fillSharedTaps(ReverbTable& taps, const Float4& rate) noexcept
{
    // Delay rows are in seconds and become samples through rate. The right half reuses the left
    // delays, so both tap lines read the same positions, and both halves load the same gain row.
    for (int k = 0; k < reverbTapRows; ++k)
    {
        taps.delays[k] = rate * row(reverbTapDelayTable[k]);
        taps.gains[k] = row(reverbTapGainTable[k]);
        taps.delays[reverbTapRows + k] = taps.delays[k];
        taps.gains[reverbTapRows + k] = row(reverbTapGainTable[k]);
    }
}

void fillDiffuser(ReverbTable& diffuser, const Float4& rate, const float (&delaySeconds)[reverbTableLanes],
                  const float (&coefficients)[reverbTableLanes], bool negateSecondCoefficient) noexcept
{
    // Entry 1 mirrors entry 0, with its coefficients negated when asked. The engine reads only
    // entry 0.
    diffuser.delays[0] = rate * row(delaySeconds);
    diffuser.delays[1] = diffuser.delays[0];
    diffuser.coefficients[0] = row(coefficients);
    diffuser.coefficients[1] = negateSecondCoefficient ? -diffuser.coefficients[0] : diffuser.coefficients[0];
}

// Right-hand combs lengthened by one fixed time in every lane.
void fillOffsetCombs(ReverbTable& combs, const Float4& rate, int pairs, float rightOffsetSeconds) noexcept
{
    for (int k = 0; k < pairs; ++k)
    {
        combs.delays[k] = rate * row(reverbCombDelayTable[k]);
        // Right comb k is the left delay plus rightOffsetSeconds worth of samples. For example,
        // 0.001 s at 48000 Hz adds 48 samples in every lane.
        combs.delays[pairs + k] = combs.delays[k] + rate * Float4(rightOffsetSeconds);
    }
    // The summed comb outputs are divided by the number of combs in both banks: 4 pairs give 1/8.
    combs.scale = Float4(1.0f / static_cast<float>(2 * pairs));
}

void fillModulatedCombs(ReverbTable& modulatedCombs, const Float4& rate) noexcept
{
    // Only entry 0 is filled, and the engine sets both modulated combs from it.
    modulatedCombs.delays[0] = rate * row(reverbModulatedCombDelays);
}

// Every tap and comb table holds a left half followed by a right half of equal size.
constexpr std::uint64_t sharedTapCount = 2 * reverbTapRows;
constexpr std::uint64_t type3TapCount = 2 * reverbType3TapRows;
constexpr std::uint64_t diffuserCount = 2;
constexpr int type3CombPairs = 4;
constexpr std::uint64_t modulatedCombCount = 1;

void fillTypeOne(ReverbAlgorithm& a, const Float4& rate) noexcept
{
    fillSharedTaps(a.taps, rate);
    fillTapLevels(a.taps, reverbTapLevelRules[0]);
    fillDiffuser(a.diffuser, rate, reverbDiffuserDelays, reverbDiffuserCoefficients, false);

    // Unlike fillOffsetCombs, each side adds its own per-lane offset row to the base delay before
    // conversion, so left and right differ lane by lane.
    for (int k = 0; k < reverbCombRows; ++k)
    {
        a.combs.delays[k] = rate * (row(reverbCombDelayTable[k]) + row(reverbType1CombOffsetsLeft));
        a.combs.delays[reverbCombRows + k] =
            rate * (row(reverbCombDelayTable[k]) + row(reverbType1CombOffsetsRight));
    }
    a.combs.scale = Float4(1.0f / static_cast<float>(2 * reverbCombRows));

    fillModulatedCombs(a.modulatedCombs, rate);
}

void fillTypeTwo(ReverbAlgorithm& a, const Float4& rate) noexcept
{
    fillSharedTaps(a.taps, rate);
    fillTapLevels(a.taps, reverbTapLevelRules[1]);
    fillDiffuser(a.diffuser, rate, reverbDiffuserDelays, reverbDiffuserCoefficients, true);
    fillOffsetCombs(a.combs, rate, reverbCombRows, reverbType2CombOffsetRight);
    fillModulatedCombs(a.modulatedCombs, rate);
}

void fillTypeThree(ReverbAlgorithm& a, const Float4& rate) noexcept
{
    for (int k = 0; k < reverbType3TapRows; ++k)
    {
        a.taps.delays[k] = rate * row(reverbType3TapDelayTable[k]);
        a.taps.gains[k] = row(reverbType3TapGainTable[k]);
        a.taps.delays[reverbType3TapRows + k] = a.taps.delays[k];
        a.taps.gains[reverbType3TapRows + k] = a.taps.gains[k];
    }
    fillTapLevels(a.taps, reverbTapLevelRules[2]);
    fillDiffuser(a.diffuser, rate, reverbType3DiffuserDelays, reverbType3DiffuserCoefficients, false);
    fillOffsetCombs(a.combs, rate, type3CombPairs, reverbType3CombOffsetRight);
    fillModulatedCombs(a.modulatedCombs, rate);
}
} // namespace

bool buildAlgorithmTables(ReverbAlgorithm& algorithm, int index, const Float4& rate) noexcept
{
    if (index < 0 || index >= numReverbAlgorithms)
        return false;

    // Only index 2 uses its own tap and comb counts; indices 0 and 1 share theirs.
    const bool typeThree = index == 2;
    const std::uint64_t tapCount = typeThree ? type3TapCount : sharedTapCount;
    const std::uint64_t combCount = typeThree ? 2 * type3CombPairs : 2 * reverbCombRows;

    // The && chain stops at the first failed build, and releasing all four tables then also frees
    // the ones built before it.
    if (!algorithm.taps.build(tapCount) || !algorithm.diffuser.build(diffuserCount) ||
        !algorithm.combs.build(combCount) || !algorithm.modulatedCombs.build(modulatedCombCount))
    {
        releaseAlgorithmTables(algorithm);
        return false;
    }

    // The index was already checked to be 0 to 2, so the final else handles index 2.
    if (index == 0)
        fillTypeOne(algorithm, rate);
    else if (index == 1)
        fillTypeTwo(algorithm, rate);
    else
        fillTypeThree(algorithm, rate);
    return true;
}

void releaseAlgorithmTables(ReverbAlgorithm& algorithm) noexcept
{
    algorithm.taps.release();
    algorithm.diffuser.release();
    algorithm.combs.release();
    algorithm.modulatedCombs.release();
}
