/*
 * Google Test checks for ReverbEngine that drive it only through its setters, prepare and process,
 * then inspect the output samples and the internals the engine exposes. The anonymous-namespace
 * helpers build zero-filled, impulse or seeded-noise buffers, and feed them through process in
 * fixed-size blocks. They then measure first arrivals, peaks and biquad coefficients. Most tests
 * follow one order: construct, stage settings, prepare at a rate, settle with silence so ramps and
 * the pre-delay fade finish, then render a probe signal. Staged settings are expected to take
 * effect at the start of the next process call, even an empty one.
 */
#include "dsp/reverb/ReverbEngine.h"

#include "dsp/core/Biquad.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace
{
// Sample positions asserted below, such as the first reflection at 189, are worked out at this
// rate.
constexpr float rate = 44100.0f;
// 128 divides settleSamples (4352 = 34 blocks), so a settle always ends on a block boundary.
constexpr int blockSize = 128;
// Long enough for every 256-sample ramp and the 4096-sample pre-delay fade that follows a prepare.
constexpr int settleSamples = 4096 + 256;

// The processor's construction arguments.
std::unique_ptr<ReverbEngine> makeEngine(float preDelayMs = 0.01f)
{
    // Every engine gets the same four trailing arguments, so two engines built with the same
    // pre-delay start identical; the exact-comparison tests depend on this.
    return std::make_unique<ReverbEngine>(preDelayMs, 1.3f, 0.8f, 0.7f, 0.2f);
}

// Per-channel sample vectors, all the same length; size() reads channel 0, so at least one channel
// is required.
struct Channels
{
    std::vector<std::vector<float>> data;

    // Every sample starts at 0.0f, so an unwritten channel is silence.
    Channels(int numChannels, int numSamples) : data(numChannels, std::vector<float>(numSamples, 0.0f)) {}
    int size() const { return static_cast<int>(data[0].size()); }
    std::vector<float>& operator[](int channel) { return data[channel]; }
};

// Runs the engine over the whole buffer in blocks.
void render(ReverbEngine& engine, Channels& channels, int block = blockSize)
{
    // The channel count comes from the buffer, so the same helper serves mono, stereo and the
    // wider layouts.
    const int numChannels = static_cast<int>(channels.data.size());
    for (int start = 0; start < channels.size(); start += block)
    {
        // Pointers are rebuilt each block at offset start; e.g. 6000 samples in 128-sample blocks
        // make 46 full calls and a final call of 112.
        std::vector<float*> pointers;
        for (int c = 0; c < numChannels; ++c)
            pointers.push_back(channels[c].data() + start);
        // The last call is shortened to what remains, so no pointer runs past the end of a
        // channel.
        engine.process(pointers.data(), std::min(block, channels.size() - start), numChannels);
    }
}

void settle(ReverbEngine& engine, int numChannels = 2)
{
    // Silence of the engine's own channel count, so a settle does not switch the engine onto a
    // different layout path.
    Channels silence(numChannels, settleSamples);
    render(engine, silence);
}

// A unit impulse on the left input only.
Channels leftImpulse(int numSamples)
{
    Channels channels(2, numSamples);
    channels[0][0] = 1.0f;
    return channels;
}

// Seeded generator: equal seeds give equal buffers, which lets a copy of the noise serve as an
// exact reference.
Channels noise(int numChannels, int numSamples, unsigned seed)
{
    std::mt19937 generator(seed);
    std::uniform_real_distribution<float> distribution(-0.5f, 0.5f);
    Channels channels(numChannels, numSamples);
    for (auto& channel : channels.data)
        for (float& sample : channel)
            sample = distribution(generator);
    return channels;
}

// Returns the first index whose magnitude is strictly above the threshold, or -1 if none is.
int firstIndexAbove(const std::vector<float>& samples, float threshold)
{
    for (int i = 0; i < static_cast<int>(samples.size()); ++i)
        if (std::abs(samples[i]) > threshold)
            return i;
    return -1;
}

// Peak magnitude over [start, end); an empty range gives 0. The caller keeps end within the
// vector.
float peakFrom(const std::vector<float>& samples, int start, int end)
{
    float peak = 0.0f;
    for (int i = start; i < end; ++i)
        peak = std::max(peak, std::abs(samples[i]));
    return peak;
}

// Coefficients agree to within the rounding of a finished glide.
constexpr float glideRounding = 5.0e-5f;

void expectSameCoefficients(const BiquadCoefficients& actual, const BiquadCoefficients& expected)
{
    // Walks b0 and the four Float4 members after it as one array of five, comparing lane 0 only;
    // this needs those five coefficients to be laid out contiguously from b0.
    const Float4* a = &actual.b0;
    const Float4* e = &expected.b0;
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(a[i].lane0(), e[i].lane0(), glideRounding) << "coefficient " << i;
}

// Boolean form of the check above, used to show that a glide has not finished yet.
bool sameCoefficients(const BiquadCoefficients& a, const BiquadCoefficients& b)
{
    const Float4* x = &a.b0;
    const Float4* y = &b.b0;
    for (int i = 0; i < 5; ++i)
        if (std::abs(x[i].lane0() - y[i].lane0()) > glideRounding)
            return false;
    return true;
}
} // namespace

