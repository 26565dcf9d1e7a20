/*
 * Tests the reverb building blocks that run on four-lane delay lines. These are SimdDelayLine's
 * resizing and delay clamping, the summed taps of ReverbTapLine, the cross-fade between two read
 * heads in ReverbPreDelay, ReverbAllpass in parallel and serial forms, the damping and decay maths
 * of DampedComb, and SineLfo with ModulatedComb. Most tests feed an impulse through
 * impulseResponse and compare chosen outputs with values worked out from the block's own getters.
 * The last group runs each block both sample by sample and through its block method in uneven
 * lengths, and requires identical output, so the block paths must keep the same state and order as
 * process.
 */
#include "dsp/reverb/DampedComb.h"
#include "dsp/reverb/ModulatedComb.h"
#include "dsp/reverb/ReverbAllpass.h"
#include "dsp/reverb/ReverbPreDelay.h"
#include "dsp/reverb/ReverbTapLine.h"
#include "dsp/core/SimdDelayLine.h"
#include "dsp/reverb/SineLfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// The default tolerance of 0 makes every lane an exact comparison.
void expectLanes(const Float4& actual, float l0, float l1, float l2, float l3, float tolerance = 0.0f)
{
    EXPECT_NEAR(actual.lane0(), l0, tolerance);
    EXPECT_NEAR(actual.lane1(), l1, tolerance);
    EXPECT_NEAR(actual.lane2(), l2, tolerance);
    EXPECT_NEAR(actual.lane3(), l3, tolerance);
}

// Lane k of each output, for an impulse in every lane at n = 0.
template <typename Block>
std::vector<Float4> impulseResponse(Block& block, int length)
{
    std::vector<Float4> out;
    // out[n] is the output for input sample n, so a delay of d samples shows up in out[d].
    for (int n = 0; n < length; ++n)
        out.push_back(block.process(Float4(n == 0 ? 1.0f : 0.0f)));
    return out;
}

// Exposes the buffer to check that a resize to the same length keeps it.
class InspectableLine : public SimdDelayLine
{
public:
    const Float4* data() const { return buffer.get(); }
    void fill(float value)
    {
        for (int i = 0; i < length; ++i)
            buffer[i] = Float4(value);
    }
};
} // namespace

//==============================================================================
// SimdDelayLine

TEST(SimdDelayLine, ResizeToSameLengthKeepsTheBufferAndZeroesIt)
{
    InspectableLine line;
    ASSERT_TRUE(line.resize(64));
    const Float4* before = line.data();
    line.fill(3.0f);

    // A resize to the same length keeps the allocation but zeroes every slot and sets the write
    // index back to 0.
    ASSERT_TRUE(line.resize(64));
    EXPECT_EQ(line.data(), before);
    for (int i = 0; i < 64; ++i)
        expectLanes(line.data()[i], 0, 0, 0, 0);
    EXPECT_EQ(line.getWriteIndex(), 0);
}

TEST(SimdDelayLine, ResizeLowersDelaysToTheNewLength)
{
    InspectableLine line;
    ASSERT_TRUE(line.resize(400));
    line.setDelay(Float4(100.0f, 10.5f, 300.0f, 0.0f));
    // Delays past the new end drop to 49, one below the length of 50, and their fraction becomes
    // 0. Lane 1's 10.5 fits, so it keeps its fraction of 0.5.
    ASSERT_TRUE(line.resize(50));
    expectLanes(line.getDelay(), 49.0f, 10.5f, 49.0f, 0.0f);
    expectLanes(line.getFrac(), 0.0f, 0.5f, 0.0f, 0.0f);
}

