/*
 * Tests LfoShapeSet, which turns four curves into one table of numEntries entries. Each curve sits
 * in one Float4 lane and is given as 16 x, y node pairs, and each entry holds the coefficients of
 * one segment of every curve. A phase is mapped to an entry by entryIndex and read by evaluate or
 * evaluatePair from the table that getBlockTable returns. Changes go through setCurve or
 * resetCurve plus a rebuild, and they reach readers only at the next beginBlock. The tests check
 * this with pointer and memory comparisons, and with a writer thread racing beginBlock.
 */
#include "dsp/voice/LfoShapeSet.h"
#include "tests/dsp/voice/LfoCurves.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace
{
// Float4 count of one whole table, used to size copies and to judge how much of a lane changed.
constexpr size_t tableFloat4s = static_cast<size_t>(LfoShapeSet::numEntries) * LfoShapeSet::float4PerEntry;

float laneOf(const Float4& x, int lane)
{
    return x.lane(lane);
}

// Copies tableFloat4s × 4 floats, relying on each Float4 being four contiguous floats, so lane L
// of Float4 k sits at float 4k + L.
std::vector<float> copyTable(const Float4* table)
{
    std::vector<float> copy(tableFloat4s * 4);
    std::memcpy(copy.data(), table, copy.size() * sizeof(float));
    return copy;
}

class LfoShapeSetTest : public ::testing::Test
{
protected:
    // Sets all numCurves curves to one shape without the rebuild flag, then rebuilds once and
    // publishes the result with beginBlock.
    void setAll(const float* pairs)
    {
        for (int curve = 0; curve < LfoShapeSet::numCurves; ++curve)
            shapes.setCurve(pairs, curve, false);
        shapes.rebuildTable();
        shapes.beginBlock();
    }

    // A different shape in every lane: sine, triangle, square, saw.
    void setOneCurveOfEachShape()
    {
        // Only the last call passes true, and the tests expect the beginBlock after it to show all
        // four changes.
        shapes.setCurve(LfoCurves::sine, 0, false);
        shapes.setCurve(LfoCurves::triangle, 1, false);
        shapes.setCurve(LfoCurves::square, 2, false);
        shapes.setCurve(LfoCurves::saw, 3, true);
        shapes.beginBlock();
    }

    // Gives all four lanes the same phase and reads them from the current block's table.
    Float4 value(float phase) const { return LfoShapeSet::evaluate(shapes.getBlockTable(), Float4(phase)); }

    LfoShapeSet shapes;
};

TEST_F(LfoShapeSetTest, ResetCurvesGiveZeroEverywhere)
{
    // With no curve set and no beginBlock, the default table must already read zero, up to the
    // very end of the cycle.
    for (const float phase : {0.0f, 0.1f, 0.37f, 0.5f, 0.75f, 0.99995f})
        EXPECT_TRUE(allLanesZero(value(phase))) << phase;
}

TEST_F(LfoShapeSetTest, SineCurveIsAnInvertedCosine)
{
    setAll(LfoCurves::sine);
    struct Case
    {
        float phase;
        float expected;
        float tolerance;
    };
    // Phases on nodes expect the node's stored y within 1e-5. 0.125 and 0.375 lie between nodes,
    // where the interpolated curve only has to come within 0.04 of -cos(2πx).
    const Case cases[] = {
        {0.0f, -0.99130f, 0.0f},   // node 0 exactly
        {0.5f, 0.99130f, 0.0f},    // node 8 exactly
        {0.25f, -0.00517f, 1e-5f}, // node 4
        {0.75f, 0.00517f, 1e-5f},  // node 12
        {0.125f, -0.7071f, 0.04f}, {0.375f, 0.7071f, 0.04f},
    };
    for (const auto& c : cases)
    {
        const Float4 v = value(c.phase);
        for (int lane = 0; lane < 4; ++lane)
            EXPECT_NEAR(laneOf(v, lane), c.expected, c.tolerance) << "phase " << c.phase << " lane " << lane;
    }
}

TEST_F(LfoShapeSetTest, EntriesCombineTheSegmentsOfAllFourCurves)
{
    setOneCurveOfEachShape();
    const Float4* table = shapes.getBlockTable();
    const float* curves[4] = {LfoCurves::sine, LfoCurves::triangle, LfoCurves::square, LfoCurves::saw};

    // c0 of y is node s's y, c0 of x node s's x: entry 0 is segment 0 of all
    // four curves, entry 65,535 segment 15 of all four.
    for (int lane = 0; lane < 4; ++lane)
    {
        EXPECT_EQ(laneOf(table[LfoShapeSet::yCoefficient0], lane), curves[lane][1]);
        EXPECT_EQ(laneOf(table[LfoShapeSet::xCoefficient0], lane), curves[lane][0]);
        const Float4* last =
            table + static_cast<size_t>(LfoShapeSet::numEntries - 1) * LfoShapeSet::float4PerEntry;
        EXPECT_EQ(laneOf(last[LfoShapeSet::yCoefficient0], lane), curves[lane][31]);
        EXPECT_EQ(laneOf(last[LfoShapeSet::xCoefficient0], lane), curves[lane][30]);
    }

    // Entry 1 moves only lane 0 to its segment 1, because lane 0 is the lowest digit of the index.
    // So lanes 1 to 3 must match entry 0 in every Float4 of the entry, while lane 0's starting y
    // must differ.
    const Float4* entry1 = table + LfoShapeSet::float4PerEntry;
    for (int k = 0; k < LfoShapeSet::float4PerEntry; ++k)
        for (int lane = 1; lane < 4; ++lane)
            EXPECT_EQ(laneOf(entry1[k], lane), laneOf(table[k], lane));
    EXPECT_NE(laneOf(entry1[LfoShapeSet::yCoefficient0], 0), laneOf(table[LfoShapeSet::yCoefficient0], 0));
}

TEST_F(LfoShapeSetTest, TimeAxisIsClampedAtBothEndsOfTheCycle)
{
    setAll(LfoCurves::saw);
    const Float4* table = shapes.getBlockTable();
    // Combines the x coefficients at offsets 1, 3, 5 and 7 of an entry in the form the test takes
    // as the segment's x at its end. For the last segment this must be exactly 1.
    auto xAtEnd = [&](int entry)
    {
        const Float4* e = table + static_cast<size_t>(entry) * LfoShapeSet::float4PerEntry;
        return e[1] + 0.5f * (e[3] + (e[5] + e[7]));
    };
    // Segment 0 starts at x 0 and leaves it with slope (x(P2) - 0) / 2.
    EXPECT_EQ(table[1].lane0(), 0.0f);
    EXPECT_FLOAT_EQ(table[3].lane0(), LfoCurves::saw[2] - 0.0f);
    // Segment 15 runs to exactly 1.
    EXPECT_FLOAT_EQ(xAtEnd(LfoShapeSet::numEntries - 1).lane0(), 1.0f);
}

TEST_F(LfoShapeSetTest, SegmentIndicesStayInsideTheTable)
{
    // Each lane's phase picks one of 16 segments, and the index packs them as base-16 digits with
    // lane 0 lowest. 0.5 in lane 0 gives 8, and in lane 3 gives 8 × 4096 = 32768. 0.99995 in all
    // lanes gives 15 + 15·16 + 15·256 + 15·4096 = 65535.
    const int lastEntry = LfoShapeSet::numEntries - 1;
    EXPECT_EQ(LfoShapeSet::entryIndex(Float4(0.99995f)), lastEntry);
    EXPECT_EQ(LfoShapeSet::entryIndex(Float4(0.0f)), 0);
    EXPECT_EQ(LfoShapeSet::entryIndex(Float4(0.5f, 0.0f, 0.0f, 0.0f)), 8);
    EXPECT_EQ(LfoShapeSet::entryIndex(Float4(0.0f, 0.0f, 0.0f, 0.5f)), 8 * 4096);
    // NaN and negative phases fall to entry 0, and phases of 1 or more go to the last entry, so no
    // index leaves the table.
    EXPECT_EQ(LfoShapeSet::entryIndex(Float4(std::nanf(""))), 0);
    EXPECT_EQ(LfoShapeSet::entryIndex(Float4(-3.0f)), 0);
    EXPECT_EQ(LfoShapeSet::entryIndex(Float4(7.0f)), lastEntry);
    EXPECT_EQ(LfoShapeSet::entryIndex(Float4(1.0e30f)), lastEntry);

    setAll(LfoCurves::square);
    // Beyond the index check, the value read at a phase outside the cycle must also stay finite.
    const Float4 v = value(-0.5f);
    EXPECT_TRUE(std::isfinite(v.lane0()) && std::isfinite(v.lane3()));
}

// Two voice layers read their LFOs together; each must get exactly what it would get alone, whatever
// the other reads, phases outside the cycle included.
TEST_F(LfoShapeSetTest, PairedReadsGiveEachPhaseItsOwnValues)
{
    setOneCurveOfEachShape();
    const Float4* table = shapes.getBlockTable();
    const float nan = std::nanf("");
    const Float4 phases[] = {Float4(0.0f),
                             Float4(0.99995f),
                             Float4(0.1f, 0.37f, 0.5f, 0.75f),
                             Float4(0.93f, 0.01f, 0.66f, 0.24f),
                             Float4(nan, -0.5f, 7.0f, 1.0e30f),
                             Float4(-1.0e30f, 0.0625f, 0.9375f, 0.5f)};
    // Every ordered pair of phase sets, including a set paired with itself, is read together and
    // then one at a time. memcmp compares bits, so NaN lanes must match too and any rounding
    // difference fails.
    for (const Float4& a : phases)
        for (const Float4& b : phases)
        {
            Float4 pairedA, pairedB;
            LfoShapeSet::evaluatePair(table, a, b, pairedA, pairedB);
            const Float4 aloneA = LfoShapeSet::evaluate(table, a);
            const Float4 aloneB = LfoShapeSet::evaluate(table, b);
            EXPECT_EQ(std::memcmp(&pairedA, &aloneA, sizeof(Float4)), 0) << a.lane0() << ", " << b.lane0();
            EXPECT_EQ(std::memcmp(&pairedB, &aloneB, sizeof(Float4)), 0) << a.lane0() << ", " << b.lane0();
        }
}

TEST_F(LfoShapeSetTest, CurveChangeTouchesOnlyItsLaneAndOnlyFromTheNextBlock)
{
    setAll(LfoCurves::sine);
    const Float4* before = shapes.getBlockTable();
    const std::vector<float> old = copyTable(before);

    // With true as the rebuild flag, the block's pointer and every float of its table must stay as
    // they were until beginBlock.
    shapes.setCurve(LfoCurves::square, 2, true);
    EXPECT_EQ(shapes.getBlockTable(), before) << "a rendering block keeps its table";
    EXPECT_EQ(std::memcmp(before, old.data(), old.size() * sizeof(float)), 0);

    shapes.beginBlock();
    const std::vector<float> now = copyTable(shapes.getBlockTable());
    size_t changedInLane2 = 0;
    for (size_t i = 0; i < now.size(); ++i)
    {
        // Float i belongs to lane i % 4, so only lane 2, now square instead of sine, may differ,
        // and more than half of its floats must.
        if (i % 4 == 2)
            changedInLane2 += now[i] != old[i] ? 1 : 0;
        else
            ASSERT_EQ(now[i], old[i]) << "float " << i;
    }
    EXPECT_GT(changedInLane2, tableFloat4s / 2);
}

TEST_F(LfoShapeSetTest, RebuildsBeforeTheNextBlockHandOverTheLatestCurves)
{
    setAll(LfoCurves::sine);
    shapes.setCurve(LfoCurves::saw, 0, true);
    shapes.setCurve(LfoCurves::triangle, 0, true);
    // Two rebuilds are queued before one beginBlock, so only the latest, triangle, shows. At phase
    // 0.5, lane 0 reads node 8's y, which is float 17.
    shapes.beginBlock();
    EXPECT_EQ(value(0.5f).lane0(), LfoCurves::triangle[17]);

    // A further rebuild writes the other table and leaves this block's alone.
    const Float4* current = shapes.getBlockTable();
    const std::vector<float> snapshot = copyTable(current);
    // resetCurve leads to a rebuild as well. The block's table must stay byte for byte intact, and
    // after the next beginBlock the reset lane reads zero.
    shapes.resetCurve(0);
    EXPECT_EQ(std::memcmp(current, snapshot.data(), snapshot.size() * sizeof(float)), 0);
    shapes.beginBlock();
    EXPECT_EQ(value(0.5f).lane0(), 0.0f);
}

// A block reads one complete table while the message thread keeps rebuilding.
TEST_F(LfoShapeSetTest, BlocksNeverSeeAHalfBuiltTable)
{
    setAll(LfoCurves::sine);
    std::atomic<bool> done{false};
    // Alternates all-square and all-sine builds 12 times while the main thread keeps starting
    // blocks.
    std::thread writer(
        [&]
        {
            for (int i = 0; i < 12; ++i)
            {
                const float* pairs = (i % 2 == 0) ? LfoCurves::square : LfoCurves::sine;
                for (int curve = 0; curve < LfoShapeSet::numCurves; ++curve)
                    shapes.setCurve(pairs, curve, false);
                shapes.rebuildTable();
            }
            done = true;
        });

    int blocks = 0;
    bool consistent = true;
    // Keeps taking blocks until the writer has finished and at least 10 blocks were read. The
    // 200000 cap stops the loop if the writer stalls.
    while (!done.load() || blocks < 10)
    {
        shapes.beginBlock();
        const Float4* table = shapes.getBlockTable();
        // First and last entries come from one build: both sine or both square.
        const float first = table[LfoShapeSet::yCoefficient0].lane0();
        const float last =
            table[static_cast<size_t>(LfoShapeSet::numEntries - 1) * LfoShapeSet::float4PerEntry].lane3();
        const bool sine = first == LfoCurves::sine[1] && last == LfoCurves::sine[31];
        const bool square = first == LfoCurves::square[1] && last == LfoCurves::square[31];
        consistent = consistent && (sine || square);
        ++blocks;
        if (blocks > 200000)
            break;
    }
    writer.join();
    EXPECT_TRUE(consistent);
}
} // namespace