//==============================================================================
// Lifecycle

TEST(ReverbEngine, ProcessBeforePrepareLeavesTheChannelsAlone)
{
    auto engine = makeEngine();
    Channels channels = noise(2, 256, 1);
    // A copy of the input, so the output can be compared sample for sample.
    const Channels original = channels;
    render(*engine, channels);
    // Unprepared, process must write nothing at all, not even a pass-through with rounding.
    EXPECT_EQ(channels.data, original.data);
    EXPECT_FALSE(engine->isPrepared());
}

TEST(ReverbEngine, UnsupportedChannelCountsAndEmptyBlocksLeaveTheChannelsAlone)
{
    auto engine = makeEngine();
    engine->prepare(rate);
    // Channel counts other than those exercised elsewhere (1, 2, 4, 5, 6, 8); each must pass
    // through untouched.
    for (int numChannels : {3, 7, 9})
    {
        Channels channels = noise(numChannels, 64, 2);
        const Channels original = channels;
        render(*engine, channels);
        EXPECT_EQ(channels.data, original.data) << numChannels;
    }

    // An empty block still takes the staged settings.
    engine->setAlgorithm(2);
    float sample = 0.25f;
    // Both channel pointers share one float; with zero samples nothing may be written to it.
    float* pointers[2] = {&sample, &sample};
    engine->process(pointers, 0, 2);
    EXPECT_EQ(sample, 0.25f);
    EXPECT_EQ(engine->getAppliedAlgorithm(), 2);
}

TEST(ReverbEngine, PrepareAtTheSameRateChangesNothing)
{
    auto engine = makeEngine();
    auto reference = makeEngine();
    engine->prepare(rate);
    reference->prepare(rate);

    // Both engines get the same noise. A reset on the repeated prepare would make the second
    // outputs diverge.
    Channels first = noise(2, 3000, 3), firstReference = first;
    render(*engine, first);
    render(*reference, firstReference);

    engine->prepare(rate);

    Channels second = noise(2, 3000, 4), secondReference = second;
    render(*engine, second);
    render(*reference, secondReference);
    EXPECT_EQ(second.data, secondReference.data);
    // Guards against the equality holding only because both outputs were silent.
    EXPECT_GT(peakFrom(second[0], 0, 3000), 0.0f);
}