TEST(SimdDelayLine, DelaysAreKeptWithinTheLine)
{
    struct Case
    {
        float requested, expected;
    };
    // Negative delays and NaN go to 0, delays up to length - 1 are kept with their fraction, and
    // 100 or more drop to 99. In every case the read position stays within [0, 100).
    const Case cases[] = {{-3.0f, 0.0f},   {std::numeric_limits<float>::quiet_NaN(), 0.0f},
                          {2.25f, 2.25f},  {99.0f, 99.0f},
                          {100.0f, 99.0f}, {1.0e9f, 99.0f}};

    InspectableLine line;
    ASSERT_TRUE(line.resize(100));
    for (const Case& c : cases)
    {
        line.setDelay(Float4(c.requested));
        EXPECT_EQ(line.getDelay().lane0(), c.expected) << "requested " << c.requested;
        const float position = line.getReadPosition().lane0();
        EXPECT_GE(position, 0.0f);
        EXPECT_LT(position, 100.0f);
    }
}

// An all-pass with coefficient 0 is a plain delay: it shows the line's interpolated read.
TEST(SimdDelayLine, InterpolatedReadReturnsTheInputOfDelaySamplesAgo)
{
    struct Case
    {
        float delay;
        int first;
        float firstWeight;
    };
    // The impulse is split between two neighbouring samples by linear interpolation. For 3.25,
    // out[3] gets 1 - 0.25 = 0.75 and out[4] gets the other 0.25. A delay of 31 is the longest a
    // 32-slot line allows.
    const Case cases[] = {{1.0f, 1, 1.0f}, {3.25f, 3, 0.75f}, {7.5f, 7, 0.5f}, {31.0f, 31, 1.0f}};

    for (const Case& c : cases)
    {
        ReverbAllpass line;
        ASSERT_TRUE(line.resize(32));
        line.setDelay(Float4(c.delay));
        const std::vector<Float4> out = impulseResponse(line, 40);
        for (int n = 0; n < 40; ++n)
        {
            float expected = 0.0f;
            if (n == c.first)
                expected = c.firstWeight;
            else if (n == c.first + 1)
                expected = 1.0f - c.firstWeight;
            // Every lane gets the same delay and input, so checking lane 2 is enough.
            EXPECT_FLOAT_EQ(out[n].lane2(), expected) << "delay " << c.delay << " n " << n;
        }
    }
}

//==============================================================================
// ReverbTapLine

TEST(ReverbTapLine, WithoutTapsWritesItsInputAndReturnsZero)
{
    ReverbTapLine line;
    ASSERT_TRUE(line.resize(16));
    // With no taps, the output is zero, but the input is still written into the line.
    expectLanes(line.process(Float4(1.0f)), 0, 0, 0, 0);
    expectLanes(line.process(Float4(0.0f)), 0, 0, 0, 0);

    // The input went into the line: a tap of two samples finds it.
    line.setTap(0, Float4(2.0f, 0.0f, 0.0f, 0.0f), Float4(1.0f, 0.0f, 0.0f, 0.0f));
    line.setTapCount(1);
    // The tap reads only lane 0, with gain 1, yet its sum appears in all four output lanes.
    expectLanes(line.process(Float4(0.0f)), 1, 1, 1, 1);
}

TEST(ReverbTapLine, SumsEveryTapAndLaneIntoAllLanes)
{
    ReverbTapLine line;
    ASSERT_TRUE(line.resize(64));
    line.setTap(0, Float4(1.0f, 2.0f, 3.0f, 4.5f), Float4(1.0f, 0.5f, 0.25f, 0.125f));
    line.setTap(1, Float4(4.0f, 0.0f, 60.0f, 70.0f), Float4(2.0f, 0.0f, 0.0f, 0.0f));
    line.setTapCount(2);
    // Lane 3 of tap 1 asks for 70 samples in a 64-slot line and is clamped to 63.
    EXPECT_FLOAT_EQ(line.getTapDelay(1).lane3(), 63.0f);

    const std::vector<Float4> out = impulseResponse(line, 8);
    // The taps are 1, 2 and 3 with gains 1, 0.5 and 0.25, and tap 1's lane 0 is 4 with gain 2.
    // Lane 3's 4.5 with gain 0.125 splits 0.0625 and 0.0625 over samples 4 and 5. Lanes with gain
    // 0 add nothing.
    const float expected[8] = {0.0f, 1.0f, 0.5f, 0.25f, 2.0f + 0.0625f, 0.0625f, 0.0f, 0.0f};
    for (int n = 0; n < 8; ++n)
        expectLanes(out[n], expected[n], expected[n], expected[n], expected[n]);
}

