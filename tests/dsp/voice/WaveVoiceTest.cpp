/*
 * Tests WaveVoice through VoiceTestRig, which owns a synthesiser together with its parameter
 * array, record tables, step map and LFO shapes. The WaveVoiceTest fixture sets the sample rate,
 * turns off randomness and width, and gives notes a quick held envelope. Its render helper pulls
 * the rig's output through in blocks and collects both channels into a Rendered, which can measure
 * mean, peak and pitch. The tests check the state a note starts with, the pan modes, release,
 * legato, bend and the clamping of the voice count. They then check what renders: silence, pitch,
 * record choice, gain and body filtering, block-size independence, parameter changes and binding
 * checks. Tests that compare two renders bit for bit first reset moduleRandomState to the same
 * words, so that both renders draw the same random sequence.
 */
#include "dsp/core/RandomSource.h"
#include "dsp/voice/WaveVoice.h"
#include "tests/dsp/voice/LfoCurves.h"
#include "tests/dsp/voice/VoiceTestRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
namespace P = VoiceParameters;

// Every rig in this file runs at this rate, so ramp lengths in samples are seconds times 48000,
// for example 0.1 s giving 4800.
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 128;

// Equal-tempered pitch with note 69 at 440 Hz: note 57 gives 220 Hz and note 64 about 329.63 Hz.
// Several tests compare smoother targets to this with EXPECT_EQ, so the float arithmetic here must
// give the same bits as the voice's own.
float noteFrequency(int note)
{
    return std::pow(2.0f, static_cast<float>(note - 69) / 12.0f) * 440.0f;
}

// Holds the two channels of a render, appended block by block in sample order.
struct Rendered
{
    std::vector<float> left, right;

    // Used after a render to catch any NaN or infinity in either channel.
    bool allFinite() const
    {
        for (const auto* channel : {&left, &right})
            for (const float x : *channel)
                if (!std::isfinite(x))
                    return false;
        return true;
    }

    // Averages only from index `from` to the end, so callers skip the attack and measure the
    // settled part of a note.
    double mean(const std::vector<float>& channel, size_t from) const
    {
        double sum = 0.0;
        for (size_t i = from; i < channel.size(); ++i)
            sum += channel[i];
        return sum / static_cast<double>(channel.size() - from);
    }

    // Largest absolute sample from `from` on, starting at 0 so that an all-silent tail gives 0.
    double peak(const std::vector<float>& channel, size_t from) const
    {
        double largest = 0.0;
        for (size_t i = from; i < channel.size(); ++i)
            largest = std::max(largest, static_cast<double>(std::abs(channel[i])));
        return largest;
    }

    // Mean spacing of upward zero crossings (interpolated) over [from, end).
    double fundamental(size_t from) const
    {
        // -1 marks "no crossing yet"; interpolated crossing times are never below `from`, so they
        // are never negative.
        double first = -1.0, last = -1.0;
        int crossings = 0;
        for (size_t i = from + 1; i < left.size(); ++i)
        {
            if (left[i - 1] < 0.0f && left[i] >= 0.0f)
            {
                // Linear interpolation between the two samples around the crossing: with -0.2 at
                // i-1 and 0.6 at i the crossing lies 0.2 / 0.8 = 0.25 samples after i-1.
                const double t = static_cast<double>(i - 1) + left[i - 1] / (left[i - 1] - left[i]);
                if (first < 0.0)
                    first = t;
                last = t;
                ++crossings;
            }
        }
        // Crossings minus one whole periods span last - first samples. For example, 11 crossings
        // over 1090.9 samples give 48000 * 10 / 1090.9, about 440 Hz. Fewer than two crossings
        // return 0.
        return crossings > 1 ? sampleRate * (crossings - 1) / (last - first) : 0.0;
    }
};

// Shared fixture. Each test gets a fresh rig, and `voice` points at the last voice added through
// addVoice.
class WaveVoiceTest : public ::testing::Test
{
protected:
    // The record fill and factor are passed in so that parameterised subclasses can build the rig
    // with constant records or scaled record frequencies before any test body runs.
    explicit WaveVoiceTest(VoiceTestRig::RecordFill fill = VoiceTestRig::sineRecords,
                           float recordFactor = 1.0f)
        : rig(std::move(fill), recordFactor)
    {
        // Set before any voice is added. A voice added to a synthesiser with no rate reports a
        // sample rate of 0, as VoiceAddedBeforeActivationRendersFiniteSound shows.
        rig.synth.setCurrentPlaybackSampleRate(sampleRate);
        // Quick, deterministic, centred notes unless a test says otherwise.
        rig.parameter(P::voiceRandomness) = 0.0f;
        rig.parameter(P::spatialWidth) = 0.0f;
        rig.setQuickHeldEnvelope();
    }

    // Tests that add two voices keep the returned pointers themselves, because `voice` only
    // remembers the latest one.
    WaveVoice* addVoice()
    {
        voice = rig.addVoice();
        return voice;
    }

    // Always sends on MIDI channel 1 through the synthesiser, so voice allocation and legato
    // handling run as they would in the host.
    void noteOn(int note, float velocity = 1.0f) { rig.synth.noteOn(1, note, velocity); }

    // Renders `samples` in chunks of `block`, with the last chunk cut short to what is left. The
    // buffer is cleared before each chunk because voices add into it. The MIDI buffer stays empty,
    // so notes must be started beforehand.
    Rendered render(int samples, int block = blockSize)
    {
        Rendered out;
        juce::AudioBuffer<float> buffer(2, block);
        juce::MidiBuffer midi;
        for (int done = 0; done < samples; done += block)
        {
            const int n = std::min(block, samples - done);
            buffer.clear();
            // Renders only the first n samples of the buffer, and only those n are copied out
            // below.
            rig.render(buffer, midi, 0, n);
            out.left.insert(out.left.end(), buffer.getReadPointer(0), buffer.getReadPointer(0) + n);
            out.right.insert(out.right.end(), buffer.getReadPointer(1), buffer.getReadPointer(1) + n);
        }
        return out;
    }

    VoiceTestRig rig;
    WaveVoice* voice = nullptr;
};

//==============================================================================
// Note set-up

