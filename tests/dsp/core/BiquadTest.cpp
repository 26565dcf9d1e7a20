/*
 * Checks the four-lane Biquad filter and its coefficient makers. Two helpers measure gain from
 * outside: measureGains runs a sine per lane and fits its amplitude, and measureEdgeGains feeds a
 * constant or alternating signal for the two frequencies where that fit breaks down. The filter
 * tests pin down the recursion with a hand-traced impulse response and check that processLanes
 * leaves held lanes untouched. The design tests compare each filter's measured gain at its corner,
 * far from it and at the band edges with textbook values. Coefficients are always designed with
 * rate, built from the same sampleRate the helpers use to make their sines, so the two must agree.
 */
#include "dsp/core/Biquad.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace
{
constexpr double sampleRate = 44100.0;
constexpr double twoPi = 6.283185307179586;

double toDecibels(double gain)
{
    return 20.0 * std::log10(gain);
}

// Steady-state gain of each lane at its own frequency: the filter runs a sine per lane until its
// transient has died away, then a least-squares fit of sin and cos gives the output amplitude.
std::array<double, 4> measureGains(const BiquadCoefficients& coefficients, const std::array<double, 4>& hertz)
{
    Biquad filter;
    filter.setCoefficients(coefficients);
    constexpr int settleSamples = 8192;
    constexpr int measureSamples = 4096;

    std::array<double, 4> ss{}, cc{}, sc{}, ys{}, yc{};
    for (int n = 0; n < settleSamples + measureSamples; ++n)
    {
        std::array<double, 4> s{}, c{};
        for (std::size_t lane = 0; lane < 4; ++lane)
        {
            // The phase is recomputed from n in double precision every sample instead of being
            // accumulated, so it does not drift over the 12288 samples.
            const double phase = twoPi * hertz[lane] / sampleRate * n;
            s[lane] = std::sin(phase);
            c[lane] = std::cos(phase);
        }
        const Float4 y = filter.process(Float4(static_cast<float>(s[0]), static_cast<float>(s[1]),
                                               static_cast<float>(s[2]), static_cast<float>(s[3])));
        // Only samples after the first 8192 count, so the start-up transient stays out of the fit.
        if (n < settleSamples)
            continue;
        for (std::size_t lane = 0; lane < 4; ++lane)
        {
            const double out = y.lane(static_cast<int>(lane));
            // These sums form the least-squares normal equations for out ≈ p·sin + q·cos.
            ss[lane] += s[lane] * s[lane];
            cc[lane] += c[lane] * c[lane];
            sc[lane] += s[lane] * c[lane];
            ys[lane] += out * s[lane];
            yc[lane] += out * c[lane];
        }
    }

    std::array<double, 4> gains{};
    for (std::size_t lane = 0; lane < 4; ++lane)
    {
        // The 2×2 system [ss sc; sc cc]·[p q] = [ys yc] is solved by Cramer's rule. For an output
        // of exactly 0.5·sin, ys = 0.5·ss and yc = 0.5·sc, which give p = 0.5 and q = 0. At 0 Hz
        // or at half the sample rate the sine is zero at every sample, so ss and the determinant
        // collapse, and those frequencies need measureEdgeGains instead.
        const double determinant = ss[lane] * cc[lane] - sc[lane] * sc[lane];
        const double p = (ys[lane] * cc[lane] - yc[lane] * sc[lane]) / determinant;
        const double q = (yc[lane] * ss[lane] - ys[lane] * sc[lane]) / determinant;
        gains[lane] = std::hypot(p, q);
    }
    return gains;
}

// Gain for a constant input (0 Hz) or an alternating one (half the sample rate), per lane.
std::array<double, 4> measureEdgeGains(const BiquadCoefficients& coefficients, bool atNyquist)
{
    Biquad filter;
    filter.setCoefficients(coefficients);
    Float4 y;
    // An odd n gives -1, so with atNyquist the input alternates +1, -1. After 20000 samples only
    // the last output is kept, and abs removes the sign flip of the alternating case.
    for (int n = 0; n < 20000; ++n)
        y = filter.process(Float4((atNyquist && (n & 1)) ? -1.0f : 1.0f));
    std::array<double, 4> gains{};
    for (std::size_t lane = 0; lane < 4; ++lane)
        gains[lane] = std::abs(y.lane(static_cast<int>(lane)));
    return gains;
}

Float4 lanes(const std::array<double, 4>& values)
{
    return Float4(static_cast<float>(values[0]), static_cast<float>(values[1]), static_cast<float>(values[2]),
                  static_cast<float>(values[3]));
}

const Float4 rate(static_cast<float>(sampleRate));
} // namespace