//==============================================================================
// ReverbPreDelay

TEST(ReverbPreDelay, CrossFadeHandsOverToTheNewHeadAfter4096Samples)
{
    ReverbPreDelay line;
    ASSERT_TRUE(line.resize(8192));
    line.snapToDelay(Float4(10.0f));
    // The new head, head 1, is active from the call onwards, and its gain rises by 1 / 4096 on
    // every processed sample while head 0's gain falls by the same amount.
    line.startCrossFade(Float4(20.0f));
    ASSERT_EQ(line.getActiveHead(), 1);

    line.process(Float4(0.0f));
    expectLanes(line.getHeadGain(0), 4095.0f / 4096.0f, 4095.0f / 4096.0f, 4095.0f / 4096.0f,
                4095.0f / 4096.0f);
    expectLanes(line.getHeadGain(1), 1.0f / 4096.0f, 1.0f / 4096.0f, 1.0f / 4096.0f, 1.0f / 4096.0f);

    // After crossFadeLength samples in total, the fade is over: head 0 is silent, and the impulse
    // comes out only at the new delay of 20.
    for (int n = 1; n < ReverbPreDelay::crossFadeLength; ++n)
        line.process(Float4(0.0f));
    EXPECT_FALSE(line.isCrossFading());
    expectLanes(line.getHeadGain(0), 0, 0, 0, 0);
    expectLanes(line.getHeadGain(1), 1, 1, 1, 1);

    const std::vector<Float4> out = impulseResponse(line, 30);
    for (int n = 0; n < 30; ++n)
        EXPECT_EQ(out[n].lane0(), n == 20 ? 1.0f : 0.0f) << n;
}

TEST(ReverbPreDelay, ZeroDelayPassesTheInputStraightThrough)
{
    ReverbPreDelay line;
    ASSERT_TRUE(line.resize(1024));
    line.snapToDelay(Float4(0.0f));
    // With a delay of 0, the output is the current input, with no sample of latency.
    EXPECT_TRUE(line.hasZeroDelay());
    expectLanes(line.process(Float4(1.0f, 2.0f, 3.0f, 4.0f)), 1, 2, 3, 4);

    // Fading from a delay of 100 to 0: a steady input stays steady throughout, since the new head
    // reads the current input.
    line.snapToDelay(Float4(100.0f));
    // After 200 samples of 1, the whole 100-sample span holds 1. Both heads read 1 during the
    // fade, so the output stays at 1 whatever the gains are.
    for (int n = 0; n < 200; ++n)
        line.process(Float4(1.0f));
    line.startCrossFade(Float4(0.0f));
    for (int n = 0; n < ReverbPreDelay::crossFadeLength; ++n)
        ASSERT_NEAR(line.process(Float4(1.0f)).lane0(), 1.0f, 1.0e-6f) << n;
    expectLanes(line.process(Float4(0.5f, 0.25f, 0.0f, -1.0f)), 0.5f, 0.25f, 0.0f, -1.0f);
}

//==============================================================================
// ReverbAllpass

TEST(ReverbAllpass, DelayZeroScalesTheInput)
{
    for (float g : {0.5f, -0.6f, 0.707f})
    {
        ReverbAllpass allpass;
        ASSERT_TRUE(allpass.resize(16));
        allpass.setCoefficient(Float4(g));
        const Float4 y = allpass.process(Float4(2.0f));
        // With no delay, the output is (1 - g - g * g) times the input; for g = 0.5 that is (1 -
        // 0.5 - 0.25) * 2 = 0.5.
        EXPECT_NEAR(y.lane0(), (1.0f - g - g * g) * 2.0f, 1.0e-6f) << g;
    }
}