TEST_F(WaveVoiceTest, StartNoteWithoutRandomnessIsDeterministic)
{
    // Two layers, so the loop below checks that both layers get the same deterministic set-up.
    rig.parameter(P::numVoices) = 2.0f;
    rig.parameter(P::gainAttack) = 0.5f;
    rig.parameter(P::envelopeRelease) = 0.3f;
    addVoice();
    noteOn(60, 0.8f);

    ASSERT_EQ(voice->getUnisonCount(), 2);
    for (int j = 0; j < 2; ++j)
    {
        EXPECT_EQ(voice->getVelocitySmoother(j).getTargetValue(), 0.8f);
        EXPECT_FALSE(voice->getGlideSmoother(j).isRamping()) << "no start glide";
        EXPECT_EQ(voice->getGlideSmoother(j).getTargetValue(), noteFrequency(60)) << "no detune";
        EXPECT_TRUE(allLanesZero(voice->getLfoPhases(j)));
        // Attack seconds are the parameter squared times 5: 0.5 gives 0.25 * 5 = 1.25 s. The
        // release below follows the same rule, 0.3 giving 0.45 s.
        EXPECT_EQ(voice->getEnvelope(j).getAttackTime().lane0(),
                  pow4(Float4(0.5f), Float4(2.0f)).lane0() * 5.0f);
        EXPECT_EQ(voice->getEnvelope(j).getReleaseTime().lane0(),
                  pow4(Float4(0.3f), Float4(2.0f)).lane0() * 5.0f);
        // With width 0 both gains stay at 1, whichever pan type is set.
        EXPECT_EQ(voice->getPanLeft(j), 1.0f);
        EXPECT_EQ(voice->getPanRight(j), 1.0f);
        EXPECT_TRUE(voice->getEnvelope(j).isActive());
    }
    // Lane 1 of the decay times is expected at 0.1 s here, independent of the gain parameters set
    // above.
    EXPECT_FLOAT_EQ(voice->getEnvelope(0).getDecayTime().lane1(), 0.1f);
    EXPECT_EQ(voice->getLegatoNote(), 60);
    EXPECT_FALSE(voice->isReleased());
}

TEST_F(WaveVoiceTest, AttackTimesFollowParameterAndVelocity)
{
    addVoice();
    struct Case
    {
        float gainAttack;
        float velocityMod;
        float velocity;
        float expectedSeconds;
    };
    // Attack seconds are 5 * gainAttack squared, scaled by 1 - amount * source * 0.999, where the
    // source is the velocity, or 1 - velocity for a negative amount. For example {1, 0.5, 1} gives
    // 5 * (1 - 0.4995) = 2.5025 s, and 0.01 gives 5 * 0.0001 = 0.0005 s.
    const Case cases[] = {
        {0.01f, 0.0f, 1.0f, 0.0005f}, {1.0f, 0.0f, 1.0f, 5.0f},
        {1.0f, -1.0f, 1.0f, 5.0f},   // negative amount acts on 1 - velocity: unchanged
        {1.0f, -1.0f, 0.0f, 0.005f}, // ... and shrinks to 0.001 at velocity 0
        {1.0f, 1.0f, 1.0f, 0.005f},   {1.0f, 0.5f, 1.0f, 5.0f * (1.0f - 0.5f * 0.999f)},
    };
    for (const auto& c : cases)
    {
        rig.parameter(P::gainAttack) = c.gainAttack;
        rig.parameter(P::velocityModGainAttack) = c.velocityMod;
        // startNote is called again on the same voice for each case without stopping it. 8192 is
        // the centred pitch wheel.
        voice->startNote(60, c.velocity, nullptr, 8192);
        // The tolerance is relative, one part in 10^4, so that the 0.0005 s case is held as
        // tightly as the 5 s case.
        EXPECT_NEAR(voice->getEnvelope(0).getAttackTime().lane0(), c.expectedSeconds,
                    c.expectedSeconds * 1e-4f)
            << c.gainAttack << " " << c.velocityMod << " " << c.velocity;
    }
}

TEST_F(WaveVoiceTest, StartNoteWithFullRandomnessStaysInBounds)
{
    // Full randomness; the loop below draws 40 notes and checks every drawn value against its
    // bounds.
    rig.parameter(P::voiceRandomness) = 1.0f;
    rig.parameter(P::numVoices) = 2.0f;
    rig.parameter(P::gainAttack) = 0.5f;
    rig.parameter(P::spatialType) = 0.0f;
    rig.parameter(P::spatialWidth) = 1.0f;
    addVoice();

    const float baseAttack = pow4(Float4(0.5f), Float4(2.0f)).lane0() * 5.0f;
    for (int n = 0; n < 40; ++n)
    {
        voice->startNote(69, 1.0f, nullptr, 8192);
        for (int j = 0; j < 2; ++j)
        {
            const float velocity = voice->getVelocitySmoother(j).getTargetValue();
            // Randomness can lower velocity by up to 40 %, so 1.0 becomes anything in [0.6, 1].
            EXPECT_GE(velocity, 0.6f - 1e-6f);
            EXPECT_LE(velocity, 1.0f);

            const float layerFrequency = voice->getGlideSmoother(j).getTargetValue();
            // 1 % of 440 Hz is 4.4 Hz. The extra 1e-3 covers float rounding at the edge.
            EXPECT_NEAR(layerFrequency, 440.0f, 4.4f + 1e-3f) << "detune within 1 %";
            EXPECT_NEAR(voice->getGlideSmoother(j).getCurrentValue(), layerFrequency,
                        layerFrequency * 0.025f + 1e-3f)
                << "start glide within 2.5 %";
            // The start glide lasts at most 0.5 s, which is 24000 samples. The +0.1 keeps a
            // product that lands just below a whole number from truncating one sample short.
            EXPECT_LE(voice->getGlideSmoother(j).getRampLength(), static_cast<int>(0.5 * sampleRate + 0.1));

            // One R3 draw serves the LFO phases, the glide time and the pan.
            const Float4 phases = voice->getLfoPhases(j);
            for (int lane = 0; lane < 4; ++lane)
            {
                EXPECT_GE(phases.lane(lane), 0.0f);
                EXPECT_LE(phases.lane(lane), 0.5f);
            }
            // Phases never exceed 0.5, so doubling one recovers the draw in [0, 1]. Lane j of
            // layer j's phases then sets that layer's glide length as r3 * 0.5 s: r3 = 0.4 gives
            // 9600 samples.
            const double r3 = 2.0 * static_cast<double>(phases.lane(j));
            EXPECT_EQ(voice->getGlideSmoother(j).getRampLength(),
                      static_cast<int>(r3 * sampleRate * 0.5 + 0.1));

            const Float4 attack = voice->getEnvelope(j).getAttackTime();
            for (int lane = 0; lane < 4; ++lane)
            {
                // Only lane 0 follows gainAttack. The other lanes start from a base of 0.01, that
                // is 5 * 0.0001 = 0.0005 s. Randomness may then stretch each lane by up to 35 %.
                const float base = lane == 0 ? baseAttack : pow4(Float4(0.01f), Float4(2.0f)).lane0() * 5.0f;
                EXPECT_GE(attack.lane(lane), base * 0.9999f);
                EXPECT_LE(attack.lane(lane), base * 1.35f * 1.0001f);
            }
        }
        // Random pan: layer 0 leans one way, layer 1 the other, by R3's draws.
        EXPECT_EQ(voice->getPanLeft(0), 1.0f);
        EXPECT_FLOAT_EQ(voice->getPanRight(0), 1.0f - 2.0f * voice->getLfoPhases(0).lane1());
        EXPECT_EQ(voice->getPanRight(1), 1.0f);
        EXPECT_FLOAT_EQ(voice->getPanLeft(1), 1.0f - 2.0f * voice->getLfoPhases(1).lane0());
    }
}

