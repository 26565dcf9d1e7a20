/*
 * Tests SmoothedBiquad, a four-lane biquad whose frequency, Q and gain glide linearly to their
 * targets over 256 samples, with coefficients recomputed only on samples where something is
 * pending. Coefficients are compared bit for bit with the make* designers at the same inputs.
 * nextSampleRecomputes detects a recomputation by changing the sample rate for one sample, because
 * the rate is read only while the filter recomputes. The tests cover the starting peak, each
 * type's designer, the corner limit at low rates, the ramps, setType, pass types ignoring gain and
 * Q, unknown types, bypass, snapToTargets and the lane layout of processStereo.
 */
#include "dsp/core/SmoothedBiquad.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
using Kind = SmoothedBiquad::Kind;

// This is the rate the filter starts with, as the first test's match against makePeak at this rate
// shows.
const Float4 rate44k(44100.0f);

// Compares the raw bytes with memcmp, so 0 and -0 differ and equal NaNs match; a plain float ==
// would get both of these the other way round.
bool sameBits(const Float4& a, const Float4& b)
{
    alignas(16) float x[4], y[4];
    a.store(x);
    b.store(y);
    return std::memcmp(x, y, sizeof(x)) == 0;
}

// All five coefficients must match bit for bit; a value that is merely close, from a different
// order of arithmetic, fails.
bool sameCoefficients(const BiquadCoefficients& a, const BiquadCoefficients& b)
{
    return sameBits(a.b0, b.b0) && sameBits(a.b1, b.b1) && sameBits(a.b2, b.b2) && sameBits(a.a1, b.a1) &&
           sameBits(a.a2, b.a2);
}

// b0 = 1, b1 = a1, b2 = a2 up to rounding: the filter passes its input unchanged.
bool isFlat(const BiquadCoefficients& c)
{
    // A tolerance of 1e-5 is needed because the bypass fade ends on a peak designed at gain 1,
    // which is flat only up to rounding.
    for (int lane = 0; lane < 4; ++lane)
        if (std::abs(c.b0.lane(lane) - 1.0f) > 1e-5f || std::abs(c.b1.lane(lane) - c.a1.lane(lane)) > 1e-5f ||
            std::abs(c.b2.lane(lane) - c.a2.lane(lane)) > 1e-5f)
            return false;
    return true;
}

// Zero input only advances the ramps and recomputation; the filter's output is not looked at.
void processSamples(SmoothedBiquad& filter, int count)
{
    for (int i = 0; i < count; ++i)
        filter.process(Float4(0.0f));
}

// A filter of the given type settled at 1000 Hz, Q 0.7, with the given gain.
SmoothedBiquad settledFilter(Kind type, float gain)
{
    SmoothedBiquad filter;
    filter.setFrequency(Float4(1000.0f));
    filter.setQ(Float4(0.7f));
    filter.setGain(Float4(gain));
    // snapToTargets puts every parameter at its target with no glide. The following setType
    // recomputes at once, and the one processed sample leaves nothing pending, so callers start
    // from a settled design.
    filter.snapToTargets();
    filter.setType(type);
    processSamples(filter, 1);
    return filter;
}

// Recomputation takes the rate only then, so a changed rate shows whether a sample recomputed.
bool nextSampleRecomputes(SmoothedBiquad& filter)
{
    const BiquadCoefficients before = filter.getCoefficients();
    filter.setSampleRate(Float4(48000.0f));
    filter.process(Float4(0.0f));
    // The rate is set back to 44100 so later expectations still hold; it takes effect only at the
    // next recomputation.
    filter.setSampleRate(rate44k);
    return !sameCoefficients(before, filter.getCoefficients());
}
} // namespace

TEST(SmoothedBiquad, StartsAsAFlatPeakAndRecomputesOnItsFirstSample)
{
    SmoothedBiquad filter;
    EXPECT_EQ(filter.getType(), Kind::peak);
    EXPECT_FALSE(filter.isBypassed());
    EXPECT_TRUE(sameCoefficients(filter.getCoefficients(),
                                 makePeak(rate44k, Float4(1000.0f), Float4(0.1f), Float4(1.0f))));
    // The first sample finds work pending and recomputes; the second finds nothing to do, so its
    // coefficients match the previous ones bit for bit.
    EXPECT_TRUE(nextSampleRecomputes(filter));
    EXPECT_FALSE(nextSampleRecomputes(filter));
}