TEST(ReverbAllpass, ParallelFormIsAnAllpassPerLane)
{
    ReverbAllpass allpass;
    ASSERT_TRUE(allpass.resize(64));
    allpass.setDelay(Float4(3.0f, 5.0f, 7.0f, 11.0f));
    // Each lane is its own all-pass. For lane 1, with delay 5 and g = 0.6, the response starts
    // with -g, then 1 - g * g at n = 5, then g * (1 - g * g) at n = 10.
    allpass.setCoefficient(Float4(-0.6f, 0.6f, -0.707f, 0.707f));

    const std::vector<Float4> out = impulseResponse(allpass, 4000);
    EXPECT_FLOAT_EQ(out[0].lane1(), -0.6f);
    EXPECT_FLOAT_EQ(out[5].lane1(), 1.0f - 0.36f);
    EXPECT_FLOAT_EQ(out[10].lane1(), 0.6f * (1.0f - 0.36f));

    double energy[4] = {};
    for (const Float4& y : out)
        for (int lane = 0; lane < 4; ++lane)
            energy[lane] += double(y.lane(lane)) * y.lane(lane);
    // An all-pass keeps the energy of an impulse, so the squared samples of each lane must sum to
    // nearly 1 once 4000 samples have let the tail die away.
    for (double e : energy)
        EXPECT_NEAR(e, 1.0, 1.0e-5);
}

TEST(ReverbAllpass, SerialFormChainsTheLanesFromThreeDownToZero)
{
    const float delays[4] = {3.0f, 4.0f, 5.5f, 6.0f};
    const float coefficients[4] = {0.5f, -0.4f, 0.3f, 0.6f};

    ReverbAllpass chain;
    ASSERT_TRUE(chain.resize(32));
    chain.setDelay(Float4(delays[0], delays[1], delays[2], delays[3]));
    chain.setCoefficient(Float4(coefficients[0], coefficients[1], coefficients[2], coefficients[3]));

    ReverbAllpass stages[4];
    for (int k = 0; k < 4; ++k)
    {
        ASSERT_TRUE(stages[k].resize(32));
        stages[k].setDelay(Float4(delays[k]));
        stages[k].setCoefficient(Float4(coefficients[k]));
    }

    float previous[4] = {};
    // Stage k is fed the output that stage k + 1 gave on the previous sample, so the chain's lane
    // 0 lags one sample per link behind a plain cascade. The reference reproduces this with
    // previous[].
    for (int n = 0; n < 200; ++n)
    {
        // A second, negative input at n = 17 checks that the chain stays in step after its state
        // is no longer zero.
        const float x = (n == 0) ? 1.0f : (n == 17 ? -0.5f : 0.0f);
        float current[4];
        current[3] = stages[3].process(Float4(x)).lane0();
        for (int k = 2; k >= 0; --k)
            current[k] = stages[k].process(Float4(previous[k + 1])).lane0();

        EXPECT_NEAR(chain.processSerial(Float4(x)).lane0(), current[0], 1.0e-6f) << n;
        std::copy(current, current + 4, previous);
    }
}

//==============================================================================
// DampedComb

TEST(DampedComb, DampingCoefficientFollowsTheCutOff)
{
    struct Case
    {
        float hertz, expected, tolerance;
    };
    // c is 2 - cos(2 pi f / rate), and the coefficient is sqrt(c * c - 1) - c. At 22050 Hz, cos is
    // -1, so c = 3 and the coefficient is sqrt(8) - 3. At 0 Hz, c = 1, which gives exactly -1.
    const double c1000 = 2.0 - std::cos(2.0 * M_PI * 1000.0 / 44100.0);
    const Case cases[] = {{22050.0f, float(std::sqrt(8.0) - 3.0), 1.0e-5f}, // about -0.17
                          {0.0f, -1.0f, 0.0f},
                          {1.0f, -1.0f, 2.0e-3f},
                          {1000.0f, float(std::sqrt(c1000 * c1000 - 1.0) - c1000), 1.0e-5f}};

    DampedComb comb;
    comb.setRate(Float4(44100.0f));
    for (const Case& c : cases)
    {
        comb.setDamping(Float4(c.hertz));
        EXPECT_NEAR(comb.getDampingCoefficient().lane0(), c.expected, c.tolerance) << c.hertz;
    }
}