// One pan scenario. left1 and right1 are read only when `layers` is 2.
struct PanCase
{
    int type;
    float width;
    int layers;
    int note;
    float left0, right0, left1, right1;
};

class WaveVoicePanTest : public WaveVoiceTest, public ::testing::WithParamInterface<PanCase>
{
};

TEST_P(WaveVoicePanTest, PanModesSetLayerGains)
{
    // spatialType is stored as a float parameter, so the integer mode is converted on the way in.
    const PanCase c = GetParam();
    rig.parameter(P::spatialType) = static_cast<float>(c.type);
    rig.parameter(P::spatialWidth) = c.width;
    rig.parameter(P::numVoices) = static_cast<float>(c.layers);
    addVoice();
    voice->startNote(c.note, 1.0f, nullptr, 8192);

    EXPECT_NEAR(voice->getPanLeft(0), c.left0, 1e-6f);
    EXPECT_NEAR(voice->getPanRight(0), c.right0, 1e-6f);
    if (c.layers == 2)
    {
        EXPECT_NEAR(voice->getPanLeft(1), c.left1, 1e-6f);
        EXPECT_NEAR(voice->getPanRight(1), c.right1, 1e-6f);
    }
}

// Pitch panning at centre gives each side 1 - width * 0.5, so width 0.5 at 220 Hz gives 0.75.
// Dubbing cuts the far side of each layer to 1 - width, so width 0.6 gives 0.4.
INSTANTIATE_TEST_SUITE_P(
    Modes, WaveVoicePanTest,
    ::testing::Values(PanCase{1, 1.0f, 1, 0, 1.0f, 0.0f, 0, 0},          // below 20 Hz: left
                      PanCase{1, 1.0f, 1, 57, 0.5f, 0.5f, 0, 0},         // 220 Hz: centre
                      PanCase{1, 1.0f, 1, 69, 0.0f, 1.0f, 0, 0},         // 440 Hz: right
                      PanCase{1, 0.5f, 1, 57, 0.75f, 0.75f, 0, 0},       // width scales the lean
                      PanCase{2, 0.6f, 2, 60, 1.0f, 0.4f, 0.4f, 1.0f},   // dubbing: layers apart
                      PanCase{2, 0.6f, 1, 60, 1.0f, 1.0f, 0, 0},         // one layer: centred
                      PanCase{3, 1.0f, 2, 60, 1.0f, 1.0f, 1.0f, 1.0f},   // unknown type: centred
                      PanCase{0, 0.0f, 2, 60, 1.0f, 1.0f, 1.0f, 1.0f})); // random pan without width

// Random pan with full width on successive notes of the same voice. The code expects left full on
// even notes and right full on odd ones.
TEST_F(WaveVoiceTest, RandomPanAlternatesSidesFromNoteToNote)
{
    rig.parameter(P::spatialType) = 0.0f;
    rig.parameter(P::spatialWidth) = 1.0f;
    addVoice();
    for (int n = 0; n < 6; ++n)
    {
        voice->startNote(60, 1.0f, nullptr, 8192);
        // Even notes keep the left gain at 1 and attenuate the right; odd notes do the reverse.
        const bool rightAttenuated = n % 2 == 0;
        EXPECT_EQ(rightAttenuated ? voice->getPanLeft(0) : voice->getPanRight(0), 1.0f) << n;
        const float attenuated = rightAttenuated ? voice->getPanRight(0) : voice->getPanLeft(0);
        EXPECT_GE(attenuated, 0.0f);
        EXPECT_LE(attenuated, 1.0f);
    }
}

TEST_F(WaveVoiceTest, RandomPanLeansByItsOwnDrawEvenWithoutVoiceRandomness)
{
    // "Voice Randomness" is 0 here: the lean still comes from the pan's own draw, scaled by the width.
    rig.parameter(P::spatialType) = 0.0f;
    rig.parameter(P::spatialWidth) = 0.5f;
    addVoice();
    // Tracks the deepest cut over eight notes, to show that the pan's own draw does lean the note.
    float deepest = 1.0f;
    for (int n = 0; n < 8; ++n)
    {
        voice->startNote(60, 1.0f, nullptr, 8192);
        const float attenuated = std::min(voice->getPanLeft(0), voice->getPanRight(0));
        // At width 0.5 the cut side never drops below 1 - 0.5.
        EXPECT_GE(attenuated, 0.5f) << n;
        deepest = std::min(deepest, attenuated);
    }
    // At least one of the eight notes must lean by more than 5 %, so an always-centred pan fails
    // here.
    EXPECT_LT(deepest, 0.95f);
}

TEST_F(WaveVoiceTest, StopNoteReleasesOnceOrCutsAtOnce)
{
    addVoice();
    noteOn(60);
    // Renders 512 samples so that the envelope has moved on from its start before the release.
    render(512);

    // Releasing with tail-off keeps the voice sounding, now in its release stage.
    voice->stopNote(0.5f, true);
    EXPECT_TRUE(voice->isReleased());
    EXPECT_TRUE(voice->getEnvelope(0).isInRelease());
    render(8);
    const float position = voice->getEnvelope(0).getPosition().lane0();
    // A repeated tail-off stop must not restart the release; the envelope position must stay
    // exactly where eight samples of release left it.
    voice->stopNote(0.5f, true);
    EXPECT_EQ(voice->getEnvelope(0).getPosition().lane0(), position) << "a second release changes nothing";

    // Stopping without tail-off ends the voice and its envelope at once.
    voice->stopNote(0.0f, false);
    EXPECT_FALSE(voice->isVoiceActive());
    EXPECT_FALSE(voice->getEnvelope(0).isActive());
}

TEST_F(WaveVoiceTest, LegatoChangeGlidesPitchAndVelocityOverTheirTimes)
{
    rig.parameter(P::legatoPitchGlideTime) = 0.1f;
    rig.parameter(P::legatoVelocityTweenTime) = 0.2f;
    addVoice();
    noteOn(60, 0.5f);

    voice->changeLegatoNote(64, 0.9f);
    EXPECT_EQ(voice->getLegatoNote(), 64);
    EXPECT_EQ(voice->getGlideSmoother(0).getTargetValue(), noteFrequency(64));
    // Glide steps are the glide parameter squared in seconds times the rate: 0.1 gives 0.01 *
    // 48000 = 480 steps. The casts copy the float, double and int conversions so that EXPECT_EQ
    // matches exactly.
    EXPECT_EQ(voice->getGlideSmoother(0).getRemainingSteps(),
              static_cast<int>(static_cast<float>(static_cast<double>(std::pow(0.1f, 2.0f)) * sampleRate)));
    EXPECT_EQ(voice->getVelocitySmoother(0).getTargetValue(), 0.9f);
    // Same rule for the velocity tween: 0.2 gives 0.04 * 48000 = 1920 steps.
    EXPECT_EQ(voice->getVelocitySmoother(0).getRemainingSteps(),
              static_cast<int>(static_cast<float>(static_cast<double>(std::pow(0.2f, 2.0f)) * sampleRate)));
    EXPECT_TRUE(voice->getEnvelope(0).isActive()) << "the note keeps sounding";

    rig.parameter(P::legatoPitchGlideTime) = 0.0f;
    voice->changeLegatoNote(67, 0.9f);
    // Taken by value, so calling next() below does not advance the voice's own smoother.
    LinearSmoother glide = voice->getGlideSmoother(0);
    EXPECT_EQ(glide.next(), noteFrequency(67)) << "a glide time of 0 jumps";
}