TEST(SmoothedBiquad, EachTypeUsesItsMaker)
{
    const Float4 f(1000.0f), q(0.7f), g(2.0f);
    // The designers are listed in the order of the Kind values 0 to 4, because the loop below
    // casts each index to a Kind.
    const BiquadCoefficients expected[] = {makeHighPass(rate44k, f), makeLowShelf(rate44k, f, q, g),
                                           makePeak(rate44k, f, q, g), makeHighShelf(rate44k, f, q, g),
                                           makeLowPass(rate44k, f)};
    for (int type = 0; type < 5; ++type)
        EXPECT_TRUE(
            sameCoefficients(settledFilter(static_cast<Kind>(type), 2.0f).getCoefficients(), expected[type]))
            << "type " << type;
}

// At a rate too low for its frequency each type is designed at the highest corner a rate allows, in
// every lane alone; a frequency below that corner is its own.
TEST(SmoothedBiquad, FrequenciesPastTheRatesLimitAreDesignedAtTheLimit)
{
    const Float4 lowRate(6000.0f, 4000.0f, 8000.0f, 6000.0f);
    const Float4 frequency(3670.0f, 2070.0f, 3000.0f, 20000.0f);
    // Each lane's corner limit is that lane's own rate times maxCornerFraction.
    const Float4 limit = lowRate * Float4(static_cast<float>(maxCornerFraction));
    // Lane 2 asks for 3000 Hz at 8000 Hz, which is below its limit and is kept. Lane 3 asks for
    // 20000 Hz at 6000 Hz and is designed at the limit like lanes 0 and 1.
    const Float4 designed(limit.lane0(), limit.lane1(), 3000.0f, limit.lane3());
    const Float4 q(1.0f), g(0.5f);
    const BiquadCoefficients expected[] = {
        makeHighPass(lowRate, designed), makeLowShelf(lowRate, designed, q, g),
        makePeak(lowRate, designed, q, g), makeHighShelf(lowRate, designed, q, g),
        makeLowPass(lowRate, designed)};
    for (int type = 0; type < 5; ++type)
    {
        SmoothedBiquad filter;
        filter.setSampleRate(lowRate);
        filter.setFrequency(frequency);
        filter.setQ(q);
        filter.setGain(g);
        filter.snapToTargets();
        filter.setType(static_cast<Kind>(type));
        EXPECT_TRUE(sameCoefficients(filter.getCoefficients(), expected[type])) << "type " << type;

        // And it stays stable: a burst dies away.
        Float4 y = filter.process(Float4(1.0f));
        // After one impulse and 20000 zeros, every lane must be below 1e-6 for every type, so
        // designing at the limit keeps the filter stable.
        for (int n = 0; n < 20000; ++n)
            y = filter.process(Float4(0.0f));
        for (int lane = 0; lane < 4; ++lane)
            EXPECT_LT(std::abs(y.lane(lane)), 1e-6f) << "type " << type << ", lane " << lane;
    }
}

TEST(SmoothedBiquad, GainTargetIsReachedAfterExactly256Samples)
{
    auto filter = settledFilter(Kind::peak, 1.0f);
    filter.setGain(Float4(2.0f));

    // After 255 of the 256 steps, the gain is 1 + 255 / 256, one step short of 2, and the
    // coefficients must equal that design and not the target's.
    processSamples(filter, 255);
    const BiquadCoefficients target = makePeak(rate44k, Float4(1000.0f), Float4(0.7f), Float4(2.0f));
    EXPECT_FALSE(sameCoefficients(filter.getCoefficients(), target));
    EXPECT_TRUE(sameCoefficients(filter.getCoefficients(), makePeak(rate44k, Float4(1000.0f), Float4(0.7f),
                                                                    Float4(1.0f + 255.0f / 256.0f))));

    // The 256th sample lands exactly on the target, and the ramp then stops, so the next sample
    // recomputes nothing.
    processSamples(filter, 1);
    EXPECT_TRUE(sameCoefficients(filter.getCoefficients(), target));
    EXPECT_FALSE(nextSampleRecomputes(filter));
}