TEST(DampedComb, DecayGivesSixtyDecibelsInTheDecayTime)
{
    struct Case
    {
        float delaySamples, seconds;
    };
    const Case cases[] = {{4410.0f, 1.0f}, {2251.0f, 2.5f}, {8643.0f, 0.1f}, {100.0f, 4.9f}};

    for (const Case& c : cases)
    {
        DampedComb comb;
        ASSERT_TRUE(comb.resize(9000));
        comb.setRate(Float4(44100.0f));
        comb.setDelay(Float4(c.delaySamples));
        comb.setDecay(Float4(c.seconds));
        // Each trip round the loop takes delay / (rate * seconds) of the 60 dB fall, giving a gain
        // of 10^(-3 * delay / (rate * seconds)).
        const double expected = std::pow(10.0, -3.0 * c.delaySamples / (44100.0 * c.seconds));
        EXPECT_NEAR(comb.getFeedbackGain().lane0(), expected, 2.0e-6 + expected * 1.0e-5) << c.delaySamples;
    }

    DampedComb tenthOfASecond;
    ASSERT_TRUE(tenthOfASecond.resize(9000));
    tenthOfASecond.setRate(Float4(44100.0f));
    tenthOfASecond.setDelay(Float4(4410.0f));
    tenthOfASecond.setDecay(Float4(1.0f));
    // A delay of 4410 samples is 0.1 s; with a decay of 1 s, that is 10^(-0.3) = 0.501187 per
    // trip.
    EXPECT_NEAR(tenthOfASecond.getFeedbackGain().lane0(), 0.501187f, 1.0e-5f);
}

TEST(DampedComb, EchoesAreFedBackThroughTheDampingFilter)
{
    DampedComb comb;
    ASSERT_TRUE(comb.resize(64));
    comb.setRate(Float4(44100.0f));
    comb.setDelay(Float4(10.0f));
    comb.setDecay(Float4(0.01f));
    comb.setDamping(Float4(5000.0f));
    const float g = comb.getFeedbackGain().lane0();
    const float a = comb.getDampingCoefficient().lane0();

    const std::vector<Float4> out = impulseResponse(comb, 21);
    for (int n = 0; n < 10; ++n)
        EXPECT_EQ(out[n].lane0(), 0.0f);
    // The first echo arrives after the 10-sample delay, scaled by the feedback gain and by the
    // damping filter's 1 + a.
    EXPECT_FLOAT_EQ(out[10].lane0(), (1.0f + a) * g);
    // The sample after it is the damping filter's tail, -a times the previous value.
    EXPECT_FLOAT_EQ(out[11].lane0(), -a * (1.0f + a) * g);
    // At n = 20, the second trip, ((1 + a) * g) squared, adds to the first echo's tail, which is
    // worth (-a)^10 by then.
    EXPECT_FLOAT_EQ(out[20].lane0(), (1.0f + a) * g * (1.0f + a) * g + std::pow(-a, 10.0f) * (1.0f + a) * g);
}