TEST_F(WaveVoiceTest, LegatoNotesGlideTheSoundingVoice)
{
    // With legato on, a second held key retargets the sounding voice instead of taking a free one.
    rig.synth.setLegatoEnabled(true);
    WaveVoice* first = addVoice();
    WaveVoice* second = addVoice();
    noteOn(60, 0.5f);
    render(256);
    // Note 60 is still held, so 64 arrives as a legato change on the first voice.
    noteOn(64, 0.9f);

    EXPECT_EQ(first->getLegatoNote(), 64);
    EXPECT_EQ(first->getCurrentlyPlayingNote(), 60) << "JUCE's note stays; the pitch glides";
    EXPECT_EQ(first->getGlideSmoother(0).getTargetValue(), noteFrequency(64));
    EXPECT_FALSE(second->isVoiceActive());

    // Lifting the newer key glides back to the still-held 60, while the velocity target stays at
    // 0.9 from the later note.
    rig.synth.noteOff(1, 64, 0.0f, true);
    EXPECT_EQ(first->getGlideSmoother(0).getTargetValue(), noteFrequency(60));
    EXPECT_FLOAT_EQ(first->getVelocitySmoother(0).getTargetValue(), 0.9f);
    // Lifting the last held key releases the voice normally, with tail-off.
    rig.synth.noteOff(1, 60, 0.0f, true);
    EXPECT_TRUE(first->isReleased());
    EXPECT_TRUE(first->getEnvelope(0).isInRelease());
}

TEST_F(WaveVoiceTest, PitchWheelRampsOverTheBendAttack)
{
    rig.parameter(P::pitchBendAttack) = 0.25f;
    addVoice();
    noteOn(60);
    // 16384 is one above the top 14-bit wheel value. The test expects the bend to read as exactly
    // 1.0, that is (16384 - 8192) / 8192.
    voice->pitchWheelMoved(16384);
    EXPECT_FLOAT_EQ(voice->getPitchBend(), 1.0f);
    EXPECT_EQ(voice->getBendSmoother().getTargetValue(), 1.0f);
    // The bend ramp here is linear in the parameter: 0.25 s * 48000 = 12000 steps.
    EXPECT_EQ(voice->getBendSmoother().getRemainingSteps(), 12000);
}

TEST_F(WaveVoiceTest, VoiceCountIsLimitedToOneOrTwoLayers)
{
    addVoice();
    struct Case
    {
        float numVoices;
        int expected;
    };
    // Cases expect rounding to the nearer count (1.49 to 1, 1.5 to 2), clamping to [1, 2], and NaN
    // taken as 1.
    const Case cases[] = {{1.0f, 1}, {1.49f, 1}, {1.5f, 2},         {2.0f, 2},
                          {7.0f, 2}, {-3.0f, 1}, {std::nanf(""), 1}};
    for (const auto& c : cases)
    {
        rig.parameter(P::numVoices) = c.numVoices;
        // Called directly so that each parameter value is applied without rendering.
        voice->applyVoiceCount();
        EXPECT_EQ(voice->getUnisonCount(), c.expected) << c.numVoices;
    }
}

//==============================================================================
// Rendering

TEST_F(WaveVoiceTest, IdleVoiceWritesNothing)
{
    addVoice();
    juce::AudioBuffer<float> buffer(2, blockSize);
    // Fills the buffer with a non-zero pattern so that any write by an idle voice, even one adding
    // 0, would show as a change.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample(c, i, 0.25f * static_cast<float>(i % 7) - c);
    juce::AudioBuffer<float> before(buffer);

    // renderNextBlock is called directly, bypassing rig.render, so the shapes' block is begun by
    // hand as in the other direct renders.
    rig.shapes.beginBlock();
    voice->renderNextBlock(buffer, 0, blockSize);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            ASSERT_EQ(buffer.getSample(c, i), before.getSample(c, i));
    EXPECT_FALSE(voice->isVoiceActive());
}

TEST_F(WaveVoiceTest, VoiceEndingMidBlockRendersTheBlockAndClearsItsNote)
{
    rig.parameter(P::envelopeRelease) = 0.01f; // 0.0005 s: 24 samples
    addVoice();
    noteOn(60);
    render(1024);
    voice->stopNote(1.0f, true);
    ASSERT_TRUE(voice->isVoiceActive());

    // One 128-sample block outlasts the 24-sample release. The voice must finish inside it yet
    // still have written the early samples.
    const Rendered block = render(blockSize);
    EXPECT_FALSE(voice->isVoiceActive());
    EXPECT_FALSE(voice->getEnvelope(0).isActive());
    EXPECT_NE(block.left[0], 0.0f);
    EXPECT_TRUE(block.allFinite());

    // Free again: the next note takes it.
    noteOn(62);
    EXPECT_EQ(voice->getCurrentlyPlayingNote(), 62);
}

TEST_F(WaveVoiceTest, DroppingToOneLayerMidNoteKeepsLayerZeroAndStaysFinite)
{
    rig.parameter(P::numVoices) = 2.0f;
    addVoice();
    noteOn(60);
    // Both layers sound first, so the drop below happens in the middle of a note.
    EXPECT_TRUE(render(512).allFinite());

    // The voice count is only changed in the parameters; the next render must pick it up.
    rig.parameter(P::numVoices) = 1.0f;
    const Rendered after = render(512);
    EXPECT_TRUE(after.allFinite());
    EXPECT_EQ(voice->getUnisonCount(), 1);
    EXPECT_FALSE(voice->getEnvelope(1).isActive());
    EXPECT_TRUE(voice->getEnvelope(0).isActive());
    EXPECT_GT(after.peak(after.left, 0), 0.1);
}