TEST(SmoothedBiquad, FrequencyGlidesLinearly)
{
    auto filter = settledFilter(Kind::lowPass, 1.0f);
    // Each lane glides on its own: after 128 of 256 samples, the targets 1000, 2000, 3000 and 500
    // are halfway, at 1000, 1500, 2000 and 750.
    filter.setFrequency(Float4(1000.0f, 2000.0f, 3000.0f, 500.0f));
    processSamples(filter, 128);
    EXPECT_TRUE(sameCoefficients(filter.getCoefficients(),
                                 makeLowPass(rate44k, Float4(1000.0f, 1500.0f, 2000.0f, 750.0f))));
    processSamples(filter, 128);
    EXPECT_TRUE(sameCoefficients(filter.getCoefficients(),
                                 makeLowPass(rate44k, Float4(1000.0f, 2000.0f, 3000.0f, 500.0f))));
}

TEST(SmoothedBiquad, SetTypeRecomputesAtOnceWithOneRampStep)
{
    auto filter = settledFilter(Kind::peak, 1.0f);
    filter.setGain(Float4(2.0f));
    // setType recomputes immediately and also advances the pending gain ramp by one step, so the
    // gain is already 1 + 1 / 256.
    filter.setType(Kind::lowShelf);
    EXPECT_TRUE(
        sameCoefficients(filter.getCoefficients(),
                         makeLowShelf(rate44k, Float4(1000.0f), Float4(0.7f), Float4(1.0f + 1.0f / 256.0f))));
    // The next sample recomputes again for the changed type, one more step along.
    processSamples(filter, 1);
    EXPECT_TRUE(
        sameCoefficients(filter.getCoefficients(),
                         makeLowShelf(rate44k, Float4(1000.0f), Float4(0.7f), Float4(1.0f + 2.0f / 256.0f))));
}

TEST(SmoothedBiquad, PassTypesLeaveGainAndQRampsWaiting)
{
    auto filter = settledFilter(Kind::lowPass, 1.0f);
    filter.setGain(Float4(2.0f));
    // After 300 samples, the low-pass design still matches the one at gain 1, because it takes no
    // gain. nextSampleRecomputes still being true shows the gain ramp is held back rather than
    // finished.
    processSamples(filter, 300);
    EXPECT_TRUE(sameCoefficients(filter.getCoefficients(), makeLowPass(rate44k, Float4(1000.0f))));
    EXPECT_TRUE(nextSampleRecomputes(filter));

    // Switching to a peak shows the held-back ramp: the gain has moved just one step, to 1 + 1 /
    // 256, and not straight to 2.
    filter.setType(Kind::peak);
    EXPECT_TRUE(sameCoefficients(filter.getCoefficients(), makePeak(rate44k, Float4(1000.0f), Float4(0.7f),
                                                                    Float4(1.0f + 1.0f / 256.0f))));
}

TEST(SmoothedBiquad, UnknownTypeKeepsTheCoefficientsOfThePreviousType)
{
    auto filter = settledFilter(Kind::lowShelf, 4.0f);
    const BiquadCoefficients shelf = filter.getCoefficients();

    // An out-of-range stored value gives a Kind that designs nothing. The shelf's coefficients
    // survive the type change and 300 samples with new gain and frequency targets.
    filter.setType(SmoothedBiquad::kindFromStored(7));
    EXPECT_TRUE(sameCoefficients(filter.getCoefficients(), shelf));
    filter.setGain(Float4(2.0f));
    filter.setFrequency(Float4(3000.0f));
    processSamples(filter, 300);
    EXPECT_TRUE(sameCoefficients(filter.getCoefficients(), shelf));
}