TEST(DampedComb, CutOffNearZeroAlmostSilencesTheOutput)
{
    DampedComb comb;
    ASSERT_TRUE(comb.resize(64));
    comb.setRate(Float4(44100.0f));
    comb.setDelay(Float4(5.0f));
    comb.setDecay(Float4(1.0f));
    // A cutoff of 0.01 Hz makes a nearly -1, so 1 + a nearly cancels every echo, and the output
    // stays under 1e-4.
    comb.setDamping(Float4(0.01f));
    EXPECT_NEAR(comb.getDampingCoefficient().lane0(), -1.0f, 1.0e-4f);

    float peak = 0.0f;
    for (const Float4& y : impulseResponse(comb, 100))
        peak = std::max(peak, std::abs(y.lane0()));
    EXPECT_LT(peak, 1.0e-4f);
}

//==============================================================================
// ModulatedComb and SineLfo

TEST(SineLfo, TableHoldsOneSineCycleFromZeroToOne)
{
    SineLfo lfo;
    ASSERT_TRUE(lfo.hasTable());
    // These indices are quarter points of a 65536-entry cycle. The table holds 0.5 + 0.5 * sine:
    // 0.5, then 1, 0.5 and 0.
    const int entries[] = {0, 16384, 32768, 49152};
    const float expected[] = {0.5f, 1.0f, 0.5f, 0.0f};
    for (int i = 0; i < 4; ++i)
        expectLanes(lfo.tableEntry(entries[i]), expected[i], expected[i], expected[i], expected[i], 1.0e-6f);
}

TEST(SineLfo, StepsThroughTheTableAndWrapsAround)
{
    SineLfo lfo;
    // A negative increment is stored as 0, so lane 3, like lane 2, stays at phase 0 and keeps
    // giving 0.5.
    lfo.setIncrement(Float4(16384.0f, 8192.0f, 0.0f, -5.0f));
    expectLanes(lfo.getIncrement(), 16384.0f, 8192.0f, 0.0f, 0.0f);

    const float lane0[] = {0.5f, 1.0f, 0.5f, 0.0f, 0.5f, 1.0f};
    // next returns the entry at the current phase and then advances; lane 0 moves a quarter cycle
    // on each call.
    for (float expected : lane0)
    {
        const Float4 out = lfo.next();
        EXPECT_NEAR(out.lane0(), expected, 1.0e-6f);
        EXPECT_NEAR(out.lane3(), 0.5f, 1.0e-6f);
    }
    // Six steps of 16384 make 98304, which wraps modulo 65536 to 32768.
    EXPECT_NEAR(lfo.getPhase().lane0(), 32768.0f, 0.0f);
}

TEST(ModulatedComb, OutputIsTheUnfilteredSweptRead)
{
    ModulatedComb comb;
    ASSERT_TRUE(comb.resize(256));
    comb.setRate(Float4(44100.0f));
    comb.setDelay(Float4(20.0f));
    comb.setDecay(Float4(0.05f));
    comb.setDamping(Float4(1000.0f));
    // With a depth of 0, the read stays at exactly 20 samples.
    comb.setDepth(Float4(0.0f));

    const std::vector<Float4> out = impulseResponse(comb, 41);
    for (int n = 0; n < 41; ++n)
    {
        if (n == 20)
        {
            EXPECT_EQ(out[n].lane0(), 1.0f); // the input enters unscaled and the read is not damped
        }
        else if (n != 40)
        {
            EXPECT_EQ(out[n].lane0(), 0.0f) << n;
        }
    }
    const float g = comb.getFeedbackGain().lane0();
    const float a = comb.getDampingCoefficient().lane0();
    // Only the recirculated echo goes through the damping filter and the feedback gain, so the
    // second pass at n = 40 is g * (1 + a).
    EXPECT_FLOAT_EQ(out[40].lane0(), g * (1.0f + a));
}