// Layers release at randomly different speeds. When layer 0 has ended and
// only layer 1 sounds, dropping to one layer leaves nothing to render: the
// voice must end there rather than filter buffer entries no layer wrote.
TEST_F(WaveVoiceTest, DroppingTheOnlySoundingLayerEndsTheVoiceCleanly)
{
    rig.parameter(P::voiceRandomness) = 1.0f;
    rig.parameter(P::numVoices) = 2.0f;
    rig.parameter(P::envelopeRelease) = 0.1f;
    addVoice();

    juce::AudioBuffer<float> oneSample(2, 1);
    const juce::MidiBuffer noMidi;
    bool reached = false;
    // Release speeds differ at random, so up to 40 notes are tried until layer 0 ends before layer
    // 1. Each try releases and steps one sample at a time until either layer ends.
    for (int attempt = 0; attempt < 40 && !reached; ++attempt)
    {
        rig.parameter(P::numVoices) = 2.0f;
        noteOn(60);
        render(1024);
        voice->stopNote(1.0f, true);
        for (int i = 0; i < 10000 && voice->getEnvelope(0).isActive() && voice->getEnvelope(1).isActive();
             ++i)
            rig.render(oneSample, noMidi, 0, 1);
        // Success means layer 0 has finished while layer 1 is still sounding, the state the rest
        // of the test needs.
        reached = !voice->getEnvelope(0).isActive() && voice->getEnvelope(1).isActive();
        if (!reached)
            render(8192);
    }
    ASSERT_TRUE(reached) << "layer 0 never ended first";

    rig.parameter(P::numVoices) = 1.0f;
    const Rendered out = render(blockSize);
    EXPECT_TRUE(out.allFinite());
    EXPECT_FALSE(voice->isVoiceActive());
    // Nothing may reach the output once the only layer still sounding is dropped.
    for (const float x : out.left)
        ASSERT_EQ(x, 0.0f);
}

// note and wheel are MIDI values, fluctuation is a parameter value, recordFactor scales the rig's
// record frequencies, and expected is the fundamental in Hz.
struct PitchCase
{
    int note;
    int wheel;
    float fluctuation;
    float recordFactor;
    double expected;
};

class WaveVoicePitchTest : public WaveVoiceTest, public ::testing::WithParamInterface<PitchCase>
{
protected:
    // GetParam() is read in the constructor so that the rig is built with this case's record
    // factor.
    WaveVoicePitchTest() : WaveVoiceTest(VoiceTestRig::sineRecords, GetParam().recordFactor) {}
};

TEST_P(WaveVoicePitchTest, NoteSoundsAtThePitchAskedFor)
{
    const PitchCase c = GetParam();
    rig.parameter(P::voiceFluctuation) = c.fluctuation;
    addVoice();
    juce::MidiBuffer midi;
    // The wheel goes through a one-sample render before the note, so the bend already applies when
    // the note starts.
    midi.addEvent(juce::MidiMessage::pitchWheel(1, c.wheel), 0);
    juce::AudioBuffer<float> buffer(2, 1);
    rig.render(buffer, midi, 0, 1);
    noteOn(c.note);

    // Half a second of sound. Measurement starts at 4800 samples (0.1 s) to skip the start, and
    // must land within 0.05 %.
    const Rendered out = render(24000);
    ASSERT_TRUE(out.allFinite());
    EXPECT_NEAR(out.fundamental(4800), c.expected, c.expected * 5e-4);
}

// At full fluctuation the pitch moves toward the record's own frequency by 1 - 0.5^0.3. With a
// record factor of 1.05 the expected pitch is 440 * (keep + (1 - keep) * 1.05).
const float keepAtFullFluctuation = std::pow(0.5f, 0.3f);

// Wheel 16383 bends up 8191/8192 of two semitones and wheel 0 bends down a full two, so these
// cases expect a two-semitone range.
INSTANTIATE_TEST_SUITE_P(
    Notes, WaveVoicePitchTest,
    ::testing::Values(PitchCase{69, 8192, 0.0f, 1.05f, 440.0},   // own record frequencies ignored
                      PitchCase{57, 8192, 0.0f, 1.0f, 220.0},    // bottom step
                      PitchCase{64, 8192, 0.5f, 1.0f, 329.6276}, // between the steps
                      PitchCase{69, 16383, 0.0f, 1.0f, 440.0 * std::pow(2.0, 2.0 * 8191.0 / 8192.0 / 12.0)},
                      PitchCase{69, 0, 0.0f, 1.0f, 440.0 * std::pow(2.0, -2.0 / 12.0)},
                      PitchCase{69, 8192, 1.0f, 1.05f,
                                440.0 * (keepAtFullFluctuation + (1.0 - keepAtFullFluctuation) * 1.05)}));

//==============================================================================
// Record, step and layer choice, read from records holding one constant each.

struct ChoiceCase
{
    int note;
    float vowel;
    float dynamics;
    float vowelAdsrWeight;
    float velocityVowelMod;
    int expectedRecord;
};

class WaveVoiceChoiceTest : public WaveVoiceTest, public ::testing::WithParamInterface<ChoiceCase>
{
protected:
    // Constant records make each record, step and layer output one known level, so the mean output
    // shows which ones were mixed.
    WaveVoiceChoiceTest() : WaveVoiceTest(VoiceTestRig::constantRecords) {}
};