// A filter that has never had setCoefficients called gives zero in every lane, whatever the input.
TEST(Biquad, NewFilterOutputsZeros)
{
    Biquad filter;
    for (float x : {1.0f, -3.0f, 1000.0f, 0.5f})
    {
        const Float4 y = filter.process(Float4(x, -x, x, 2 * x));
        EXPECT_TRUE(allLanesZero(y));
    }
}

TEST(Biquad, ProcessIsTransposedDirectFormTwo)
{
    Biquad filter;
    // The fields are b0, b1, b2, a1, a2 in that order, matching the trace below. Every input is
    // broadcast, so all four lanes are equal and each check can read a different lane.
    filter.setCoefficients({Float4(0.5f), Float4(0.25f), Float4(0.125f), Float4(-0.5f), Float4(0.25f)});
    // Impulse response by hand: y0 = 0.5; y1 = 0.25 + 0.5 * 0.5 = 0.5;
    // y2 = 0.125 + 0.5 * 0.5 - 0.25 * 0.5 = 0.25.
    EXPECT_EQ(filter.process(Float4(1.0f)).lane0(), 0.5f);
    EXPECT_EQ(filter.process(Float4(0.0f)).lane1(), 0.5f);
    EXPECT_EQ(filter.process(Float4(0.0f)).lane2(), 0.25f);

    // reset clears the state, so silence gives silence, but it keeps the coefficients, as the next
    // check shows.
    filter.reset();
    EXPECT_EQ(filter.process(Float4(0.0f)).lane3(), 0.0f);
    EXPECT_EQ(filter.getCoefficients().b0.lane0(), 0.5f);
}

// A lane held still keeps its state bit for bit, as if it had skipped the step; the moving lanes
// step as process would.
TEST(Biquad, ProcessLanesMovesOnlyTheChosenLanes)
{
    const BiquadCoefficients c{Float4(0.5f), Float4(0.25f), Float4(0.125f), Float4(-0.5f), Float4(0.25f)};
    Biquad partial, reference;
    partial.setCoefficients(c);
    reference.setCoefficients(c);
    const Float4 inputs[] = {Float4(1.0f, -0.3f, 0.7f, 0.2f), Float4(0.1f, 0.9f, -0.6f, -1.0f),
                             Float4(-0.4f, 0.05f, 0.3f, 0.8f)};
    for (const Float4& x : inputs)
    {
        partial.process(x);
        reference.process(x);
    }

    // Lanes 0 and 1 take a step with an input the held lanes 2 and 3 never see.
    const Float4 stepped =
        partial.processLanes(Float4(0.6f, -0.2f, 5.0f, 5.0f), Float4(1.0f, 1.0f, 0.0f, 0.0f));
    // The step runs on a copy, so reference keeps the state it had before the step, the one the
    // held lanes must still have.
    const Float4 expected = Biquad(reference).process(Float4(0.6f, -0.2f, 5.0f, 5.0f));
    EXPECT_EQ(stepped.lane0(), expected.lane0());
    EXPECT_EQ(stepped.lane1(), expected.lane1());

    // From here on the held lanes go on exactly as the reference, which never took that step.
    for (const Float4& x : inputs)
    {
        const Float4 a = partial.process(x), b = reference.process(x);
        EXPECT_EQ(a.lane2(), b.lane2());
        EXPECT_EQ(a.lane3(), b.lane3());
    }
}

TEST(Biquad, FlatPeakPassesTheInputUnchanged)
{
    // The arguments are rate, centre, Q and gain. A gain of 1 makes the numerator equal the
    // denominator, with b0 = 1, b1 = a1 and b2 = a2, for every centre and Q.
    const BiquadCoefficients c =
        makePeak(rate, Float4(50, 1000, 5000, 15000), Float4(0.1f, 0.7f, 2, 10), Float4(1));
    for (int lane = 0; lane < 4; ++lane)
    {
        EXPECT_NEAR(c.b0.lane(lane), 1.0f, 1e-6f);
        EXPECT_EQ(c.b1.lane(lane), c.a1.lane(lane));
        EXPECT_EQ(c.b2.lane(lane), c.a2.lane(lane));
    }

    Biquad filter;
    filter.setCoefficients(c);
    for (int n = 0; n < 2000; ++n)
    {
        const float x =
            std::sin(0.37f * static_cast<float>(n)) + 0.3f * std::cos(2.9f * static_cast<float>(n));
        const Float4 y = filter.process(Float4(x));
        for (int lane = 0; lane < 4; ++lane)
            ASSERT_NEAR(y.lane(lane), x, 2e-5f) << "sample " << n << " lane " << lane;
    }
}

