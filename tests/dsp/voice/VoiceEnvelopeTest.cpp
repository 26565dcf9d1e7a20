/*
 * Tests VoiceEnvelope, which runs four envelopes at once in the lanes of a Float4. Lane 0 follows
 * the gain attack, decay, sustain and release, while lanes 1 to 3 have their own attacks and,
 * here, a sustain of 1. Each lane's position advances per sample by a rate derived from the stage
 * time and the sample rate. Position 1 marks the attack's peak, and the tests treat 3 as the start
 * of release. Calls go setSampleRate, setNote, start, then getNextSample once per sample, which
 * returns true once finished, with enterRelease at any point.
 */
#include "dsp/voice/VoiceEnvelope.h"

#include <gtest/gtest.h>

namespace
{
// Rates and times that are exact in binary: 1024 Hz with stage lengths of
// powers of two samples, so positions land exactly on stage boundaries.
constexpr float rate = 1024.0f;

// Copies the lanes into an array so loops can index them.
struct Lanes
{
    float l[4];
};

Lanes lanesOf(const Float4& x)
{
    return {{x.lane0(), x.lane1(), x.lane2(), x.lane3()}};
}

class VoiceEnvelopeTest : public ::testing::Test
{
protected:
    void SetUp() override { envelope.setSampleRate(rate); }

    // Only the gain lane takes the given decay and sustain; lanes 1 to 3 get decay 0.1 and sustain
    // 1, and every lane shares the release time.
    void setNote(const Float4& attack, float gainDecay, float sustain, float release,
                 const Float4& releaseCurve = Float4(1.0f))
    {
        envelope.setNote(attack, Float4(gainDecay, 0.1f, 0.1f, 0.1f), Float4(sustain, 1.0f, 1.0f, 1.0f),
                         Float4(release), Float4(1.0f), releaseCurve);
    }

    Float4 step(int count = 1)
    {
        Float4 out;
        for (int i = 0; i < count; ++i)
            envelope.getNextSample(out);
        return out;
    }