TEST_P(WaveVoiceChoiceTest, VowelDynamicsAndPitchPickTheirRecords)
{
    const ChoiceCase c = GetParam();
    rig.parameter(P::vowel) = c.vowel;
    rig.parameter(P::dynamics) = c.dynamics;
    rig.parameter(P::vowelAdsrWeight) = c.vowelAdsrWeight;
    rig.parameter(P::velocityVowelMod) = c.velocityVowelMod;
    // Fluctuation is at full so that the records' own content drives the sound.
    rig.parameter(P::voiceFluctuation) = 1.0f;
    addVoice();
    noteOn(c.note);
    const Rendered out = render(8192);

    // Both ends of the first master player must sit on the expected record once the note has
    // settled.
    EXPECT_EQ(voice->getMasterPlayer(0).inRecord, c.expectedRecord);
    EXPECT_EQ(voice->getMasterPlayer(0).outRecord, c.expectedRecord);

    // Fractional step between the 440 Hz and 220 Hz steps, and layer position.
    const float f = noteFrequency(c.note);
    // Step 0 at 440 Hz and above, step 1 at 220 Hz and below, linear between. Note 63 (about
    // 311.13 Hz) gives 1 - 91.13 / 220, about 0.586.
    const float stepPos = f >= 440.0f ? 0.0f : f <= 220.0f ? 1.0f : 1.0f - (f - 220.0f) / 220.0f;
    // Three layers spread over dynamics, capped at 0.999 so that the low layer never reaches 2.
    // Dynamics 0.25 gives 0.5, half layer 0 and half layer 1; 0.999 gives 1.998, mostly layer 2.
    const float layerPos = 2.0f * std::min(c.dynamics, 0.999f);
    const int lowLayer = static_cast<int>(layerPos);
    const float layerFrac = layerPos - static_cast<float>(lowLayer);
    auto value = [&](int step, int layer)
    { return static_cast<double>(VoiceTestRig::constantFor(step, layer, c.expectedRecord)) / 32767.0; };
    auto stepMix = [&](int layer) { return value(0, layer) * (1.0 - stepPos) + value(1, layer) * stepPos; };
    const double expected =
        stepMix(lowLayer) * (1.0 - layerFrac) + stepMix(std::min(lowLayer + 1, 2)) * layerFrac;

    // The mean over the last 2048 samples must agree within 0.2 % on both channels.
    EXPECT_NEAR(out.mean(out.left, 6144), expected, expected * 2e-3);
    EXPECT_NEAR(out.mean(out.right, 6144), expected, expected * 2e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Positions, WaveVoiceChoiceTest,
    ::testing::Values(ChoiceCase{69, 0.55f, 0.0f, 0.0f, 0.0f, 5},   // step 0, layer 0
                      ChoiceCase{69, 0.0f, 0.0f, 0.0f, 0.0f, 1},    // record 0 is never a target
                      ChoiceCase{69, 1.0f, 0.0f, 0.0f, 0.0f, 9},    // the last record
                      ChoiceCase{57, 0.35f, 0.5f, 0.0f, 0.0f, 3},   // step 1, layer 1
                      ChoiceCase{69, 0.35f, 0.25f, 0.0f, 0.0f, 3},  // halfway between layers 0 and 1
                      ChoiceCase{69, 0.35f, 0.999f, 0.0f, 0.0f, 3}, // layers 1 and 2, never past 2
                      ChoiceCase{63, 0.75f, 0.6f, 0.0f, 0.0f, 7},   // between steps and layers
                      // The envelope's excess above 1 is lost before velocity pulls back.
                      ChoiceCase{69, 1.0f, 0.0f, 0.1f, -0.5f, 5}));

// Each case builds its own rig from the fixture's parameters and compares the sum of samples 3072
// to 4095 with the first case's. The mod-0 case must come first because it sets the reference.
TEST_F(WaveVoiceTest, GainModulationScalesByItsSource)
{
    struct Case
    {
        float mod;
        float velocity;
        float expected;
    };
    // A positive amount scales by velocity (0.25 gives 0.25); a negative amount scales by 1 -
    // velocity (0.25 gives 0.75).
    const Case cases[] = {
        {0.0f, 0.5f, 1.0f}, {1.0f, 0.5f, 0.5f}, {1.0f, 0.25f, 0.25f}, {-1.0f, 0.25f, 0.75f}};

    double reference = 0.0;
    for (const auto& c : cases)
    {
        VoiceTestRig local(VoiceTestRig::constantRecords);
        local.synth.setCurrentPlaybackSampleRate(sampleRate);
        local.parameters = rig.parameters;
        local.parameter(P::velocityGainMod) = c.mod;
        WaveVoice* v = local.addVoice();
        v->startNote(69, c.velocity, nullptr, 8192);
        juce::AudioBuffer<float> buffer(2, 4096);
        buffer.clear();
        local.shapes.beginBlock();
        v->renderNextBlock(buffer, 0, 4096);
        double sum = 0.0;
        for (int i = 3072; i < 4096; ++i)
            sum += buffer.getSample(0, i);
        if (c.mod == 0.0f)
            reference = sum;
        EXPECT_NEAR(sum / reference, c.expected, 2e-3) << c.mod << " " << c.velocity;
    }
}

// Body 0.5 runs first and sets the flat reference level. The others are expected at 10^((24 * body
// - 12) / 20): 0 gives -12 dB (about 0.251) and 1 gives +12 dB (about 3.98), within 3 %.
TEST_F(WaveVoiceTest, BodyFilterCutsOrBoostsTwelveDecibelsAtTheNote)
{
    double flat = 0.0;
    for (const float body : {0.5f, 0.0f, 1.0f})
    {
        VoiceTestRig local;
        local.synth.setCurrentPlaybackSampleRate(sampleRate);
        local.parameters = rig.parameters;
        local.parameter(P::body) = body;
        WaveVoice* v = local.addVoice();
        v->startNote(69, 1.0f, nullptr, 8192);
        juce::AudioBuffer<float> buffer(2, 9600);
        buffer.clear();
        local.shapes.beginBlock();
        v->renderNextBlock(buffer, 0, 9600);
        double sumSquares = 0.0;
        // The sum of squares over the second tenth of a second; its root is compared as a ratio,
        // so scaling by sample count cancels out.
        for (int i = 4800; i < 9600; ++i)
            sumSquares += static_cast<double>(buffer.getSample(0, i)) * buffer.getSample(0, i);
        const double level = std::sqrt(sumSquares);
        if (body == 0.5f)
            flat = level;
        const double expected = std::pow(10.0, (24.0 * body - 12.0) / 20.0);
        EXPECT_NEAR(level / flat, expected, expected * 0.03) << body;
    }
}

TEST_F(WaveVoiceTest, ExtremePitchStaysInsideTheStepMapAndFinite)
{
    // Every pitch source is pushed to its top, so the combined pitch can run far beyond the step
    // map: full bend at 24 semitones, a triple-weight pitch envelope and square LFOs.
    rig.parameter(P::pitchBendRange) = 24.0f;
    rig.parameter(P::pitchAdsrWeight) = 3.0f;
    rig.parameter(P::pitchAttack) = 1.0f;
    rig.parameter(P::pitchLfoRange) = 0.05f;
    rig.parameter(P::ctrl1ToPitchLfoRange) = 0.05f;
    rig.parameter(P::pitchLfoRate) = 10.0f;
    for (int curve = 0; curve < LfoShapeSet::numCurves; ++curve)
        rig.shapes.setCurve(LfoCurves::square, curve, curve == LfoShapeSet::numCurves - 1);
    addVoice();

    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::pitchWheel(1, 16383), 0);
    // Controller 1 at 127 adds ctrl1ToPitchLfoRange to the LFO range before note 127 starts.
    midi.addEvent(juce::MidiMessage::controllerEvent(1, 1, 127), 0);
    midi.addEvent(juce::MidiMessage::noteOn(1, 127, static_cast<juce::uint8>(127)), 0);
    juce::AudioBuffer<float> buffer(2, blockSize);
    buffer.clear();
    rig.render(buffer, midi, 0, blockSize);

    const Rendered out = render(4096);
    EXPECT_TRUE(out.allFinite());
    EXPECT_TRUE(voice->isVoiceActive());
}

TEST_F(WaveVoiceTest, VoiceAddedBeforeActivationRendersFiniteSound)
{
    VoiceTestRig unprepared;
    unprepared.parameters = rig.parameters;
    // The voice reports the synthesiser's rate of 0 but renders at an effective rate of 44100.
    WaveVoice* v = unprepared.addVoice(); // the synthesiser's rate is still 0
    EXPECT_EQ(v->getSampleRate(), 0.0);
    EXPECT_EQ(v->getEffectiveSampleRate(), 44100.0);

    v->startNote(60, 1.0f, nullptr, 8192);
    v->pitchWheelMoved(10000);
    juce::AudioBuffer<float> buffer(2, 2048);
    buffer.clear();
    unprepared.shapes.beginBlock();
    v->renderNextBlock(buffer, 0, 2048);

    float peak = 0.0f;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 2048; ++i)
        {
            ASSERT_TRUE(std::isfinite(buffer.getSample(c, i)));
            peak = std::max(peak, std::abs(buffer.getSample(c, i)));
        }
    EXPECT_GT(peak, 0.1f);
}