TEST(ModulatedComb, DepthIsKeptWithinTheLine)
{
    ModulatedComb comb;
    ASSERT_TRUE(comb.resize(100));
    comb.setRate(Float4(44100.0f));
    comb.setDelay(Float4(30.0f));
    comb.setDepth(Float4(1000.0f, -1000.0f, 5.0f, -5.0f));
    // The depth is clamped so that the delay plus the depth stays inside the 100-slot line, as
    // these values show: 30 + 68 = 98 and 30 - 29 = 1. Depths of 5 and -5 fit and are kept.
    expectLanes(comb.getDepth(), 68.0f, -29.0f, 5.0f, -5.0f);

    comb.getLfo().setIncrement(Float4(3000.0f));
    comb.setDecay(Float4(1.0f));
    comb.setDamping(Float4(8000.0f));
    // A fast LFO with the largest allowed depth, fed repeated impulses, must keep every output
    // finite.
    for (int n = 0; n < 1000; ++n)
        ASSERT_TRUE(std::isfinite(comb.process(Float4(n % 7 == 0 ? 1.0f : 0.0f)).lane1()));
}

//==============================================================================
// Block processing gives the same samples as processing sample by sample, across many wraps of short
// lines and blocks of odd lengths.

namespace
{
// The lanes differ in shape, so that any mix-up of lanes in a block path changes the output.
std::vector<Float4> testSignal(int length)
{
    std::vector<Float4> signal;
    for (int i = 0; i < length; ++i)
        signal.push_back(
            Float4(std::sin(0.37f * i), std::cos(0.11f * i), (i % 5 == 0) ? 1.0f : -0.25f, 0.01f * i));
    return signal;
}

void expectIdentical(const std::vector<Float4>& a, const std::vector<Float4>& b)
{
    // Exact float equality per lane: the block path must do the same arithmetic in the same order
    // as process.
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        for (int lane = 0; lane < 4; ++lane)
            ASSERT_EQ(a[i].lane(lane), b[i].lane(lane)) << "sample " << i << " lane " << lane;
}

// The lengths cycle through 1, odd lengths and full blocks, so block boundaries fall at many
// different places in the lines.
constexpr int blockLengths[] = {1, 7, 64, 128, 5, 33};

template <typename Comb>
void tuneComb(Comb& comb, float delayOffset)
{
    // A 37-slot line wraps about forty times over 1500 samples, and the delays include fractions
    // and the longest one the line allows.
    ASSERT_TRUE(comb.resize(37));
    comb.setRate(Float4(44100.0f));
    // Each comb's delays are shifted by its index, so the five combs in a bank differ.
    comb.setDelay(Float4(3.5f, 36.0f, 12.25f, 20.0f) + delayOffset);
    comb.setDecay(Float4(0.002f));
    comb.setDamping(Float4(3000.0f, 9000.0f, 200.0f, 20000.0f));
}
} // namespace

TEST(ReverbBlocks, CombBankBlocksMatchSampleBySample)
{
    constexpr int length = 1500;
    const std::vector<Float4> input = testSignal(length);
    const Float4 weight(0.1f, -0.1f, 0.1f, -0.1f);

    DampedComb perSample[5], blocked[5];
    ModulatedComb modulatedPerSample, modulatedBlocked;
    for (int c = 0; c < 5; ++c)
    {
        tuneComb(perSample[c], float(c));
        tuneComb(blocked[c], float(c));
    }
    for (ModulatedComb* comb : {&modulatedPerSample, &modulatedBlocked})
    {
        ASSERT_TRUE(comb->resize(200));
        comb->setRate(Float4(44100.0f));
        comb->setDelay(Float4(40.0f, 41.5f, 43.0f, 44.25f));
        comb->setDecay(Float4(0.01f));
        comb->setDamping(Float4(5000.0f));
        comb->setDepth(Float4(30.0f, 20.0f, -10.0f, 5.0f));
        comb->getLfo().setIncrement(Float4(700.0f, 1500.0f, 90.0f, 3.0f));
    }

    std::vector<Float4> expected(length), actual(length);
    for (int i = 0; i < length; ++i)
    {
        Float4 sum;
        for (DampedComb& comb : perSample)
            sum += weight * comb.process(input[i]);
        // The reference adds comb 0 through comb 4 and then the modulated comb, which is the order
        // processBankAdding must keep for the sums to be identical.
        expected[i] = sum + weight * modulatedPerSample.process(input[i]);
    }

    int start = 0;
    for (int b = 0; start < length; ++b)
    {
        const int n = std::min(blockLengths[b % 6], length - start);
        // The lambda gets the sample's index within the block; start is captured by reference and
        // read during this call, so it still points at the current block.
        DampedComb::processBankAdding<5>(blocked, input.data() + start, actual.data() + start, weight, n,
                                         [&](int i) { return modulatedBlocked.process(input[start + i]); });
        start += n;
    }
    expectIdentical(expected, actual);

    // A comb on its own, and a modulated comb on its own.
    std::vector<Float4> single(length), singleBlocked(length), swept(length), sweptBlocked(length);
    for (int i = 0; i < length; ++i)
    {
        single[i] = weight * perSample[0].process(input[i]);
        swept[i] = weight * modulatedPerSample.process(input[i]);
    }
    start = 0;
    for (int b = 0; start < length; ++b)
    {
        const int n = std::min(blockLengths[b % 6], length - start);
        blocked[0].processAdding(input.data() + start, singleBlocked.data() + start, weight, n);
        modulatedBlocked.processAdding(input.data() + start, sweptBlocked.data() + start, weight, n);
        start += n;
    }
    expectIdentical(single, singleBlocked);
    expectIdentical(swept, sweptBlocked);
}