    VoiceEnvelope envelope;
};

TEST_F(VoiceEnvelopeTest, NewEnvelopeOutputsZerosAndReportsFinished)
{
    // Starting at 5 shows that getNextSample writes zeros rather than leaving the output
    // untouched.
    Float4 out(5.0f);
    EXPECT_TRUE(envelope.getNextSample(out));
    EXPECT_TRUE(allLanesZero(out));
    EXPECT_FALSE(envelope.isActive());
}

TEST_F(VoiceEnvelopeTest, GainLaneRisesDecaysAndHoldsSustainOnTime)
{
    // 128-sample attack, 64-sample decay to 0.5.
    setNote(Float4(0.125f), 0.0625f, 0.5f, 0.125f);
    envelope.start();

    // 32 of 128 samples is a quarter of the attack, and the test expects 0.0001 above the linear
    // 0.25.
    const Float4 quarter = step(32);
    EXPECT_NEAR(quarter.lane0(), 0.25f + 0.0001f, 1e-5f);

    // 32 + 96 = 128 samples lands the position on 1 exactly, since 1/128 is exact in binary.
    const Float4 peak = step(96);
    EXPECT_FLOAT_EQ(envelope.getPosition().lane0(), 1.0f);
    EXPECT_NEAR(peak.lane0(), 1.0f, 0.01f);

    // The decay curve (0.5) falls fast first: halfway through it is well past half.
    const Float4 midDecay = step(32);
    EXPECT_LT(midDecay.lane0(), 0.75f);
    EXPECT_GT(midDecay.lane0(), 0.5f);

    // These 64 samples plus the 32 before complete the 0.0625 × 1024 = 96-sample span past the
    // decay's 64 samples, so the gain sits at sustain.
    const Float4 sustained = step(64);
    EXPECT_NEAR(sustained.lane0(), 0.5f, 1e-4f);
    const float positionAtSustain = envelope.getPosition().lane0();
    const Float4 later = step(1000);
    EXPECT_NEAR(later.lane0(), 0.5f, 1e-4f);
    // In sustain the position stops moving.
    EXPECT_EQ(envelope.getPosition().lane0(), positionAtSustain);
    EXPECT_TRUE(envelope.isActive());
}

TEST_F(VoiceEnvelopeTest, ModulationLanesRiseOverTheirOwnAttacksAndStayAtOne)
{
    setNote(Float4(0.125f, 0.0625f, 0.25f, 0.03125f), 0.0625f, 0.5f, 0.125f);
    envelope.start();

    // Lane L reaches position 1 after attack_L x rate samples.
    const int attackSamples[4] = {128, 64, 256, 32};
    // 0.125, 0.0625, 0.25 and 0.03125 s at 1024 Hz give 128, 64, 256 and 32 samples. reached
    // stores the first step at which each position is 1 or more.
    int reached[4] = {-1, -1, -1, -1};
    for (int i = 1; i <= 300; ++i)
    {
        step();
        const Lanes p = lanesOf(envelope.getPosition());
        for (int lane = 0; lane < 4; ++lane)
            if (reached[lane] < 0 && p.l[lane] >= 1.0f)
                reached[lane] = i;
    }
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_EQ(reached[lane], attackSamples[lane]) << "lane " << lane;

    const Lanes out = lanesOf(step(2000));
    for (int lane = 1; lane < 4; ++lane)
        EXPECT_NEAR(out.l[lane], 1.0f, 1e-4f) << "lane " << lane;
}

TEST_F(VoiceEnvelopeTest, ReleaseDuringAttackFallsFromTheValueReached)
{
    setNote(Float4(0.125f, 0.25f, 0.25f, 0.25f), 0.0625f, 0.8f, 0.125f);
    envelope.start();
    const Lanes held = lanesOf(step(64));
    envelope.enterRelease();

    // A release of 0.125 s is 128 samples, so the first step takes 1/128, plus the allowed 0.0001,
    // off the value each lane held at release.
    const Lanes first = lanesOf(step());
    for (int lane = 0; lane < 4; ++lane)
    {
        const float shape = 1.0f / 128.0f + 0.0001f;
        EXPECT_NEAR(first.l[lane], held.l[lane] * (1.0f - shape), 1e-5f) << "lane " << lane;
    }

    // Linear with curve 1: halfway through, half the held value.
    const Lanes half = lanesOf(step(63));
    EXPECT_NEAR(half.l[0], held.l[0] * (0.5f - 0.0001f), 1e-4f);

    // A second release request changes nothing.
    const float position = envelope.getPosition().lane0();
    envelope.enterRelease();
    EXPECT_EQ(envelope.getPosition().lane0(), position);
}

TEST_F(VoiceEnvelopeTest, ReleaseCurveBelowOneFallsFasterFirst)
{
    VoiceEnvelope linear;
    for (VoiceEnvelope* e : {&envelope, &linear})
    {
        e->setSampleRate(rate);
        // The two envelopes differ only in the release curve, and 300 samples puts both into
        // sustain at 1 before release starts.
        e->setNote(Float4(0.125f), Float4(0.0625f), Float4(1.0f), Float4(0.125f), Float4(1.0f),
                   Float4(e == &envelope ? 0.7f : 1.0f));
        e->start();
        Float4 out;
        for (int i = 0; i < 300; ++i)
            e->getNextSample(out);
        e->enterRelease();
    }
    Float4 curved, straight;
    for (int i = 0; i < 16; ++i)
    {
        envelope.getNextSample(curved);
        linear.getNextSample(straight);
    }
    EXPECT_LT(curved.lane0(), straight.lane0());
}

TEST_F(VoiceEnvelopeTest, EndOfReleaseOutputsZeroInGainLaneAndStops)
{
    setNote(Float4(0.125f), 0.0625f, 0.5f, 0.125f);
    envelope.start();
    step(300);
    envelope.enterRelease();

    Float4 out;
    int steps = 0;
    bool finished = false;
    while (!finished && steps < 1000)
    {
        finished = envelope.getNextSample(out);
        ++steps;
    }
    // A 0.125 s release at 1024 Hz ends on exactly the 128th sample.
    EXPECT_EQ(steps, 128);
    EXPECT_EQ(out.lane0(), 0.0f);
    EXPECT_FALSE(envelope.isActive());
    // Once finished, every further call reports finished and outputs zeros.
    EXPECT_TRUE(envelope.getNextSample(out));
    EXPECT_TRUE(allLanesZero(out));
}

TEST_F(VoiceEnvelopeTest, SampleRateChangeRecomputesIncrementsFromStoredTimes)
{
    setNote(Float4(0.125f), 0.0625f, 0.5f, 0.25f);
    // The rate is 1 over the stage length in samples: 0.125 × 1024 = 128. Doubling the sample rate
    // doubles each length, so decay 0.0625 gives 1/128 and release 0.25 gives 1/512.
    EXPECT_FLOAT_EQ(envelope.getRate(VoiceEnvelope::attackStage).lane0(), 1.0f / 128.0f);
    envelope.setSampleRate(2.0f * rate);
    EXPECT_FLOAT_EQ(envelope.getRate(VoiceEnvelope::attackStage).lane0(), 1.0f / 256.0f);
    EXPECT_FLOAT_EQ(envelope.getRate(VoiceEnvelope::decayStage).lane0(), 1.0f / 128.0f);
    EXPECT_FLOAT_EQ(envelope.getRate(VoiceEnvelope::releaseStage).lane0(), 1.0f / 512.0f);
}

// An attack far shorter than a sample used to carry the gain lane past the
// end stage at once: the note never sounded.
TEST_F(VoiceEnvelopeTest, ShortestAttackStillReachesItsPeakAndSustains)
{
    envelope.setSampleRate(48000.0f);
    // "Gain Attack" 0.01 shortened by full velocity: 0.0005 s x 0.001.
    const float shortest = 0.0005f * 0.001f;
    envelope.setNote(Float4(shortest), Float4(shortest, 0.1f, 0.1f, 0.1f), Float4(0.6f, 1.0f, 1.0f, 1.0f),
                     Float4(0.1f), Float4(1.0f), Float4(1.0f));
    envelope.start();

    Float4 out;
    EXPECT_FALSE(envelope.getNextSample(out));
    EXPECT_NEAR(out.lane0(), 1.0f, 1e-3f) << "the first sample is the peak";
    EXPECT_LE(envelope.getPosition().lane0(), 1.0f);

    // The decay is as short: the next sample lands in sustain and holds it.
    EXPECT_FALSE(envelope.getNextSample(out));
    EXPECT_FALSE(envelope.getNextSample(out));
    // By the second step after the peak, lane 0 has reached its 0.6 sustain.
    EXPECT_NEAR(out.lane0(), 0.6f, 1e-3f);
    for (int i = 0; i < 100; ++i)
        EXPECT_FALSE(envelope.getNextSample(out));
    EXPECT_NEAR(out.lane0(), 0.6f, 1e-3f);
    EXPECT_TRUE(envelope.isActive());
    const Lanes position = lanesOf(envelope.getPosition());
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_LT(position.l[lane], 3.0f) << "no lane skips into release";
}

TEST_F(VoiceEnvelopeTest, InstantReleaseEndsAtTheNextSample)
{
    envelope.setSampleRate(48000.0f);
    // A release of 1e-9 s is far shorter than one sample at 48000 Hz. The first step after
    // enterRelease must end the envelope, and the other lanes must not become infinite or NaN.
    envelope.setNote(Float4(0.01f), Float4(0.01f), Float4(1.0f), Float4(1.0e-9f), Float4(1.0f), Float4(1.0f));
    envelope.start();
    step(100);
    envelope.enterRelease();

    Float4 out;
    EXPECT_TRUE(envelope.getNextSample(out));
    EXPECT_EQ(out.lane0(), 0.0f);
    EXPECT_TRUE(std::isfinite(out.lane1()) && std::isfinite(out.lane2()) && std::isfinite(out.lane3()));
}
} // namespace