TEST_F(WaveVoiceTest, RendersABlockOfExactlyTheWorkBufferLength)
{
    rig.parameter(P::numVoices) = 2.0f;
    addVoice();
    noteOn(60);
    // One block of exactly maxBlockSamples. The peak of its last 100 samples shows the whole block
    // was filled.
    const Rendered out = render(WaveVoice::maxBlockSamples, WaveVoice::maxBlockSamples);
    EXPECT_TRUE(out.allFinite());
    EXPECT_GT(out.peak(out.left, WaveVoice::maxBlockSamples - 100), 0.1);
}

// Two layers render side by side; each must still sound as it would alone. Without randomness layer 0
// of a two-layer note is the one-layer note's only layer, and dubbing at full width puts it alone on
// the left (layer 1, with masters of other record lengths and so other fades, goes right). The LFOs
// sweep pitch steps, records and layers; short fades keep periods ending all the time.
TEST(WaveVoiceBlockTest, EachOfTwoLayersSoundsAsItWouldAlone)
{
    constexpr int samples = 8192;
    // Builds a fresh rig for each call, so the one-layer and two-layer renders share no state
    // beyond the reset random words.
    const auto renderLeft = [](int layers, int block)
    {
        VoiceTestRig rig;
        rig.synth.setCurrentPlaybackSampleRate(sampleRate);
        rig.parameter(P::voiceRandomness) = 0.0f;
        rig.parameter(P::voiceFluctuation) = 1.0f;
        rig.parameter(P::spatialType) = 2.0f;
        rig.parameter(P::spatialWidth) = 1.0f;
        rig.parameter(P::numVoices) = static_cast<float>(layers);
        rig.parameter(P::gainSustain) = 1.0f;
        rig.parameter(P::pitchLfoRange) = 0.5f;
        rig.parameter(P::vowelLfoRange) = 0.6f;
        rig.parameter(P::dynamicsLfoRange) = 0.6f;
        rig.parameter(P::gainLfoRange) = 0.3f;
        for (const int lfoRate : {P::pitchLfoRate, P::vowelLfoRate, P::dynamicsLfoRate, P::gainLfoRate})
            rig.parameter(lfoRate) = 7.0f;
        rig.setSineLfos();
        rig.addVoice();
        rig.synth.noteOn(1, 62, 0.8f);
        // The breath noise draws the same sequence in both renders.
        moduleRandomState().setWords({123456789u, 362436069u, 521288629u, 88675123u});

        std::vector<float> left;
        juce::AudioBuffer<float> buffer(2, block);
        const juce::MidiBuffer midi;
        for (int done = 0; done < samples; done += block)
        {
            buffer.clear();
            rig.render(buffer, midi, 0, block);
            // The loop always renders whole blocks, so with 7-sample blocks 8192 becomes 1171 * 7
            // = 8197 samples. Both renders get the same length, so the comparison still lines up.
            left.insert(left.end(), buffer.getReadPointer(0), buffer.getReadPointer(0) + block);
        }
        return left;
    };

    for (const int block : {1, 7, 128})
    {
        const std::vector<float> alone = renderLeft(1, block);
        const std::vector<float> paired = renderLeft(2, block);
        ASSERT_EQ(alone.size(), paired.size());
        float peak = 0.0f;
        for (size_t i = 0; i < alone.size(); ++i)
        {
            // Exact equality: layer 1 must add nothing to the left channel, and layer 0 must not
            // change because a second layer runs beside it.
            ASSERT_EQ(paired[i], alone[i]) << "block " << block << ", sample " << i;
            peak = std::max(peak, std::abs(alone[i]));
        }
        EXPECT_GT(peak, 0.01f) << "block " << block;
    }
}

// A held note sounds the same however the host splits it into blocks: one-sample blocks step every
// input each sample, longer blocks work out a holding note's inputs once. Vibrato, vowel and dynamics
// LFOs and two layers keep every per-sample path busy; the release is rendered too.
TEST(WaveVoiceBlockTest, BlockSizeDoesNotChangeASingleSample)
{
    // 12288 = 24 * 512, so each block size below reaches the release exactly at a block boundary.
    constexpr int heldSamples = 12288; // a multiple of every block size below
    constexpr int releaseSamples = 4096;
    const auto renderWithBlocks = [](int block, bool& heldAtRelease)
    {
        VoiceTestRig rig;
        rig.synth.setCurrentPlaybackSampleRate(sampleRate);
        // Randomness (from a generator put back to one state) sets the two layers apart.
        rig.parameter(P::voiceRandomness) = 0.5f;
        rig.parameter(P::spatialWidth) = 1.0f;
        rig.setQuickHeldEnvelope();
        rig.parameter(P::numVoices) = 2.0f;
        rig.parameter(P::pitchLfoRange) = 0.02f;
        rig.parameter(P::vowelLfoRange) = 0.3f;
        rig.parameter(P::dynamicsLfoRange) = 0.3f;
        rig.parameter(P::gainLfoRange) = 0.2f;
        rig.setSineLfos();
        WaveVoice* voice = rig.addVoice();
        moduleRandomState().setWords({123456789u, 362436069u, 521288629u, 88675123u});
        rig.synth.noteOn(1, 64, 0.8f);

        Rendered out;
        juce::AudioBuffer<float> buffer(2, block);
        const juce::MidiBuffer midi;
        for (int done = 0; done < heldSamples + releaseSamples; done += block)
        {
            if (done == heldSamples)
            {
                // Both layers must be holding at their sustain when the key is lifted; this is
                // asserted only for the one-sample reference.
                heldAtRelease = voice->getEnvelope(0).isHolding() && voice->getEnvelope(1).isHolding();
                rig.synth.noteOff(1, 64, 0.0f, true);
            }
            buffer.clear();
            rig.render(buffer, midi, 0, block);
            out.left.insert(out.left.end(), buffer.getReadPointer(0), buffer.getReadPointer(0) + block);
            out.right.insert(out.right.end(), buffer.getReadPointer(1), buffer.getReadPointer(1) + block);
        }
        return out;
    };

    bool held = false;
    // One-sample blocks form the reference, since they step every input each sample.
    const Rendered reference = renderWithBlocks(1, held);
    ASSERT_TRUE(held) << "the note should reach its sustain before the release";
    ASSERT_GT(reference.peak(reference.left, heldSamples / 2), 0.01);
    for (const int block : {2, 8, 128, 512})
    {
        const Rendered out = renderWithBlocks(block, held);
        ASSERT_EQ(out.left.size(), reference.left.size());
        for (size_t i = 0; i < reference.left.size(); ++i)
        {
            // memcmp compares the raw bits, so even a difference in the sign of a zero counts as a
            // mismatch.
            ASSERT_EQ(std::memcmp(&out.left[i], &reference.left[i], sizeof(float)), 0)
                << "block " << block << ", sample " << i;
            ASSERT_EQ(std::memcmp(&out.right[i], &reference.right[i], sizeof(float)), 0)
                << "block " << block << ", sample " << i;
        }
    }
}

