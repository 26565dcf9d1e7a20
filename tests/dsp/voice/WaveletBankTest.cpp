#include "dsp/voice/WaveletBank.h"
#include "dsp/voice/WaveletPlayer.h"
#include "tests/dsp/voice/WaveletTestData.h"

#include <algorithm>
#include <limits>
#include <memory>

#include <gtest/gtest.h>

namespace
{
TEST(WaveletBankTest, ScaledCopyPutsAllSamplesInOneBlockInRecordOrder)
{
    WaveletFileBuilder file;
    file.addRecord(2.5f, 100.0f, 101.0f, {1, 2, 3});
    file.addRecord(5.0f, 200.0f, 202.0f, {-4, 5, -6, 7, 8});
    WaveletBank bank;
    ASSERT_TRUE(file.parseInto(bank));
    ASSERT_EQ(bank.getRecordCount(), 2);

    const ScaledWaveletCopy copy = bank.makeScaledCopy(1.0f);
    ASSERT_EQ(copy.recordCount, 2);
    EXPECT_EQ(copy.sampleCount, 8);
    EXPECT_EQ(copy.records[0].samples, copy.samples.get());
    EXPECT_EQ(copy.records[1].samples, copy.samples.get() + 3);

    const int16_t expected[8] = {1, 2, 3, -4, 5, -6, 7, 8};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(copy.samples[static_cast<size_t>(i)], expected[i]);

    EXPECT_FLOAT_EQ(copy.records[0].length, 2.5f);
    EXPECT_FLOAT_EQ(copy.records[1].frequency, 200.0f);
    EXPECT_FLOAT_EQ(copy.records[1].smoothedFrequency, 202.0f);
    EXPECT_EQ(copy.records[1].sampleCount, 5);

    // The headers stay in the bank until it is released.
    EXPECT_EQ(bank.getRecordCount(), 2);
    bank.release();
    EXPECT_EQ(bank.getRecordCount(), 0);
}

TEST(WaveletBankTest, ScaledSamplesTruncateTowardZeroAndSaturate)
{
    struct Case
    {
        int16_t sample;
        float gain;
        int16_t expected;
    };
    const Case cases[] = {
        {3, 0.5f, 1},           {-3, 0.5f, -1},         {32767, 0.5f, 16383}, {20000, 2.0f, 32767},
        {-20000, 2.0f, -32768}, {-32768, 1.0f, -32768}, {100, -1.0f, -100},   {-32768, -1.0f, 32767},
    };

    for (const auto& c : cases)
    {
        WaveletFileBuilder one;
        one.addRecord(1.0f, 100.0f, 100.0f, {c.sample});
        WaveletBank bank;
        ASSERT_TRUE(one.parseInto(bank));
        const ScaledWaveletCopy copy = bank.makeScaledCopy(c.gain);
        EXPECT_EQ(copy.samples[0], c.expected) << c.sample << " x " << c.gain;
    }
}

TEST(WaveletBankTest, ParseRefusesRecordsThatLeaveTheFileOrBreakTheirInvariants)
{
    WaveletFileBuilder good;
    good.addRecord(3.0f, 100.0f, 100.0f, {1, 2, 3});

    WaveletBank bank;
    ASSERT_TRUE(good.parseInto(bank));

    WaveletFileBuilder truncated = good;
    truncated.bytes.resize(good.bytes.size() - 1);
    EXPECT_FALSE(truncated.parseInto(bank));

    WaveletFileBuilder shortHeader = good;
    shortHeader.bytes.resize(shortHeader.bytes.size() + 10, 0);
    EXPECT_FALSE(shortHeader.parseInto(bank));

    WaveletFileBuilder noSamples;
    noSamples.addRecord(0.0f, 100.0f, 100.0f, {});
    EXPECT_FALSE(noSamples.parseInto(bank));

    WaveletFileBuilder tooLong;
    tooLong.addRecord(3.5f, 100.0f, 100.0f, {1, 2, 3});
    EXPECT_FALSE(tooLong.parseInto(bank));

    WaveletFileBuilder notFinite;
    notFinite.addRecord(std::nanf(""), 100.0f, 100.0f, {1, 2, 3});
    EXPECT_FALSE(notFinite.parseInto(bank));

    WaveletFileBuilder empty;
    EXPECT_TRUE(empty.parseInto(bank));
    EXPECT_EQ(bank.getRecordCount(), 0);
}

TEST(WaveletPlayerTest, ResetAimsAtTheFirstTwoRecords)
{
    WaveletRecord records[2];
    WaveletPlayer player;
    player.bind(records, 2, 220.0f);
    player.prepare(48000.0f);

    EXPECT_EQ(player.outRecord, 0);
    EXPECT_EQ(player.inRecord, 1);
    EXPECT_EQ(player.targetRecord, 1);
    EXPECT_FLOAT_EQ(player.rate, 48000.0f);
    EXPECT_FALSE(player.inPeriod);
    EXPECT_EQ(player.periodsLeft, 0);
}

// Another player's list is read at a master's record position (index over the master's count), scaled
// to its own count; whatever the position, the record comes from inside its own list.
TEST(WaveletPlayerTest, RecordAtScalesToItsOwnListAndNeverLeavesIt)
{
    constexpr int count = 5;
    const auto records = std::make_unique<WaveletRecord[]>(count);
    WaveletPlayer player;
    player.bind(records.get(), count, 220.0f);

    const struct
    {
        float position;
        int expected;
    } cases[] = {
        {0.0f, 0},
        {0.5f, 2},
        {2.0f / 3.0f, 3},
        {0.99999994f, 4},
        {1.0f, 4},
        {1.5f, 4},
        {std::numeric_limits<float>::infinity(), 4},
        {-0.25f, 0},
        {-std::numeric_limits<float>::infinity(), 0},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(&player.recordAt(c.position) - records.get(), c.expected) << c.position;
}

TEST(WaveletPlayerTest, RecordReadsBlendTheSampleBeforeWithTheSampleAt)
{
    const int16_t samples[4] = {32767, 0, -32767, 16384};
    WaveletRecord record;
    record.samples = samples;
    record.sampleCount = 4;
    record.length = 4.0f;

    // Phase 0 reads the last sample (the one before sample 0).
    EXPECT_FLOAT_EQ(WaveletPlayer::readRecord(record, 0.0f), 16384.0f / 32767.0f);
    // Position 1.5: halfway between samples 0 and 1.
    EXPECT_FLOAT_EQ(WaveletPlayer::readRecord(record, 0.375f), 0.5f);
    // A phase just below 1 on a record whose length equals its sample count
    // stays inside the record.
    EXPECT_TRUE(std::isfinite(WaveletPlayer::readRecord(record, 0.99999994f)));
    EXPECT_FLOAT_EQ(WaveletPlayer::readRecord(record, std::nanf("")), 16384.0f / 32767.0f);
}

TEST(WaveletPlayerTest, PhasesAtOrPastTheEndReadTheLastSampleAndNothingBeyond)
{
    // Each record is followed by a sample that is not its own: a read past the end picks it up.
    constexpr int16_t notOurs = -12345;
    const int16_t fourSamples[5] = {32767, 0, -32767, 16384, notOurs};
    const int16_t oneSample[2] = {-16384, notOurs};
    WaveletRecord four;
    four.samples = fourSamples;
    four.sampleCount = 4;
    four.length = 4.0f;
    WaveletRecord one;
    one.samples = oneSample;
    one.sampleCount = 1;
    one.length = 1.0f;

    const float phases[] = {1.0f, 1.0000001f, 1.5f, 1.0e10f, std::numeric_limits<float>::infinity()};
    for (const float phase : phases)
    {
        alignas(16) float lanes[4];
        WaveletPlayer::readRecords(four, one, four, one, phase).store(lanes);
        EXPECT_EQ(lanes[0], 16384.0f / 32767.0f) << phase;
        EXPECT_EQ(lanes[1], -16384.0f / 32767.0f) << phase;
        EXPECT_EQ(lanes[2], lanes[0]) << phase;
        EXPECT_EQ(lanes[3], lanes[1]) << phase;
    }
}

// The four-lane read against the rule written out for one lane: the sample before the read position
// (wrapping to the end) blended with the sample at it. Lanes of different lengths at the same phase
// mix reads at the start (wrapping) with reads inside; the samples hold both extremes and small
// negatives, so a lane's two samples cannot be swapped, mixed with another lane's or lose their sign.
TEST(WaveletPlayerTest, FourLaneReadsFollowTheOneLaneRule)
{
    const int16_t a[5] = {-32768, 32767, -1, 1, -2};
    const int16_t b[3] = {-300, 7, -32768};
    const int16_t c[7] = {32767, -32768, 0, -5, 12345, -12345, 2};
    const int16_t d[2] = {-1, 32767};
    const int16_t* const samples[4] = {a, b, c, d};
    const int counts[4] = {5, 3, 7, 2};
    const float lengths[4] = {4.5f, 3.0f, 6.25f, 2.0f};
    WaveletRecord records[4];
    for (int lane = 0; lane < 4; ++lane)
    {
        records[lane].samples = samples[lane];
        records[lane].sampleCount = counts[lane];
        records[lane].length = lengths[lane];
    }

    const auto oneLane = [&](int lane, float phase)
    {
        const float position = std::max(phase * lengths[lane], 0.0f);
        const auto whole = static_cast<float>(static_cast<int>(position));
        int at = static_cast<int>(whole);
        float r = position - whole;
        if (at >= counts[lane])
        {
            at = counts[lane] - 1;
            r = std::min(position - static_cast<float>(at), 1.0f);
        }
        const int before = at > 0 ? at - 1 : counts[lane] - 1;
        return (1.0f - r) * static_cast<float>(samples[lane][before]) / 32767.0f +
               r * static_cast<float>(samples[lane][at]) / 32767.0f;
    };

    for (int step = 0; step <= 64; ++step)
    {
        const float phase = static_cast<float>(step) / 64.0f;
        alignas(16) float lanes[4];
        WaveletPlayer::readRecords(records[0], records[1], records[2], records[3], phase).store(lanes);
        for (int lane = 0; lane < 4; ++lane)
            EXPECT_EQ(lanes[lane], oneLane(lane, phase)) << "phase " << phase << ", lane " << lane;
    }
}

// Records of 100 samples whose own frequencies differ from the step's.
struct SteppingFixture
{
    static constexpr int count = 10;
    std::vector<int16_t> samples = std::vector<int16_t>(100, 0);
    WaveletRecord records[count];
    WaveletPlayer player;

    SteppingFixture()
    {
        for (int r = 0; r < count; ++r)
        {
            records[r].samples = samples.data();
            records[r].sampleCount = 100;
            records[r].length = 100.0f;
            records[r].frequency = 480.0f + 48.0f * static_cast<float>(r);
        }
        player.bind(records, count, 480.0f);
        player.prepare(48000.0f);
        player.aimAtNote(2);
        player.targetRecord = 6;
    }
};

TEST(WaveletPlayerTest, PeriodsCrossFadeToTheTargetOverTheFadeLength)
{
    SteppingFixture f;
    // "Voice Fluctuation" 0: speed 0.005 raised to 0.01, keep 1; ratio 1 is
    // an increment of 480 / 48000 = 0.01 whatever the records' frequencies.
    const float speed = 0.005f;
    const float keep = 1.0f;

    // The first sample starts a period and a fade of one period (no
    // increment yet), from the record after the note's to the target.
    WaveletPlayer::ReadPosition read = f.player.step(speed, keep, 1.0f);
    EXPECT_EQ(f.player.outRecord, 3);
    EXPECT_EQ(f.player.inRecord, 6);
    EXPECT_EQ(f.player.fadeLength, 0);
    EXPECT_FLOAT_EQ(f.player.lastIncrement, 480.0f / 48000.0f);
    EXPECT_FLOAT_EQ(read.fade, 0.0f);
    EXPECT_FLOAT_EQ(read.outWeight, 0.3f);
    EXPECT_FLOAT_EQ(read.inWeight, 0.6f);

    int samples = 1;
    while (f.player.inPeriod)
    {
        read = f.player.step(speed, keep, 1.0f);
        ++samples;
    }
    EXPECT_NEAR(samples, 100, 1) << "one period lasts 1 / increment samples";
    EXPECT_EQ(read.phase, 0.0f) << "the sample that completes a period reads at phase 0";

    // The next period starts the next fade: trunc(100 x length x increment) periods.
    f.player.targetRecord = 8;
    read = f.player.step(speed, keep, 1.0f);
    EXPECT_EQ(f.player.outRecord, 6);
    EXPECT_EQ(f.player.inRecord, 8);
    EXPECT_EQ(f.player.fadeLength, static_cast<int>(1.0f / 0.01f * (100.0f * f.player.lastIncrement)));
    EXPECT_NEAR(f.player.fadeLength, 100, 1);
    EXPECT_NEAR(read.fade, 0.0f, 0.01f);

    // Halfway through the fade the position is about one half.
    for (int i = 0; i < 50 * 100; ++i)
        read = f.player.step(speed, keep, 1.0f);
    EXPECT_NEAR(read.fade, 0.5f, 0.02f);
}

TEST(WaveletPlayerTest, FluctuationLetsTheRecordsOwnFrequenciesThrough)
{
    SteppingFixture f;
    // "Voice Fluctuation" 1: speed 0.105, keep 0.5^0.3.
    const float speed = 0.105f;
    const float keep = std::pow(0.5f, 0.3f);
    f.player.targetRecord = 3; // out 3 and in 3 after the first fade
    f.player.step(speed, keep, 1.0f);
    const float ownFrequency = f.records[3].frequency;
    EXPECT_FLOAT_EQ(f.player.lastIncrement, (keep * 480.0f + (1.0f - keep) * ownFrequency) / 48000.0f);
    EXPECT_GT(f.player.lastIncrement, 0.01f);

    while (f.player.inPeriod)
        f.player.step(speed, keep, 1.0f);
    f.player.step(speed, keep, 1.0f);
    EXPECT_EQ(f.player.fadeLength, static_cast<int>(1.0f / speed * (100.0f * f.player.lastIncrement)));
}
} // namespace