TEST(Biquad, ButterworthHighPassIsDown3DecibelsAtItsCornerAndUnityAtNyquist)
{
    const std::array<double, 4> corners{7000, 200, 1000, 15000};
    const BiquadCoefficients c = makeHighPass(rate, lanes(corners));

    const auto atCorner = measureGains(c, corners);
    const auto decadeBelow = measureGains(c, {700, 20, 100, 1500});
    const auto nyquist = measureEdgeGains(c, true);
    const auto dc = measureEdgeGains(c, false);
    for (std::size_t lane = 0; lane < 4; ++lane)
    {
        // -3.0103 dB is 20·log10(1/√2), the Butterworth gain at the corner.
        EXPECT_NEAR(toDecibels(atCorner[lane]), -3.0103, 0.01) << corners[lane] << " Hz";
        // A second-order high-pass falls about 40 dB per decade, so a tenth of the corner
        // frequency must be below -39 dB.
        EXPECT_LT(toDecibels(decadeBelow[lane]), -39.0) << corners[lane] << " Hz";
        EXPECT_NEAR(nyquist[lane], 1.0, 1e-4) << corners[lane] << " Hz";
        EXPECT_LT(dc[lane], 1e-4) << corners[lane] << " Hz";
    }
}

TEST(Biquad, ButterworthLowPassIsDown3DecibelsAtItsCornerAndUnityAtDc)
{
    const std::array<double, 4> corners{7000, 200, 1000, 12000};
    const BiquadCoefficients c = makeLowPass(rate, lanes(corners));

    const auto atCorner = measureGains(c, corners);
    const auto passBand = measureGains(c, {700, 20, 100, 1200});
    const auto dc = measureEdgeGains(c, false);
    const auto nyquist = measureEdgeGains(c, true);
    for (std::size_t lane = 0; lane < 4; ++lane)
    {
        EXPECT_NEAR(toDecibels(atCorner[lane]), -3.0103, 0.01) << corners[lane] << " Hz";
        EXPECT_NEAR(toDecibels(passBand[lane]), 0.0, 0.01) << corners[lane] << " Hz";
        EXPECT_NEAR(dc[lane], 1.0, 1e-4) << corners[lane] << " Hz";
        EXPECT_LT(nyquist[lane], 1e-3) << corners[lane] << " Hz";
    }
}

TEST(Biquad, LowPassWithQ)
{
    const Float4 corners(7000, 200, 1000, 12000);
    const BiquadCoefficients butterworth = makeLowPass(rate, corners);
    // With Q = 1/√2 the general low-pass must give the Butterworth coefficients. The b checks use
    // a tolerance relative to each coefficient because they are tiny for low corners such as 200
    // Hz, while a1 and a2 stay near order one and use an absolute tolerance.
    const BiquadCoefficients withQ = makeLowPassWithQ(rate, corners, Float4(1.0f / std::sqrt(2.0f)));
    for (int lane = 0; lane < 4; ++lane)
    {
        EXPECT_NEAR(withQ.b0.lane(lane), butterworth.b0.lane(lane),
                    1e-6f * std::abs(butterworth.b0.lane(lane)));
        EXPECT_NEAR(withQ.b1.lane(lane), butterworth.b1.lane(lane),
                    1e-6f * std::abs(butterworth.b1.lane(lane)));
        EXPECT_NEAR(withQ.b2.lane(lane), butterworth.b2.lane(lane),
                    1e-6f * std::abs(butterworth.b2.lane(lane)));
        EXPECT_NEAR(withQ.a1.lane(lane), butterworth.a1.lane(lane), 1e-6f);
        EXPECT_NEAR(withQ.a2.lane(lane), butterworth.a2.lane(lane), 1e-6f);
    }

    // A second-order low-pass has the gain Q at its corner: the fixed 12 kHz filter with Q 0.8.
    const BiquadCoefficients fixed = makeLowPassWithQ(rate, Float4(12000.0f), Float4(0.8f));
    // All lanes are identical, so only lane 0 is checked.
    EXPECT_NEAR(toDecibels(measureGains(fixed, {12000, 12000, 12000, 12000})[0]), toDecibels(0.8), 0.01);
    EXPECT_NEAR(measureEdgeGains(fixed, false)[0], 1.0, 1e-4);
}