// The voice keeps what follows from the parameters between blocks; a changed parameter must still reach
// the next block, whether the synthesiser counts parameter changes (as the processor's does) or not.
TEST(WaveVoiceParameterChanges, TakeEffectAtTheNextBlockWithOrWithoutASerial)
{
    // 4096 is a multiple of both block sizes used, so the change always falls on a block start.
    constexpr int changeAt = 4096;
    constexpr int length = 6144;
    const auto render = [](bool counting, int block, bool change)
    {
        VoiceTestRig rig;
        rig.synth.setCurrentPlaybackSampleRate(sampleRate);
        if (counting)
            rig.synth.setParameterSerial(1);
        rig.parameter(P::velocityGainMod) = 0.0f;
        rig.parameter(P::pitchLfoRange) = 0.02f;
        rig.addVoice();
        moduleRandomState().setWords({123456789u, 362436069u, 521288629u, 88675123u});
        rig.synth.noteOn(1, 64, 0.8f);

        Rendered out;
        juce::AudioBuffer<float> buffer(2, block);
        const juce::MidiBuffer midi;
        for (int done = 0; done < length; done += block)
        {
            if (done == changeAt && change)
            {
                rig.parameter(P::velocityGainMod) = 0.5f;
                // Doubling the LFO rate changes the sound at once, so a change that arrives late
                // shows up at the very first changed sample.
                rig.parameter(P::pitchLfoRate) *= 2.0f;
                if (counting)
                    rig.synth.setParameterSerial(2);
            }
            buffer.clear();
            rig.render(buffer, midi, 0, block);
            out.left.insert(out.left.end(), buffer.getReadPointer(0), buffer.getReadPointer(0) + block);
        }
        return out;
    };

    for (const bool counting : {false, true})
    {
        for (const int block : {1, 16})
        {
            SCOPED_TRACE(testing::Message()
                         << "serial " << (counting ? "counting" : "0") << ", block " << block);
            const Rendered steady = render(counting, block, false);
            const Rendered changed = render(counting, block, true);
            ASSERT_GT(steady.peak(steady.left, changeAt), 0.01);
            // Before the change, both renders must agree bit for bit.
            EXPECT_EQ(std::memcmp(steady.left.data(), changed.left.data(), sizeof(float) * changeAt), 0);
            // The first sample of the block after the change must already differ.
            EXPECT_NE(steady.left[changeAt], changed.left[changeAt]) << "the change missed its first sample";
        }
    }
}

// At one-sample blocks the synthesiser renders its voices in two passes, designing the body filters of
// four voices per call; the sum must be the one each voice gives rendered whole, in turn.
TEST(WaveVoiceOneSampleBlocks, SoundAsTheVoicesRenderedOneAfterAnother)
{
    // Six voices on notes 57 to 67 in whole tones.
    constexpr int voices = 6; // one group of four designs and a part group
    constexpr int length = 2048;
    const auto render = [](bool throughSynth)
    {
        VoiceTestRig rig;
        rig.synth.setCurrentPlaybackSampleRate(sampleRate);
        rig.parameter(P::voiceRandomness) = 0.5f;
        rig.parameter(P::pitchLfoRange) = 0.05f;
        rig.parameter(P::body) = 0.8f;
        for (int v = 0; v < voices; ++v)
            rig.addVoice();
        moduleRandomState().setWords({123456789u, 362436069u, 521288629u, 88675123u});
        for (int v = 0; v < voices; ++v)
            rig.synth.noteOn(1, 57 + 2 * v, 0.8f);

        Rendered out;
        juce::AudioBuffer<float> buffer(2, 1);
        const juce::MidiBuffer midi;
        for (int done = 0; done < length; ++done)
        {
            buffer.clear();
            if (throughSynth)
            {
                rig.render(buffer, midi, 0, 1);
            }
            else
            {
                // The reference path renders each voice's single sample in turn into the same
                // buffer, adding one after another.
                rig.shapes.beginBlock();
                for (int v = 0; v < rig.synth.getNumVoices(); ++v)
                    rig.synth.getVoice(v)->renderNextBlock(buffer, 0, 1);
            }
            out.left.push_back(buffer.getSample(0, 0));
            out.right.push_back(buffer.getSample(1, 0));
        }
        return out;
    };

    const Rendered inTurn = render(false);
    const Rendered twoPasses = render(true);
    ASSERT_GT(inTurn.peak(inTurn.left, length / 2), 0.01);
    for (size_t i = 0; i < inTurn.left.size(); ++i)
    {
        // Both paths must give identical bits on both channels for every sample.
        ASSERT_EQ(std::memcmp(&twoPasses.left[i], &inTurn.left[i], sizeof(float)), 0) << "sample " << i;
        ASSERT_EQ(std::memcmp(&twoPasses.right[i], &inTurn.right[i], sizeof(float)), 0) << "sample " << i;
    }
}

TEST_F(WaveVoiceTest, VoicesPlayOnlyTheirOwnSound)
{
    addVoice();
    WaveSound sound;
    // A sound that accepts every note and channel, so a refusal can only come from its type.
    struct OtherSound : juce::SynthesiserSound
    {
        bool appliesToNote(int) override { return true; }
        bool appliesToChannel(int) override { return true; }
    } other;
    EXPECT_TRUE(voice->canPlaySound(&sound));
    EXPECT_FALSE(voice->canPlaySound(&other));
}

TEST_F(WaveVoiceTest, BindingRefusesSetsThePlayersCannotRead)
{
    // Built directly rather than through addVoice, so it is not bound to the rig's data. The
    // unique_ptr owns it and the raw pointer is used in the lambda.
    auto* v = new WaveVoice(rig.synth);
    std::unique_ptr<WaveVoice> owner(v);
    // Binds the rig's own tables and shapes, varying only the declared step and layer counts.
    auto bind = [&](int steps, int layers)
    {
        return v->setWaveletData(&rig.stepMapPointer, rig.recordTables.data(), rig.recordCounts.data(),
                                 rig.stepFrequencies.data(), rig.parameters.data(), steps, layers,
                                 rig.shapes);
    };
    // No steps, or a single layer, is refused outright.
    EXPECT_FALSE(bind(0, 3));
    EXPECT_FALSE(bind(2, 1));
    EXPECT_FALSE(bind(3, 3)) << "step 2 has no records";
    // With its first record count cut to 1, the otherwise valid two-step, three-layer set is
    // refused; restoring recordsPerFile makes the same binding succeed.
    rig.recordCounts[0] = 1;
    EXPECT_FALSE(bind(2, 3));
    rig.recordCounts[0] = VoiceTestRig::recordsPerFile;
    EXPECT_TRUE(bind(2, 3));
}
} // namespace