TEST(SmoothedBiquad, BypassFadesAPeakFromTheGainTargetToFlat)
{
    auto filter = settledFilter(Kind::lowShelf, 4.0f);
    // Bypass turns the filter into a peak whose gain fades from the current value to 1.
    filter.setBypass(true);
    EXPECT_TRUE(filter.isBypassed());

    processSamples(filter, 1);
    // From gain 4, the first step is 4 + (1 - 4) / 256 = 4 - 0.01171875 = 3.98828125.
    const float firstGain = 4.0f + (1.0f - 4.0f) / 256.0f;
    EXPECT_TRUE(sameCoefficients(filter.getCoefficients(),
                                 makePeak(rate44k, Float4(1000.0f), Float4(0.7f), Float4(firstGain))));

    // After 255 samples the peak is still not flat; the 256th reaches gain 1, and then nothing
    // more is recomputed.
    processSamples(filter, 254);
    EXPECT_FALSE(isFlat(filter.getCoefficients()));
    processSamples(filter, 1);
    EXPECT_TRUE(isFlat(filter.getCoefficients()));
    EXPECT_FALSE(nextSampleRecomputes(filter));
}

TEST(SmoothedBiquad, LeavingBypassStaysFlatUntilTheNextRecomputation)
{
    auto filter = settledFilter(Kind::lowShelf, 4.0f);
    const BiquadCoefficients shelf = filter.getCoefficients();
    filter.setBypass(true);
    processSamples(filter, 256);

    // Leaving bypass does not start a recomputation by itself, so the flat design stays for the
    // next 10 samples.
    filter.setBypass(false);
    EXPECT_FALSE(filter.isBypassed());
    processSamples(filter, 10);
    EXPECT_TRUE(isFlat(filter.getCoefficients()));

    // Setting the same frequency again counts as a change. The one sample that follows gives the
    // shelf's exact coefficients back, with no glide, because the targets equal the current
    // values.
    filter.setFrequency(Float4(1000.0f));
    processSamples(filter, 1);
    EXPECT_TRUE(sameCoefficients(filter.getCoefficients(), shelf));
}

TEST(SmoothedBiquad, SnapToTargetsJumpsToTheTargetsAndClearsTheState)
{
    auto filter = settledFilter(Kind::peak, 1.0f);
    filter.setGain(Float4(3.0f));
    filter.setQ(Float4(2.0f));
    processSamples(filter, 100);
    // A non-zero sample leaves state in the filter, so the zero output after the snap shows that
    // the state was cleared.
    filter.process(Float4(1.0f));

    // The snap is taken in the middle of the gain and Q ramps, 100 samples in, and must land
    // straight on both targets.
    filter.snapToTargets();
    const BiquadCoefficients target = makePeak(rate44k, Float4(1000.0f), Float4(2.0f), Float4(3.0f));
    EXPECT_TRUE(sameCoefficients(filter.getCoefficients(), target));
    EXPECT_TRUE(allLanesZero(filter.process(Float4(0.0f))));
    EXPECT_FALSE(nextSampleRecomputes(filter));
}

TEST(SmoothedBiquad, ProcessStereoRunsLeftLeftRightRightAndSplitsTheResult)
{
    auto stereo = settledFilter(Kind::highShelf, 2.0f);
    auto reference = settledFilter(Kind::highShelf, 2.0f);
    for (int n = 0; n < 50; ++n)
    {
        const float left = std::sin(0.3f * static_cast<float>(n));
        const float right = std::cos(0.05f * static_cast<float>(n));
        // Lanes 2 and 3 of a and b hold 9 and -9, values that must not reach the result. The
        // filter runs on left, left, right, right, as the reference call shows.
        Float4 a(left, left, 9.0f, 9.0f), b(right, right, -9.0f, -9.0f);
        stereo.processStereo(a, b);
        const Float4 expected = reference.process(Float4(left, left, right, right));
        for (int lane = 0; lane < 4; ++lane)
        {
            // Every lane of a gets lane 0 of the filtered result, and every lane of b gets lane 2,
            // so each stereo side comes back in all four lanes.
            ASSERT_EQ(a.lane(lane), expected.lane0());
            ASSERT_EQ(b.lane(lane), expected.lane2());
        }
    }
}