TEST(Biquad, PeakReachesItsGainAtTheCentreAndIsFlatFarAway)
{
    const std::array<double, 4> centres{1000, 1000, 300, 8000};
    const std::array<double, 4> gains{4.0, 0.25, 2.0, 0.5};
    // The lanes cover a boost and a cut at the same centre, then other Q values. For example, lane
    // 0 boosts by 4 (+12.04 dB) with Q 1.
    const BiquadCoefficients c = makePeak(rate, lanes(centres), Float4(1, 1, 2, 4), lanes(gains));

    const auto atCentre = measureGains(c, centres);
    const auto dc = measureEdgeGains(c, false);
    const auto nyquist = measureEdgeGains(c, true);
    for (std::size_t lane = 0; lane < 4; ++lane)
    {
        EXPECT_NEAR(toDecibels(atCentre[lane]), toDecibels(gains[lane]), 0.01) << "lane " << lane;
        EXPECT_NEAR(dc[lane], 1.0, 1e-4) << "lane " << lane;
        EXPECT_NEAR(nyquist[lane], 1.0, 1e-4) << "lane " << lane;
    }
}

TEST(Biquad, ShelvesReachTheirGainOnTheirSideAndHalfOfItInDecibelsAtTheCorner)
{
    const std::array<double, 4> corners{300, 300, 5000, 2000};
    const std::array<double, 4> gains{4.0, 0.5, 2.0, 0.1};
    const Float4 q(0.7071f, 1.0f, 0.5f, 0.7071f);

    const BiquadCoefficients low = makeLowShelf(rate, lanes(corners), q, lanes(gains));
    const BiquadCoefficients high = makeHighShelf(rate, lanes(corners), q, lanes(gains));
    const auto lowAtCorner = measureGains(low, corners);
    const auto highAtCorner = measureGains(high, corners);
    const auto lowDc = measureEdgeGains(low, false), lowNyquist = measureEdgeGains(low, true);
    const auto highDc = measureEdgeGains(high, false), highNyquist = measureEdgeGains(high, true);
    for (std::size_t lane = 0; lane < 4; ++lane)
    {
        // For example, gain 4 is +12.04 dB, so the corner should sit at +6.02 dB. Gain 0.1 is -20
        // dB, so its corner should sit at -10 dB.
        const double halfGainDb = toDecibels(gains[lane]) / 2;
        EXPECT_NEAR(toDecibels(lowAtCorner[lane]), halfGainDb, 0.01) << "lane " << lane;
        EXPECT_NEAR(toDecibels(highAtCorner[lane]), halfGainDb, 0.01) << "lane " << lane;
        EXPECT_NEAR(toDecibels(lowDc[lane]), toDecibels(gains[lane]), 0.01) << "lane " << lane;
        EXPECT_NEAR(toDecibels(lowNyquist[lane]), 0.0, 0.01) << "lane " << lane;
        EXPECT_NEAR(toDecibels(highDc[lane]), 0.0, 0.01) << "lane " << lane;
        EXPECT_NEAR(toDecibels(highNyquist[lane]), toDecibels(gains[lane]), 0.01) << "lane " << lane;
    }
}

TEST(Biquad, MakeCoefficientsDividesByA0)
{
    // The fourth argument is a0 = 2, and every other value is divided by it: 2/2 = 1, 4/2 = 2, 6/2
    // = 3, -1/2 = -0.5, 0.5/2 = 0.25. All lanes are equal, so each check samples a different lane.
    const BiquadCoefficients c =
        makeCoefficients(Float4(2.0f), Float4(4.0f), Float4(6.0f), Float4(2.0f), Float4(-1.0f), Float4(0.5f));
    EXPECT_EQ(c.b0.lane0(), 1.0f);
    EXPECT_EQ(c.b1.lane1(), 2.0f);
    EXPECT_EQ(c.b2.lane2(), 3.0f);
    EXPECT_EQ(c.a1.lane3(), -0.5f);
    EXPECT_EQ(c.a2.lane0(), 0.25f);
}
