/*
 * Tests the bipolar random source and the channel folding helpers. The module-wide generator is
 * run in a freshly started process, so that its first three draws can be matched against fixed
 * values, and from four threads at once, where only the range is checked. RandomState objects and
 * copies of their Words must give the same sequence, stay within [-1, 1] and average near zero.
 * The folding half runs foldLayoutToStereo and spreadStereoToLayout over a table of supported
 * channel counts. It also checks that stereo comes back bit for bit, and that unsupported counts
 * return false and leave every output as it was.
 */
#include "dsp/core/ChannelFolding.h"
#include "dsp/core/RandomSource.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace
{
// The module's generator is global, so its first draws are checked in a freshly started process:
// the "threadsafe" death-test style re-runs the test binary for just this statement.
class ModuleRandomStateInFreshProcess : public ::testing::Test
{
protected:
    // googletest restores its flags after each test, so the threadsafe style applies only to tests
    // of this fixture.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};
} // namespace

TEST_F(ModuleRandomStateInFreshProcess, FirstDrawsFollowTheSeededSequence)
{
    // The child writes its draws to stderr, and the anchored regex must match the whole text.
    // Printing with %.8g gives enough digits that any change to the seed or to the draw formula
    // breaks the match.
    EXPECT_EXIT(
        {
            const float first = nextRandomBipolar();
            const float second = nextRandomBipolar();
            const float third = nextRandomBipolar();
            std::fprintf(stderr, "%.8g %.8g %.8g", first, second, third);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "^0\\.27557123 -0\\.36648864 -0\\.87275195$");
}

// nextRandomBipolar4 must use the same three draws as three scalar calls. Lane 3 takes the first
// draw, lane 2 the second and lane 1 the third, while lane 0 is not printed.
TEST_F(ModuleRandomStateInFreshProcess, FourLaneDrawFillsLaneThreeFirst)
{
    EXPECT_EXIT(
        {
            const Float4 r = nextRandomBipolar4();
            std::fprintf(stderr, "%.8g %.8g %.8g", r.lane3(), r.lane2(), r.lane1());
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "^0\\.27557123 -0\\.36648864 -0\\.87275195$");
}

// A default RandomState starts from the same seed as the module generator, so its first draws
// equal the values the child processes print.
TEST(RandomState, FreshStateGivesTheSeededSequence)
{
    RandomState state;
    EXPECT_FLOAT_EQ(state.nextBipolar(), 0.27557123f);
    EXPECT_FLOAT_EQ(state.nextBipolar(), -0.36648864f);
    EXPECT_FLOAT_EQ(state.nextBipolar(), -0.87275195f);
}

// A run of draws on a copy of the words, set back afterwards, leaves the generator where the same
// draws from the state itself would.
TEST(RandomState, LocalCopyOfTheWordsFollowsTheSameSequence)
{
    RandomState shared, local;
    shared.nextBipolar();
    local.nextBipolar();
    // getWords returns the words by value. Draws on that copy leave local where it was until
    // setWords writes the advanced words back, so after 100 draws on each side, local and shared
    // must agree on the next draw.
    RandomState::Words words = local.getWords();
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(words.nextBipolar(), shared.nextBipolar()) << "draw " << i;
    local.setWords(words);
    EXPECT_EQ(local.nextBipolar(), shared.nextBipolar());
}

// Over 20000 uniform draws, both extremes should come within 0.001 of the ends and the mean within
// 0.02 of zero. A draw of exactly -1 or 1 still passes the range asserts.
TEST(RandomState, DrawsStayInRangeAndSpreadOverIt)
{
    RandomState state;
    float lowest = 1.0f, highest = -1.0f;
    double sum = 0;
    constexpr int draws = 20000;
    for (int i = 0; i < draws; ++i)
    {
        const float r = state.nextBipolar();
        ASSERT_GE(r, -1.0f);
        ASSERT_LE(r, 1.0f);
        lowest = std::min(lowest, r);
        highest = std::max(highest, r);
        sum += r;
    }
    EXPECT_LT(lowest, -0.999f);
    EXPECT_GT(highest, 0.999f);
    EXPECT_NEAR(sum / draws, 0.0, 0.02);
}

// Only the range is checked here: the four threads interleave draws on the shared generator in no
// fixed order, so the sequence is not repeatable. Each thread counts into its own slot of
// outOfRange, so the counters need no lock, and they are read only after every join.
TEST(RandomState, ConcurrentDrawsFromTheModuleStateStayInRange)
{
    std::vector<std::thread> threads;
    std::vector<int> outOfRange(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [t, &outOfRange]
            {
                for (int i = 0; i < 20000; ++i)
                {
                    const float r = nextRandomBipolar();
                    // The condition is written as a negated conjunction so that a NaN, which fails
                    // both comparisons, is counted as out of range.
                    if (!(r >= -1.0f && r <= 1.0f))
                        ++outOfRange[static_cast<std::size_t>(t)];
                }
            });
    for (auto& thread : threads)
        thread.join();
    for (int count : outOfRange)
        EXPECT_EQ(count, 0);
}

//==============================================================================

namespace
{
// One expectation for a layout. channels holds one constant per input channel, left and right are
// the expected folded sums, and spread lists what each output channel gets when left 1 and right 0
// are spread.
struct LayoutCase
{
    int numChannels;
    std::vector<float> channels; // one value per channel, in all lanes
    float left, right;           // fold of channels
    std::vector<float> spread;   // spread of (spreadLeft, spreadRight)
};

// With left at 1 and right at 0, each spread value is the weight that the left signal has in that
// output channel.
constexpr float spreadLeft = 1.0f;
constexpr float spreadRight = 0.0f;
const float p707 = 0.707f;

// The mono case expects 2 * 0.707 on both sides and, when spread, 0.707 of the left signal in its
// one channel. Two channels fold to themselves, 3 and -5, and spread to 1 and 0.
const LayoutCase layoutCases[] = {
    {1, {2}, p707 * 2, p707 * 2, {p707}},
    {2, {3, -5}, 3, -5, {1, 0}},
    {4, {1, 2, 3, 4}, 2, 3, {0.75f, 0.25f, 1, 0}},
    {5, {1, 2, 3, 4, 5}, 1 + p707 * 7, 2 + p707 * 8, {0.75f, 0.25f, 0.5f, 1, 0}},
    {6, {1, 2, 3, 4, 5, 6}, 1 + p707 * 8, 2 + p707 * 9, {0.75f, 0.25f, 0.5f, 0.5f, 1, 0}},
    {8, {1, 2, 3, 4, 5, 6, 7, 8}, 1 + 0.5f * 15, 2 + 0.5f * 17, {0.75f, 0.25f, 0.5f, 0.5f, 1, 0, p707, 0}},
};
} // namespace

TEST(ChannelFolding, FoldAndSpreadFollowTheLayoutTables)
{
    for (const auto& c : layoutCases)
    {
        std::vector<Float4> inputs;
        for (float v : c.channels)
            inputs.emplace_back(v);

        Float4 left, right;
        // Every lane of each input holds the same value, so the sums can be read from any lane;
        // left is read from lane 0 and right from lane 3.
        ASSERT_TRUE(foldLayoutToStereo(inputs.data(), c.numChannels, left, right));
        EXPECT_FLOAT_EQ(left.lane0(), c.left) << c.numChannels << " channels";
        EXPECT_FLOAT_EQ(right.lane3(), c.right) << c.numChannels << " channels";

        // The outputs start at -99, so a channel that the spread fails to write fails its check.
        std::vector<Float4> outputs(static_cast<std::size_t>(c.numChannels), Float4(-99.0f));
        ASSERT_TRUE(
            spreadStereoToLayout(Float4(spreadLeft), Float4(spreadRight), outputs.data(), c.numChannels));
        for (int ch = 0; ch < c.numChannels; ++ch)
            EXPECT_FLOAT_EQ(outputs[static_cast<std::size_t>(ch)].lane1(),
                            c.spread[static_cast<std::size_t>(ch)])
                << c.numChannels << " channels, output " << ch;
    }
}

TEST(ChannelFolding, StereoPassesThroughUnchangedPerLane)
{
    // Each lane holds a different value, down to a tiny 1e-20, and every one must come back bit
    // for bit. Stereo therefore has to pass through with no scaling in either direction.
    const Float4 in[2] = {Float4(0.1f, -0.2f, 0.3f, 1e-20f), Float4(5, 6, 7, 8)};
    Float4 left, right;
    foldLayoutToStereo(in, 2, left, right);
    Float4 out[2];
    spreadStereoToLayout(left, right, out, 2);
    for (int lane = 0; lane < 4; ++lane)
    {
        EXPECT_EQ(out[0].lane(lane), in[0].lane(lane));
        EXPECT_EQ(out[1].lane(lane), in[1].lane(lane));
    }
}

TEST(ChannelFolding, UnsupportedChannelCountsChangeNothing)
{
    // Counts between the supported ones (3, 7), below them (0) and above them (9, 16) must all be
    // refused by the fold, the spread and the query alike.
    for (int numChannels : {0, 3, 7, 9, 16})
    {
        // Sixteen inputs cover the largest count tried, so a fold that read before refusing would
        // still stay in bounds.
        const std::vector<Float4> inputs(16, Float4(1.0f));
        Float4 left(-3.0f), right(-4.0f);
        EXPECT_FALSE(foldLayoutToStereo(inputs.data(), numChannels, left, right));
        EXPECT_EQ(left.lane0(), -3.0f);
        EXPECT_EQ(right.lane0(), -4.0f);

        // Outputs start at -7, and one lane of each is checked to show that a refused spread
        // writes nothing.
        std::vector<Float4> outputs(16, Float4(-7.0f));
        EXPECT_FALSE(spreadStereoToLayout(Float4(1.0f), Float4(2.0f), outputs.data(), numChannels));
        for (const auto& o : outputs)
            EXPECT_EQ(o.lane2(), -7.0f);
        EXPECT_FALSE(isFoldableChannelCount(numChannels));
    }
}