TEST(ReverbEngine, InvalidRatesAreIgnored)
{
    auto engine = makeEngine();
    // A valid rate first, so each ignored call has a prepared state to keep.
    engine->prepare(48000.0f);
    for (float invalid :
         {0.0f, -44100.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
    {
        engine->prepare(invalid);
        EXPECT_EQ(engine->getSampleRate(), 48000.0f);
        EXPECT_TRUE(engine->isPrepared());
    }
}

//==============================================================================
// Algorithms

TEST(ReverbEngine, AlgorithmChangeStartsTheNextBlockFromSilence)
{
    // The false pass is the control: without a change the tail from 4000 samples of noise still
    // rings above 1e-3.
    for (bool change : {false, true})
    {
        auto engine = makeEngine();
        engine->prepare(rate);
        Channels excitation = noise(2, 4000, 5);
        render(*engine, excitation);

        if (change)
            engine->setAlgorithm(1);

        Channels tail(2, blockSize);
        render(*engine, tail);
        const float peak = std::max(peakFrom(tail[0], 0, blockSize), peakFrom(tail[1], 0, blockSize));
        if (change)
        {
            // An algorithm change clears the lines, so the very next block is exactly zero.
            EXPECT_EQ(peak, 0.0f);
            EXPECT_EQ(engine->getAppliedAlgorithm(), 1);
        }
        else
        {
            EXPECT_GT(peak, 1.0e-3f);
        }
    }
}

TEST(ReverbEngine, AlgorithmIndexIsClampedAndTheLastCombPairIdlesInTypeThree)
{
    struct Case
    {
        int requested, applied, combPairs;
    };
    // Each case is requested index, applied index and comb pairs in use: 7 clamps to 2 and -3 to
    // 0, and algorithm 2 runs four pairs.
    const Case cases[] = {{0, 0, 5}, {1, 1, 5}, {2, 2, 4}, {7, 2, 4}, {-3, 0, 5}};

    for (const Case& c : cases)
    {
        auto engine = makeEngine();
        engine->setAlgorithm(c.requested);
        engine->prepare(rate);
        Channels channels = noise(2, 1000, 6);
        render(*engine, channels);

        EXPECT_EQ(engine->getAppliedAlgorithm(), c.applied) << c.requested;
        EXPECT_EQ(engine->getCombPairs(), c.combPairs) << c.requested;
        // An idle comb is never written, so its write index stays at 0; a running one has moved
        // after 1000 samples.
        const bool fifthPairRuns = engine->getComb(0, 4).getWriteIndex() != 0;
        EXPECT_EQ(fifthPairRuns, c.combPairs == 5) << c.requested;
        EXPECT_EQ(engine->getComb(1, 4).getWriteIndex() != 0, c.combPairs == 5) << c.requested;

        const ReverbTable& combs = engine->getAlgorithmTables(c.applied).combs;
        // The right side's first comb takes the table entry just after the left side's pairs, so
        // its index equals the pair count: 5 for algorithms 0 and 1, 4 for algorithm 2.
        EXPECT_EQ(engine->getComb(1, 0).getDelay().lane1(), combs.delays[c.combPairs].lane1());
    }
}

// A host may restore a state (and so a tone's algorithm) after activation but before the first block;
// that algorithm is the one the first block plays, whichever was loaded at the prepare.
TEST(ReverbEngine, AnAlgorithmChosenBetweenPrepareAndTheFirstBlockIsTheOnePlayed)
{
    // All nine pairings, including choosing the algorithm already loaded at prepare.
    for (int atPrepare = 0; atPrepare < 3; ++atPrepare)
        for (int chosen = 0; chosen < 3; ++chosen)
        {
            auto engine = makeEngine();
            engine->setAlgorithm(atPrepare);
            engine->prepare(rate);
            engine->setAlgorithm(chosen);
            Channels block(2, blockSize);
            render(*engine, block);
            EXPECT_EQ(engine->getAppliedAlgorithm(), chosen) << "loaded " << atPrepare;
        }
}

// An index outside 0..2 is staged as the algorithm it is clamped to, so choosing that algorithm next is
// no change: the tail rings on instead of starting again from silence.
TEST(ReverbEngine, ChoosingTheAlgorithmAnOutOfRangeIndexWasClampedToKeepsTheTail)
{
    struct Case
    {
        int outOfRange, clamped;
    };
    const Case cases[] = {{7, 2}, {3, 2}, {-1, 0}, {-100, 0}};

    for (const Case& c : cases)
    {
        auto engine = makeEngine();
        // Starting algorithm differs from the clamped one, so staging the out-of-range index is a
        // real change; e.g. clamped 2 starts from 0.
        engine->setAlgorithm(c.clamped == 0 ? 1 : 0);
        engine->prepare(rate);
        Channels first(2, blockSize);
        render(*engine, first);
        engine->setAlgorithm(c.outOfRange);
        Channels excitation = noise(2, 4000, 7);
        render(*engine, excitation);
        ASSERT_EQ(engine->getAppliedAlgorithm(), c.clamped) << c.outOfRange;

        // Same value as the clamp produced, so no reload happens and the excitation's tail must
        // still be audible.
        engine->setAlgorithm(c.clamped);
        Channels tail(2, blockSize);
        render(*engine, tail);
        EXPECT_GT(std::max(peakFrom(tail[0], 0, blockSize), peakFrom(tail[1], 0, blockSize)), 1.0e-3f)
            << c.outOfRange;
    }
}

//==============================================================================
// Wet mix, spread and diffusion

TEST(ReverbEngine, SpreadMixesTheSidesTowardsTheirMid)
{
    // Only the left input is fed, so wetR is 0: right = 0.707 (1 - s) wetL and
    // left = s wetL + 0.707 (1 - s) wetL.
    for (float spread : {0.0f, 0.5f, 1.0f})
    {
        auto engine = makeEngine();
        engine->setSpread(spread);
        engine->prepare(rate);
        settle(*engine);

        Channels channels = leftImpulse(6000);
        render(*engine, channels);

        // Worked example at spread 0.5: mid = 0.3535 and ratio = 0.3535 / 0.8535 ≈ 0.414 of the
        // left output.
        const float mid = 0.707f * (1.0f - spread);
        const float ratio = mid / (spread + mid);
        EXPECT_GT(peakFrom(channels[0], 0, 6000), 1.0e-3f);
        for (int i = 0; i < 6000; ++i)
        {
            // The end cases are exact: spread 1 leaves the right silent, and spread 0 makes both
            // sides the same mid signal.
            if (spread == 1.0f)
                ASSERT_EQ(channels[1][i], 0.0f) << i;
            else if (spread == 0.0f)
                ASSERT_EQ(channels[1][i], channels[0][i]) << i;
            else
                ASSERT_NEAR(channels[1][i], ratio * channels[0][i], 1.0e-6f) << i;
        }
    }
}

TEST(ReverbEngine, SetSpreadWinsOverTheToneSpreadOfTheSameBlock)
{
    auto engine = makeEngine();
    engine->prepare(rate);
    // Both spreads are staged before the same block; the right output must be silent, so the
    // per-block value of 1 is the one used.
    engine->setToneSpread(0.0f);
    engine->setSpread(1.0f);
    settle(*engine);

    Channels channels = leftImpulse(3000);
    render(*engine, channels);
    EXPECT_EQ(peakFrom(channels[1], 0, 3000), 0.0f);
    EXPECT_GT(peakFrom(channels[0], 0, 3000), 1.0e-3f);

    // Without a per-block spread the tone's spread applies.
    engine->setToneSpread(0.0f);
    settle(*engine);
    Channels mono = leftImpulse(3000);
    render(*engine, mono);
    EXPECT_EQ(mono[0], mono[1]);
}

TEST(ReverbEngine, EarlyReflectionsAreWeightedBySpreadAndScaledIntoTheWetMix)
{
    // Mix 0 and spread 1: the left output is 1.1 x 0.707 x the left tap line. Its first tap sits at
    // 189.63 samples with gain 0.741, weighted by its right-half level of -2.9 dB.
    auto engine = makeEngine(0.0f);
    engine->setSpread(1.0f);
    engine->setEarlyLateMix(0.0f);
    engine->prepare(rate);
    settle(*engine);
    // Worked value: 10^(-2.9/20) ≈ 0.716, so the weighted gain is about 0.741 × 0.716 ≈ 0.531.
    EXPECT_NEAR(engine->getTapLine(0).getTapGain(0).lane0(), 0.741f * std::pow(10.0f, -2.9f / 20.0f),
                1.0e-6f);

    Channels channels = leftImpulse(8000);
    render(*engine, channels);

    // 0.0043 × 44100 = 189.63, so the fraction is 0.63 and sample 189 gets the remaining 0.37
    // share: 0.37 × 0.531 ≈ 0.196, times 1.1 × 0.707 ≈ 0.153.
    const float tapFraction = 0.0043f * rate - 189.0f;
    const float firstTap = (1.0f - tapFraction) * 0.741f * std::pow(10.0f, -2.9f / 20.0f);
    EXPECT_EQ(firstIndexAbove(channels[0], 1.0e-4f), 189);
    EXPECT_NEAR(channels[0][189], 1.1f * 0.707f * firstTap, 1.0e-4f);
    // Nothing but the reflections: silence once the last tap (0.0797 s) has passed.
    EXPECT_LT(peakFrom(channels[0], 3600, 8000), 1.0e-5f);
}

TEST(ReverbEngine, LateMixOnlyStartsWithTheCombs)
{
    auto engine = makeEngine(0.0f);
    engine->setSpread(1.0f);
    engine->setEarlyLateMix(1.0f);
    engine->prepare(rate);
    settle(*engine);

    Channels channels = leftImpulse(20000);
    render(*engine, channels);

    // The earliest late sound is the swept read of the modulated comb, about 0.02 s after the
    // diffused reflections (from 189 samples on).
    const int first = firstIndexAbove(channels[0], 1.0e-6f);
    // 0.02 s is 882 samples, so the first late sound lands near 189 + 882 = 1071; the 900 bound
    // leaves margin while still excluding the reflections.
    EXPECT_GT(first, 900);
    EXPECT_GT(peakFrom(channels[0], 3600, 20000), 1.0e-3f);
}

TEST(ReverbEngine, DiffusionChoosesBetweenTheInputAndTheDiffusedReflections)
{
    int firstArrival[2] = {};
    for (int i = 0; i < 2; ++i)
    {
        auto engine = makeEngine(0.0f);
        engine->setSpread(1.0f);
        engine->setEarlyLateMix(1.0f);
        // Pass 0 feeds the combs the plain input, pass 1 the diffused reflections.
        engine->setDiffusion(static_cast<float>(i));
        engine->prepare(rate);
        settle(*engine);

        Channels channels = leftImpulse(6000);
        render(*engine, channels);
        firstArrival[i] = firstIndexAbove(channels[0], 1.0e-6f);
    }
    // Fully diffused, the combs hear nothing before the first reflection at 189 samples.
    EXPECT_GT(firstArrival[0], 0);
    // The whole shift is the first reflection's 189-sample delay, give or take the comb's swept
    // read.
    EXPECT_NEAR(firstArrival[1] - firstArrival[0], 189, 2);
}

//==============================================================================
// Pre-delay

TEST(ReverbEngine, PreDelayShiftsEverythingItFeeds)
{
    for (float milliseconds : {0.0f, 10.0f, 100.0f})
    {
        auto engine = makeEngine(milliseconds);
        engine->setSpread(1.0f);
        // Mix 0 leaves only the reflections, so the first arrival is the first tap plus the
        // pre-delay.
        engine->setEarlyLateMix(0.0f);
        engine->prepare(rate);
        settle(*engine);
        EXPECT_EQ(engine->getPreDelay().hasZeroDelay(), milliseconds == 0.0f);

        Channels channels = leftImpulse(10000);
        render(*engine, channels);
        // 10 ms gives 441 samples (first arrival 630), 100 ms gives 4410 (first arrival 4599).
        const int delaySamples = static_cast<int>(std::lround(milliseconds / 1000.0f * rate));
        EXPECT_EQ(firstIndexAbove(channels[0], 1.0e-4f), 189 + delaySamples) << milliseconds;
    }
}

TEST(ReverbEngine, PreDelayStagedDuringACrossFadeWaitsForItsEnd)
{
    auto engine = makeEngine(0.0f);
    engine->prepare(rate); // starts a 4096-sample fade
    engine->setPreDelay(20.0f);

    // With a 4096-sample fade this is 32 blocks, all of which must keep the head delay at zero.
    const int fadeBlocks = ReverbPreDelay::crossFadeLength / blockSize;
    Channels block(2, blockSize);
    for (int b = 0; b < fadeBlocks; ++b)
    {
        render(*engine, block);
        const ReverbPreDelay& preDelay = engine->getPreDelay();
        ASSERT_EQ(preDelay.getHeadDelay(preDelay.getActiveHead()).lane0(), 0.0f) << b;
    }

    render(*engine, block);
    const ReverbPreDelay& preDelay = engine->getPreDelay();
    // 20 ms at 44100 Hz is 882 samples; the staged value is taken only once the first fade is
    // over, and it starts a fade of its own.
    EXPECT_FLOAT_EQ(preDelay.getHeadDelay(preDelay.getActiveHead()).lane0(), 882.0f);
    EXPECT_TRUE(preDelay.isCrossFading());
    EXPECT_FALSE(preDelay.hasZeroDelay());
}

//==============================================================================
// Decay

TEST(ReverbEngine, DecayOfZeroOrBelowIsTakenAsOneMillisecond)
{
    // Reference at the 1 ms floor; zero, negative and NaN decays must reproduce its feedback gains
    // exactly.
    auto reference = makeEngine();
    reference->setDecayTime(0.001f);
    reference->prepare(rate);
    settle(*reference);

    for (float seconds : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()})
    {
        auto engine = makeEngine();
        engine->setDecayTime(seconds);
        engine->prepare(rate);
        settle(*engine);

        for (int side = 0; side < 2; ++side)
        {
            for (int k = 0; k < 5; ++k)
                EXPECT_EQ(engine->getComb(side, k).getFeedbackGain().lane3(),
                          reference->getComb(side, k).getFeedbackGain().lane3())
                    << seconds;
            EXPECT_EQ(engine->getModulatedComb(side).getFeedbackGain().lane0(),
                      reference->getModulatedComb(side).getFeedbackGain().lane0());
        }
        // A 1 ms decay leaves the first comb with almost no feedback, well below 1e-30.
        EXPECT_LT(engine->getComb(0, 0).getFeedbackGain().lane0(), 1.0e-30f);
    }
}

TEST(ReverbEngine, DecayTimeSetsEveryCombsFeedback)
{
    auto engine = makeEngine();
    engine->setDecayTime(2.5f);
    engine->prepare(rate);
    settle(*engine);

    for (int side = 0; side < 2; ++side)
    {
        for (int k = 0; k < 5; ++k)
        {
            const DampedComb& comb = engine->getComb(side, k);
            // Gain for 60 dB of decay over the decay time: g^(rate·T/d) = 10^-3. E.g. a
            // 1000-sample delay at 2.5 s gives 10^(-0.0272) ≈ 0.939.
            const double expected = std::pow(10.0, -3.0 * comb.getDelay().lane2() / (rate * 2.5));
            EXPECT_NEAR(comb.getFeedbackGain().lane2(), expected, 1.0e-5);
        }
    }
}

//==============================================================================
// Equalisers

TEST(ReverbEngine, EqualiserTypeIsPassedOnOnlyWhenItDiffersFromTheStagedCopy)
{
    auto engine = makeEngine();
    engine->prepare(rate);

    // The staged copy starts at 4, the equaliser itself at 2: staging 4 passes nothing on.
    struct Step
    {
        int staged, expected;
    };
    // Each step is staged type then expected type: 4 first matches the staged copy and passes
    // nothing on, 3 differs, 4 now differs from 3, and then 0.
    const Step steps[] = {{4, 2}, {3, 3}, {4, 4}, {0, 0}};
    Channels block(2, blockSize);
    for (const Step& step : steps)
    {
        engine->setPostEqType(step.staged);
        render(*engine, block);
        EXPECT_EQ(engine->getPostEq().getType(), SmoothedBiquad::kindFromStored(step.expected))
            << step.staged;
    }
}

TEST(ReverbEngine, EqualiserSettingsGlideOver256Samples)
{
    auto engine = makeEngine();
    engine->prepare(rate);
    engine->setPreEqType(3);
    engine->setPreEqFrequency(2000.0f);
    engine->setPreEqQ(0.7f);
    engine->setPreEqGain(6.0f);

    // Pre-equaliser type 3 is expected to be the high shelf, with the gain given in decibels and
    // converted to linear.
    const BiquadCoefficients target =
        makeHighShelf(Float4(rate), Float4(2000.0f), Float4(0.7f), decibelsToGain4(Float4(6.0f)));

    // 255 samples is one short of the 256-sample glide, so the coefficients must still be off
    // target.
    Channels first(2, 255);
    render(*engine, first);
    EXPECT_FALSE(sameCoefficients(engine->getPreEq().getCoefficients(), target));

    // The 256th sample finishes the glide.
    Channels last(2, 1);
    render(*engine, last);
    expectSameCoefficients(engine->getPreEq().getCoefficients(), target);
}

TEST(ReverbEngine, NewSampleRateRecomputesTheEqualisers)
{
    auto engine = makeEngine();
    engine->prepare(rate);
    engine->setPostEqType(1);
    engine->setPostEqFrequency(500.0f);
    engine->setPostEqQ(1.0f);
    engine->setPostEqGain(-4.0f);
    Channels channels(2, 512);
    // 512 samples cover the 256-sample glide, so the coefficients have settled at the first rate.
    render(*engine, channels);

    const Float4 frequency(500.0f), q(1.0f), gain = decibelsToGain4(Float4(-4.0f));
    expectSameCoefficients(engine->getPostEq().getCoefficients(),
                           makeLowShelf(Float4(rate), frequency, q, gain));

    // No block follows, so prepare itself must recompute the coefficients for 96 kHz.
    engine->prepare(96000.0f);
    expectSameCoefficients(engine->getPostEq().getCoefficients(),
                           makeLowShelf(Float4(96000.0f), frequency, q, gain));
}

TEST(ReverbEngine, PreparedAtAnotherRateFirstItSoundsAsIfPreparedOnlyAtTheNewRate)
{
    // Both equalisers active and away from flat, so stale coefficients would show in the output.
    const auto configure = [](ReverbEngine& engine)
    {
        engine.setPreEqType(2);
        engine.setPreEqFrequency(3000.0f);
        engine.setPreEqQ(2.0f);
        engine.setPreEqGain(9.0f);
        engine.setPostEqType(1);
        engine.setPostEqFrequency(300.0f);
        engine.setPostEqQ(1.0f);
        engine.setPostEqGain(-9.0f);
    };

    // The equalisers' glides end at the first rate, before the second prepare. The silences last
    // 0.1 s at each rate, so the modulated combs reach the same phase in both engines.
    auto changed = makeEngine();
    configure(*changed);
    changed->prepare(44100.0f);
    // 4410 samples are 0.1 s at 44.1 kHz, matching the 9600 samples at 96 kHz below.
    Channels silenceAt44100(2, 4410);
    render(*changed, silenceAt44100);
    changed->prepare(96000.0f);
    settle(*changed);

    auto direct = makeEngine();
    configure(*direct);
    direct->prepare(96000.0f);
    Channels silenceAt96000(2, 9600);
    render(*direct, silenceAt96000);
    settle(*direct);

    Channels a = noise(2, 8192, 21);
    Channels b = a;
    render(*direct, a);
    render(*changed, b);
    for (int c = 0; c < 2; ++c)
    {
        double difference = 0.0, energy = 0.0;
        for (int i = 0; i < a.size(); ++i)
        {
            difference += (double)(a[c][i] - b[c][i]) * (a[c][i] - b[c][i]);
            energy += (double)a[c][i] * a[c][i];
        }
        // Relative RMS error: sqrt(sum of squared differences / sum of squared reference) must
        // stay under 0.1 %.
        EXPECT_LT(std::sqrt(difference / energy), 1e-3) << "channel " << c;
    }
}

//==============================================================================
// Rates and layouts

TEST(ReverbEngine, EveryCombDelayFitsItsLineAtHighRates)
{
    // Comb delays are compared with the table at every rate; each must stay under length - 1 so
    // the interpolated read stays inside its line.
    for (float highRate : {48000.0f, 96000.0f, 176400.0f, 192000.0f})
    {
        auto engine = makeEngine();
        engine->prepare(highRate);

        const ReverbTable& combs = engine->getAlgorithmTables(0).combs;
        for (int side = 0; side < 2; ++side)
        {
            for (int k = 0; k < 5; ++k)
            {
                const DampedComb& comb = engine->getComb(side, k);
                const Float4& tableDelay = combs.delays[side * 5 + k];
                for (int lane = 0; lane < 4; ++lane)
                {
                    EXPECT_EQ(comb.getDelay().lane(lane), tableDelay.lane(lane)) << highRate;
                    // One slot below the line length is left for the interpolation's second read.
                    EXPECT_LT(comb.getDelay().lane(lane), static_cast<float>(comb.getLength() - 1));
                }
            }
        }

        // Runs over every line after the reset that the first block's algorithm load performs.
        Channels channels = noise(2, 4 * blockSize, 7);
        // Any read outside a line or garbage left after the reset would show up as a non-finite
        // sample.
        render(*engine, channels);
        for (const auto& channel : channels.data)
            for (float sample : channel)
                ASSERT_TRUE(std::isfinite(sample)) << highRate;
    }
}

TEST(ReverbEngine, WiderLayoutsCarryTheStereoWetSignal)
{
    struct Case
    {
        int numChannels;
        int wetLeft, wetRight; // outputs holding the plain wet pair
        bool duplicateInputs;  // four channels fold as the mean of channels 0 and 2, 1 and 3
    };
    // Four channels put the wet pair on 2 and 3, five on 3 and 4, and six and eight on 4 and 5.
    const Case cases[] = {{4, 2, 3, true}, {5, 3, 4, false}, {6, 4, 5, false}, {8, 4, 5, false}};

    auto stereo = makeEngine();
    stereo->setSpread(1.0f);
    stereo->prepare(rate);
    settle(*stereo);
    Channels reference = noise(2, 2048, 8);
    // Keeps the unprocessed noise, because rendering replaces reference with the stereo engine's
    // output.
    const Channels input = reference;
    render(*stereo, reference);

    for (const Case& c : cases)
    {
        auto engine = makeEngine();
        engine->setSpread(1.0f);
        engine->prepare(rate);
        settle(*engine, c.numChannels);
        Channels channels(c.numChannels, 2048);
        channels[0] = input.data[0];
        channels[1] = input.data[1];
        if (c.duplicateInputs)
        {
            // Inputs 2 and 3 copy 0 and 1, so the four-channel fold averages to exactly the stereo
            // input.
            channels[2] = input.data[0];
            channels[3] = input.data[1];
        }
        render(*engine, channels);

        // Exact equality: the wider layouts must run the same stereo engine on the same input.
        EXPECT_EQ(channels[c.wetLeft], reference[0]) << c.numChannels;
        EXPECT_EQ(channels[c.wetRight], reference[1]) << c.numChannels;
    }
}

TEST(ReverbEngine, MonoPathRunsTheLeftSideOnly)
{
    auto engine = makeEngine(0.0f);
    engine->setEarlyLateMix(0.0f);
    engine->prepare(rate);
    settle(*engine, 1);

    Channels channels(1, 8000);
    channels[0][0] = 1.0f;
    render(*engine, channels);

    // Early reflections at unit mix, with the taps at their centre weighting of +1 dB.
    const float tapFraction = 0.0043f * rate - 189.0f;
    EXPECT_EQ(firstIndexAbove(channels[0], 1.0e-4f), 189);
    // Worked value: 0.37 × 0.741 × 10^(1/20) ≈ 0.37 × 0.741 × 1.122 ≈ 0.308, with no 1.1 × 0.707
    // factor as in the stereo case.
    EXPECT_NEAR(channels[0][189], (1.0f - tapFraction) * 0.741f * std::pow(10.0f, 1.0f / 20.0f), 1.0e-4f);

    // Right-side lines are never written on the mono path, so their write indices stay at 0.
    EXPECT_EQ(engine->getTapLine(1).getWriteIndex(), 0);
    EXPECT_EQ(engine->getComb(1, 0).getWriteIndex(), 0);
    EXPECT_EQ(engine->getModulatedComb(1).getWriteIndex(), 0);
    EXPECT_NE(engine->getComb(0, 0).getWriteIndex(), 0);
}

TEST(ReverbEngine, BlocksLongerThanTheWorkBufferAreProcessedInPieces)
{
    auto whole = makeEngine();
    auto split = makeEngine();
    whole->prepare(rate);
    split->prepare(rate);

    // 1000 samples more than one piece; the whole engine gets a single oversized block, the split
    // engine gets the pieces, and the outputs must match exactly.
    const int numSamples = ReverbEngine::workBufferEntries / 8 + 1000;
    Channels a = noise(8, numSamples, 9), b = a;
    render(*whole, a, numSamples);
    render(*split, b, ReverbEngine::workBufferEntries / 8);
    EXPECT_EQ(a.data, b.data);
}

//==============================================================================
// Threads and long runs

TEST(ReverbEngine, ToneSettingsFromTheMessageThreadArriveAtBlockStarts)
{
    auto engine = makeEngine();
    engine->prepare(48000.0f);

    std::atomic<bool> done{false};
    // 2000 rounds of staging from another thread while the audio loop below keeps rendering.
    std::thread messageThread(
        [&]
        {
            std::mt19937 generator(10);
            std::uniform_real_distribution<float> unit(0.0f, 1.0f);
            for (int i = 0; i < 2000; ++i)
            {
                engine->setPreDelay(300.0f * unit(generator));
                engine->setDampingFrequency(20.0f + 19980.0f * unit(generator));
                engine->setDiffusion(unit(generator));
                engine->setToneSpread(unit(generator));
                engine->setPreEqType(static_cast<int>(5.0f * unit(generator)));
                engine->setPreEqFrequency(20.0f + 15000.0f * unit(generator));
                engine->setPostEqGain(-16.0f + 32.0f * unit(generator));
                engine->setAlgorithm(static_cast<int>(3.0f * unit(generator)));
            }
            done = true;
        });

    // Fresh input every block (rendering in place would feed each block the last one's output), and
    // no assertion before the join: a failure must not leave the thread running.
    const Channels input = noise(2, blockSize, 11);
    Channels block = input;
    bool everyBlockFinite = true;
    // The render loop runs until the writer finishes, so staging and processing overlap for the
    // whole run.
    while (!done)
    {
        block = input;
        render(*engine, block);
        for (const auto& channel : block.data)
            for (float sample : channel)
                everyBlockFinite = everyBlockFinite && std::isfinite(sample);
    }
    messageThread.join();
    EXPECT_TRUE(everyBlockFinite);

    // Settings staged after the join must appear at the very next block: type 3 is the high shelf.
    engine->setAlgorithm(2);
    engine->setPostEqType(3);
    render(*engine, block);
    EXPECT_EQ(engine->getAppliedAlgorithm(), 2);
    EXPECT_EQ(engine->getPostEq().getType(), SmoothedBiquad::Kind::highShelf);
}

TEST(ReverbEngine, MinuteOfChangingSettingsStaysFiniteWithoutDenormals)
{
    constexpr float longRate = 48000.0f;
    constexpr int seconds = 60;
    constexpr int blocksPerChange = 96; // about a quarter of a second

    auto engine = makeEngine();
    engine->prepare(longRate);

    std::mt19937 generator(12);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::uniform_real_distribution<float> sample(-1.0f, 1.0f);

    // 60 × 48000 / 128 = 22500 blocks; the last 3750 (10 s) are quiet, so quietFrom is 18750.
    const int totalBlocks = seconds * static_cast<int>(longRate) / blockSize;
    const int quietFrom = totalBlocks - 10 * static_cast<int>(longRate) / blockSize;
    Channels block(2, blockSize);
    float peak = 0.0f;

    for (int b = 0; b < totalBlocks; ++b)
    {
        // New tone settings every 96 blocks until the quiet stretch.
        if (b % blocksPerChange == 0 && b < quietFrom)
        {
            engine->setPreDelay(300.0f * unit(generator));
            engine->setDampingFrequency(20.0f + 19980.0f * unit(generator));
            engine->setDiffusion(unit(generator));
            engine->setModulationRate(0.05f + 0.95f * unit(generator));
            engine->setModulationDepth(unit(generator));
            engine->setEarlyLateMix(unit(generator));
            engine->setPreEqType(static_cast<int>(5.0f * unit(generator)));
            engine->setPreEqFrequency(20.0f + 19980.0f * unit(generator));
            engine->setPreEqQ(0.1f + 4.9f * unit(generator));
            engine->setPreEqGain(-16.0f + 32.0f * unit(generator));
            engine->setPostEqType(static_cast<int>(5.0f * unit(generator)));
            engine->setPostEqFrequency(20.0f + 19980.0f * unit(generator));
            engine->setPostEqQ(0.1f + 4.9f * unit(generator));
            engine->setPostEqGain(-16.0f + 32.0f * unit(generator));
            engine->setPreEqBypass(unit(generator) > 0.8f);
            engine->setPostEqBypass(unit(generator) > 0.8f);
            engine->setAlgorithm(static_cast<int>(3.0f * unit(generator)));
        }
        // The processor's per-block targets; the last ten seconds let a short tail die away.
        engine->setDecayTime(b < quietFrom ? 0.1f + 4.8f * unit(generator) : 0.1f);
        engine->setSpread(unit(generator));

        // Input alternates 96 blocks of noise with 96 of silence, so the tails decay repeatedly
        // under changing settings.
        const bool sounding = b < quietFrom && (b / blocksPerChange) % 2 == 0;
        for (auto& channel : block.data)
            for (float& s : channel)
                s = sounding ? sample(generator) : 0.0f;

        render(*engine, block);

        for (const auto& channel : block.data)
        {
            for (float s : channel)
            {
                ASSERT_TRUE(std::isfinite(s)) << "block " << b;
                // Subnormal outputs are rejected as well as non-finite ones.
                ASSERT_NE(std::fpclassify(s), FP_SUBNORMAL) << "block " << b;
                peak = std::max(peak, std::abs(s));
            }
        }
    }
    // Loose bound on the peak, well above the ±1 input.
    EXPECT_LT(peak, 20.0f);
    // With a 0.1 s decay over the final 10 s of silence, the last block must be exactly zero, not
    // merely small.
    EXPECT_EQ(peakFrom(block[0], 0, blockSize), 0.0f);
}
