/*
 * Builds the tables of the three reverb algorithms at 44100 Hz and checks their sizes, scales and
 * chosen entries. BuiltAlgorithms fills every table through buildAlgorithmTables. Each test
 * compares lanes of a ReverbTable's delays, gains, levels and coefficients arrays with expected
 * values: delays, which are scaled by the rate, get a small tolerance, and stored gains must match
 * exactly. The last test rebuilds a table as another algorithm at another rate, empties it with
 * releaseAlgorithmTables, and checks that indices outside 0 to 2 are refused.
 */
#include "dsp/reverb/ReverbAlgorithm.h"

#include <gtest/gtest.h>

namespace
{
constexpr float rate = 44100.0f;

struct BuiltAlgorithms
{
    ReverbAlgorithm tables[numReverbAlgorithms];

    // Builds the tables from index 2 down to 0. A failed build is reported as a failure of the
    // test that made this object.
    BuiltAlgorithms()
    {
        for (int index = 2; index >= 0; --index)
            EXPECT_TRUE(buildAlgorithmTables(tables[index], index, Float4(rate)));
    }
};

// A tolerance of 0 makes EXPECT_NEAR an exact comparison, which is used for gains and
// coefficients.
void expectLanes(const Float4& actual, const float (&expected)[4], float tolerance)
{
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_NEAR(actual.lane(lane), expected[lane], tolerance) << "lane " << lane;
}
} // namespace

TEST(ReverbAlgorithm, TableSizesAndCombScales)
{
    struct Case
    {
        std::uint64_t taps, diffuser, combs, modulatedCombs;
        float scale;
    };
    // For each algorithm, the comb scale is one over its comb count: 0.1 for 10 combs and 0.125
    // for 8. The tap scale is 1 in every case.
    const Case cases[numReverbAlgorithms] = {
        {10, 2, 10, 1, 0.1f}, {10, 2, 10, 1, 0.1f}, {4, 2, 8, 1, 0.125f}};

    BuiltAlgorithms built;
    for (int index = 0; index < numReverbAlgorithms; ++index)
    {
        const ReverbAlgorithm& a = built.tables[index];
        const Case& c = cases[index];
        EXPECT_EQ(a.taps.count, c.taps);
        EXPECT_EQ(a.diffuser.count, c.diffuser);
        EXPECT_EQ(a.combs.count, c.combs);
        EXPECT_EQ(a.modulatedCombs.count, c.modulatedCombs);
        EXPECT_EQ(a.combs.scale.lane0(), c.scale);
        EXPECT_EQ(a.taps.scale.lane3(), 1.0f);
    }
}

TEST(ReverbAlgorithm, TapPositionsAndGainsAt44100)
{
    BuiltAlgorithms built;

    // "Type Three": the first taps and the second row's idle lanes.
    const ReverbTable& type3 = built.tables[2].taps;
    expectLanes(type3.delays[0], {877.59f, 1561.14f, 1715.49f, 1825.74f}, 0.01f);
    // Lanes 2 and 3 of the second row are 0, with gain 0, so they add nothing to the sum.
    expectLanes(type3.delays[1], {3082.59f, 3510.36f, 0.0f, 0.0f}, 0.01f);
    expectLanes(type3.gains[0], {1.02f, 0.818f, 0.635f, 0.719f}, 0.0f);
    expectLanes(type3.gains[3], {0.267f, 0.242f, 0.0f, 0.0f}, 0.0f);
    EXPECT_EQ(type3.delays[2].lane3(), type3.delays[0].lane3());

    // "Type One" and "Type Two" share their taps; the right half repeats the left.
    for (int index : {0, 1})
    {
        const ReverbTable& taps = built.tables[index].taps;
        expectLanes(taps.delays[0], {189.63f, 948.15f, 992.25f, 1181.88f}, 0.01f);
        expectLanes(taps.delays[4], {3320.73f, 3514.77f, 0.0f, 0.0f}, 0.01f);
        expectLanes(taps.gains[0], {0.741f, 0.704f, 0.491f, 0.379f}, 0.0f);
        expectLanes(taps.gains[9], {0.167f, 0.134f, 0.0f, 0.0f}, 0.0f);
        // With a count of ten rows, rows 5 to 9 form the second half, and they repeat rows 0 to 4
        // in the checked lanes.
        for (int k = 0; k < 5; ++k)
        {
            EXPECT_EQ(taps.delays[5 + k].lane1(), taps.delays[k].lane1());
            EXPECT_EQ(taps.gains[5 + k].lane2(), taps.gains[k].lane2());
        }
    }
}

TEST(ReverbAlgorithm, TapLevelsRiseByTheirStepWithAlternatingSigns)
{
    struct Case
    {
        int algorithm;
        float first[4];
        float last;
    };
    // The magnitudes rise by a fixed step lane after lane and row after row. For algorithm 0 the
    // step is 2.9368422 - 2.9 = 0.0368422; over 5 rows of 4 lanes, the 20th value is 2.9 + 19 *
    // 0.0368422 = 3.6, negative because its index is odd.
    const Case cases[] = {{0, {2.9f, -2.9368422f, 2.9736843f, -3.0105264f}, -3.6f},
                          {1, {2.8f, -2.8263156f, 2.8526316f, -2.8789473f}, -3.3f},
                          {2, {2.9f, -2.9285715f, 2.9571428f, -2.9857142f}, -3.1f}};

    BuiltAlgorithms built;
    for (const Case& c : cases)
    {
        const ReverbTable& taps = built.tables[c.algorithm].taps;
        // n is the number of rows in the first half; every level in the second half is the negated
        // level of the same place in the first half.
        const std::uint64_t n = taps.count / 2;
        expectLanes(taps.levels[0], c.first, 1.0e-6f);
        EXPECT_NEAR(taps.levels[n - 1].lane3(), c.last, 1.0e-5f) << c.algorithm;
        for (std::uint64_t k = 0; k < n; ++k)
            for (int lane = 0; lane < 4; ++lane)
                EXPECT_EQ(taps.levels[n + k].lane(lane), -taps.levels[k].lane(lane));
    }
}