TEST(ReverbBlocks, TapLineBlocksMatchSampleBySample)
{
    constexpr int length = 700;
    const std::vector<Float4> input = testSignal(length);

    ReverbTapLine perSample, blocked;
    for (ReverbTapLine* line : {&perSample, &blocked})
    {
        // The taps include the longest delay a 29-slot line allows, fractions, and a lane with
        // gain 0.
        ASSERT_TRUE(line->resize(29));
        line->setTap(0, Float4(1.0f, 2.5f, 28.0f, 0.0f), Float4(1.0f, 0.5f, 0.25f, 0.0f));
        line->setTap(1, Float4(10.75f, 3.0f, 17.0f, 27.5f), Float4(-0.3f, 0.2f, 0.7f, 0.1f));
        line->setTap(2, Float4(5.0f, 6.0f, 7.0f, 8.0f), Float4(0.05f));
        line->setTapCount(3);
    }

    std::vector<Float4> expected(length), actual(length);
    for (int i = 0; i < length; ++i)
        expected[i] = perSample.process(input[i]);

    int start = 0;
    for (int b = 0; start < length; ++b)
    {
        const int n = std::min(blockLengths[b % 6], length - start);
        blocked.processBlock(input.data() + start, actual.data() + start, n);
        start += n;
    }
    expectIdentical(expected, actual);
}

TEST(ReverbBlocks, AllpassBlocksMatchSampleBySample)
{
    constexpr int length = 500;
    const std::vector<Float4> input = testSignal(length);

    ReverbAllpass perSample, blocked;
    for (ReverbAllpass* allpass : {&perSample, &blocked})
    {
        ASSERT_TRUE(allpass->resize(23));
        // Lane 0 has a delay of 0, and lane 2 has the longest delay that a 23-slot line allows.
        allpass->setDelay(Float4(0.0f, 4.5f, 22.0f, 9.25f));
        allpass->setCoefficient(Float4(0.5f, -0.7f, 0.6f, -0.3f));
    }

    std::vector<Float4> expected(length);
    for (int i = 0; i < length; ++i)
        expected[i] = perSample.process(input[i]);

    // In place, as the engine runs it.
    std::vector<Float4> actual = input;
    int start = 0;
    for (int b = 0; start < length; ++b)
    {
        const int n = std::min(blockLengths[b % 6], length - start);
        // Input and output are the same buffer, so processBlock must read each input sample before
        // it writes the output in its place.
        blocked.processBlock(actual.data() + start, actual.data() + start, n);
        start += n;
    }
    expectIdentical(expected, actual);
}