TEST(ReverbAlgorithm, RightCombsAreOffsetFromTheLeft)
{
    BuiltAlgorithms built;

    // "Type One": 0.473 ms, added on the right in lanes 0 and 2 and on the left in lanes 1 and 3.
    const ReverbTable& type1 = built.tables[0].combs;
    // 0.473 ms at 44100 Hz is 20.8593 samples. Its sign alternates by lane because the offset is
    // added to the right comb in lanes 0 and 2 and to the left comb in lanes 1 and 3.
    const float offset1 = 0.000473f * rate;
    for (int k = 0; k < 5; ++k)
        expectLanes(type1.delays[5 + k] - type1.delays[k], {offset1, -offset1, offset1, -offset1}, 0.01f);
    // 0.196006 s is 8643.86 samples at this rate.
    EXPECT_NEAR(type1.delays[4].lane3(), 0.196006f * rate, 0.01f);

    // "Type Two": 0.43 ms in every lane.
    const ReverbTable& type2 = built.tables[1].combs;
    // 0.43 ms is 18.963 samples, added on the right in all four lanes.
    const float offset2 = 0.00043f * rate;
    for (int k = 0; k < 5; ++k)
        expectLanes(type2.delays[5 + k] - type2.delays[k], {offset2, offset2, offset2, offset2}, 0.01f);
    expectLanes(type2.delays[0], {2251.0f, 2410.99f, 2718.99f, 3048.99f}, 0.01f);

    // "Type Three": four pairs 14.22 samples apart.
    const ReverbTable& type3 = built.tables[2].combs;
    for (int k = 0; k < 4; ++k)
        expectLanes(type3.delays[4 + k] - type3.delays[k], {14.22f, 14.22f, 14.22f, 14.22f}, 0.01f);
    expectLanes(type3.delays[3], {6091.0f, 6421.0f, 6793.0f, 7129.0f}, 0.02f);
}

TEST(ReverbAlgorithm, DiffuserAndModulatedCombTables)
{
    BuiltAlgorithms built;

    for (int index : {0, 1})
    {
        const ReverbTable& diffuser = built.tables[index].diffuser;
        // Algorithms 0 and 1 share their first diffuser stage, whose coefficients alternate
        // between -0.707 and 0.707 by lane.
        expectLanes(diffuser.delays[0], {555.66f, 1646.40f, 555.66f, 1646.40f}, 0.01f);
        expectLanes(diffuser.coefficients[0], {-0.707f, 0.707f, -0.707f, 0.707f}, 0.0f);
    }
    expectLanes(built.tables[0].diffuser.coefficients[1], {-0.707f, 0.707f, -0.707f, 0.707f}, 0.0f);
    // The second stage differs between them: algorithm 1 flips the sign pattern that algorithm 0
    // uses.
    expectLanes(built.tables[1].diffuser.coefficients[1], {0.707f, -0.707f, 0.707f, -0.707f}, 0.0f);

    const ReverbTable& diffuser3 = built.tables[2].diffuser;
    expectLanes(diffuser3.delays[1], {339.57f, 224.91f, 339.57f, 224.91f}, 0.01f);
    expectLanes(diffuser3.coefficients[0], {0.707f, -0.707f, 0.707f, -0.707f}, 0.0f);

    for (const ReverbAlgorithm& a : built.tables)
        expectLanes(a.modulatedCombs.delays[0], {983.43f, 1001.07f, 1009.89f, 1027.53f}, 0.01f);
}

TEST(ReverbAlgorithm, RebuildingReplacesAndReleaseEmptiesTheTables)
{
    ReverbAlgorithm algorithm;
    EXPECT_FALSE(algorithm.taps.isBuilt());
    ASSERT_TRUE(buildAlgorithmTables(algorithm, 2, Float4(rate)));
    // Rebuilding at twice the rate replaces the tables: the count becomes algorithm 0's ten rows,
    // and the first delay doubles to 379.26 samples, within twice the usual tolerance.
    ASSERT_TRUE(buildAlgorithmTables(algorithm, 0, Float4(2.0f * rate)));
    EXPECT_EQ(algorithm.taps.count, 10u);
    EXPECT_NEAR(algorithm.taps.delays[0].lane0(), 2.0f * 189.63f, 0.02f);

    // After release, every count is 0 and every array pointer is null.
    releaseAlgorithmTables(algorithm);
    EXPECT_EQ(algorithm.combs.count, 0u);
    EXPECT_EQ(algorithm.combs.delays, nullptr);
    EXPECT_EQ(algorithm.taps.levels, nullptr);

    // Indices just past each end are refused.
    EXPECT_FALSE(buildAlgorithmTables(algorithm, 3, Float4(rate)));
    EXPECT_FALSE(buildAlgorithmTables(algorithm, -1, Float4(rate)));
}
