/*
 * Tests WaveSynth's MIDI handling through StubVoice, which logs each start, stop and glide the
 * synthesiser asks of it. The tests cover folding of every channel to channel 1, legato gliding
 * over a held-note stack and its capacity, stealing without legato, the controller sources (a CC,
 * key position, channel pressure) with learning, a legato switch from another thread, and the
 * all-notes-off controllers. The fixture's build adds the voices before the sound, then sets the
 * rate and mode. send renders one 32-sample block holding a single message at sample 0, so each
 * message is fully handled before the next assertion.
 */
#include "dsp/voice/LegatoVoice.h"
#include "dsp/voice/WaveSound.h"
#include "dsp/voice/WaveSynth.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
// Records what the synthesiser asks of it; a released note keeps its voice
// busy until finish() (the end of its tail).
class StubVoice : public LegatoVoice
{
public:
    enum class Kind
    {
        start,
        stop,
        glide
    };

    struct Event
    {
        Kind kind;
        int note;
        float velocity;
        // Set only by stop events; false for starts and glides.
        bool tailOff;
    };

    bool canPlaySound(juce::SynthesiserSound*) override { return true; }

    // Resets the release flag and the legato note so a reused voice starts clean, and keeps the
    // wheel position the synthesiser passed in.
    void startNote(int note, float velocity, juce::SynthesiserSound*, int wheel) override
    {
        events.push_back({Kind::start, note, velocity, false});
        released = false;
        legatoNote = note;
        wheelAtStart = wheel;
    }

    void stopNote(float velocity, bool allowTailOff) override
    {
        // The note is read before clearCurrentNote, which would otherwise reset it.
        events.push_back({Kind::stop, getCurrentlyPlayingNote(), velocity, allowTailOff});
        released = true;
        // A hard stop frees the voice at once; with tail-off it stays active until finish() or,
        // when endTailsWhenRendered is set, its next render.
        if (!allowTailOff)
            clearCurrentNote();
    }

    void pitchWheelMoved(int value) override { lastWheel = value; }
    void controllerMoved(int, int) override {}
    // Optionally ends a released note at its next render, under the
    // synthesiser's lock as a real voice does.
    void renderNextBlock(juce::AudioBuffer<float>&, int, int) override
    {
        if (endTailsWhenRendered && released)
            clearCurrentNote();
    }

    // A glide logs the new note without restarting the voice and updates what getLegatoNote
    // reports.
    void changeLegatoNote(int note, float velocity) noexcept override
    {
        events.push_back({Kind::glide, note, velocity, false});
        legatoNote = note;
    }
    // The synthesiser reads this to tell a voice still held from one in its tail, which legato
    // must not glide.
    bool isReleased() const noexcept override { return released; }
    int getLegatoNote() const noexcept override { return legatoNote; }

    // Ends a running tail, making the voice free for the next note.
    void finish() { clearCurrentNote(); }

    std::vector<Event> events;
    bool endTailsWhenRendered = false;
    int wheelAtStart = -1;
    int lastWheel = -1;

private:
    bool released = false;
    int legatoNote = -1;
};

class WaveSynthTest : public ::testing::Test
{
protected:
    void build(int voiceCount, bool legato)
    {
        for (int i = 0; i < voiceCount; ++i)
            stubs.push_back(static_cast<StubVoice*>(synth.addVoice(new StubVoice())));
        synth.addSound(new WaveSound());
        synth.setCurrentPlaybackSampleRate(48000.0);
        synth.setLegatoEnabled(legato);
    }

    void send(const juce::MidiMessage& message)
    {
        juce::MidiBuffer midi;
        midi.addEvent(message, 0);
        // Audio content is irrelevant here; the block only drives the MIDI handling.
        juce::AudioBuffer<float> audio(2, 32);
        audio.clear();
        synth.renderNextBlock(audio, midi, 0, audio.getNumSamples());
    }

    void noteOn(int channel, int note, int velocity)
    {
        send(juce::MidiMessage::noteOn(channel, note, static_cast<juce::uint8>(velocity)));
    }
    void noteOff(int channel, int note, int velocity)
    {
        send(juce::MidiMessage::noteOff(channel, note, static_cast<juce::uint8>(velocity)));
    }
    void controller(int channel, int number, int value)
    {
        send(juce::MidiMessage::controllerEvent(channel, number, value));
    }

    // Counts releasing voices too, since a tail keeps a voice active.
    int activeVoices() const
    {
        int count = 0;
        for (auto* stub : stubs)
            count += stub->isVoiceActive() ? 1 : 0;
        return count;
    }

    WaveSynth synth;
    std::vector<StubVoice*> stubs;
};

TEST_F(WaveSynthTest, ChannelMessagesOfAnyChannelActAsChannelOne)
{
    build(2, false);
    // Controller 0 is set to follow CC 11, so the CC 11 sent on channel 14 below must reach it:
    // 127 maps to 1.0.
    synth.setControllerSource(0, 11);

    noteOn(5, 60, 100);
    ASSERT_TRUE(stubs[0]->isVoiceActive());
    EXPECT_TRUE(stubs[0]->isPlayingChannel(1));

    send(juce::MidiMessage::pitchWheel(9, 12000));
    EXPECT_EQ(stubs[0]->lastWheel, 12000);

    controller(14, 11, 127);
    EXPECT_FLOAT_EQ(synth.getControllerValue(0), 1.0f);

    // The fold also reaches the wheel position handed to later notes.
    noteOn(3, 62, 100);
    // Voice 0 still holds note 60, so the second note lands on voice 1 and receives the wheel
    // value last sent on channel 9.
    EXPECT_EQ(stubs[1]->wheelAtStart, 12000);

    // A note-off on another channel still finds the note.
    noteOff(12, 60, 64);
    ASSERT_EQ(stubs[0]->events.back().kind, StubVoice::Kind::stop);
    EXPECT_TRUE(stubs[0]->events.back().tailOff);
}

// Trace: C4 starts voice 0, E4 glides it up with 100/127, releasing E4 glides back to C4 keeping
// that velocity, and releasing C4 stops with tail-off at 90/127.
TEST_F(WaveSynthTest, LegatoGlidesBetweenHeldKeysAndReleasesWithTheLastKey)
{
    build(4, true);
    noteOn(1, 60, 64);  // C4
    noteOn(1, 64, 100); // E4 while C4 is held
    noteOff(1, 64, 10);
    noteOff(1, 60, 90);

    const float e4Velocity = 100.0f / 127.0f;
    const auto& events = stubs[0]->events;
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].kind, StubVoice::Kind::start);
    EXPECT_EQ(events[0].note, 60);
    EXPECT_EQ(events[1].kind, StubVoice::Kind::glide);
    EXPECT_EQ(events[1].note, 64);
    EXPECT_FLOAT_EQ(events[1].velocity, e4Velocity);
    // Back to C4 with the velocity of the E4 glide.
    EXPECT_EQ(events[2].kind, StubVoice::Kind::glide);
    EXPECT_EQ(events[2].note, 60);
    EXPECT_FLOAT_EQ(events[2].velocity, e4Velocity);
    // Released with the last note-off's own velocity, with tail-off.
    EXPECT_EQ(events[3].kind, StubVoice::Kind::stop);
    EXPECT_FLOAT_EQ(events[3].velocity, 90.0f / 127.0f);
    EXPECT_TRUE(events[3].tailOff);

    // Legato keeps everything on one voice; the others never hear an event.
    for (size_t i = 1; i < stubs.size(); ++i)
        EXPECT_TRUE(stubs[i]->events.empty());
    EXPECT_EQ(synth.getHeldNoteCount(), 0);
    EXPECT_EQ(synth.getHeldNoteStackSize(), 0);
}

TEST_F(WaveSynthTest, LegatoReleaseOfOlderKeyGlidesToNewestHeldKey)
{
    build(2, true);
    noteOn(1, 60, 64);
    noteOn(1, 64, 100);
    // Releasing the older key while the newer one is held still logs a glide to the newest held
    // key, leaving one entry in the stack.
    noteOff(1, 60, 0);

    const auto& events = stubs[0]->events;
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[2].kind, StubVoice::Kind::glide);
    EXPECT_EQ(events[2].note, 64);
    EXPECT_EQ(synth.getHeldNoteCount(), 1);
    EXPECT_EQ(synth.getHeldNoteStackSize(), 1);
}

TEST_F(WaveSynthTest, LegatoSameKeyTwiceThenOnceReleasedStopsEverything)
{
    build(2, true);
    noteOn(1, 60, 64);
    // Pressing the same key twice is undone by a single release: the test expects a stop and an
    // empty count and stack.
    noteOn(1, 60, 64);
    noteOff(1, 60, 64);

    ASSERT_EQ(stubs[0]->events.back().kind, StubVoice::Kind::stop);
    EXPECT_FLOAT_EQ(stubs[0]->events.back().velocity, 1.0f);
    EXPECT_EQ(synth.getHeldNoteCount(), 0);
    EXPECT_EQ(synth.getHeldNoteStackSize(), 0);
}

TEST_F(WaveSynthTest, LegatoNeverGlidesAReleasingVoiceAndNeverSteals)
{
    build(1, true);
    noteOn(1, 60, 64);
    // With tail-off the only voice stays busy, so a new key is counted as held but starts nothing.
    noteOff(1, 60, 64); // tail still running
    ASSERT_TRUE(stubs[0]->isVoiceActive());

    noteOn(1, 62, 64);
    EXPECT_EQ(stubs[0]->events.size(), 2u) << "the only voice is releasing: nothing starts";
    EXPECT_EQ(synth.getHeldNoteCount(), 1);

    // Once the tail ends, the freed voice takes the next key with an ordinary start.
    stubs[0]->finish();
    noteOn(1, 65, 64);
    ASSERT_EQ(stubs[0]->events.back().kind, StubVoice::Kind::start);
    EXPECT_EQ(stubs[0]->events.back().note, 65);
}

TEST_F(WaveSynthTest, NoteOffOfUnheldKeyStopsEveryVoice)
{
    build(2, true);
    noteOn(1, 60, 64);
    noteOn(1, 64, 64);
    // Key 70 was never pressed; the release still stops the sounding voice and clears the held
    // count.
    noteOff(1, 70, 64);

    EXPECT_EQ(stubs[0]->events.back().kind, StubVoice::Kind::stop);
    EXPECT_EQ(synth.getHeldNoteCount(), 0);
}

TEST_F(WaveSynthTest, HeldNoteStackDropsOldestWhenFull)
{
    build(1, true);
    // More presses than the stack holds: the stack stays at its capacity while the held count
    // keeps counting every press.
    const int presses = WaveSynth::heldNoteCapacity + 10;
    for (int i = 0; i < presses; ++i)
        noteOn(1, i % 128, 64);

    EXPECT_EQ(synth.getHeldNoteStackSize(), WaveSynth::heldNoteCapacity);
    EXPECT_EQ(synth.getHeldNoteCount(), presses);

    // The newest keys stay: releasing the newest glides to the one below it.
    noteOff(1, (presses - 1) % 128, 64);
    ASSERT_EQ(stubs[0]->events.back().kind, StubVoice::Kind::glide);
    EXPECT_EQ(stubs[0]->events.back().note, (presses - 2) % 128);
}

TEST_F(WaveSynthTest, WithoutLegatoTheTwentyFifthNoteStealsAVoice)
{
    // Twenty-four voices and 25 notes (40 to 64): every voice stays busy and the last note, 64,
    // must be sounding on one of them.
    build(24, false);
    for (int i = 0; i < 25; ++i)
        noteOn(1, 40 + i, 100);

    EXPECT_EQ(activeVoices(), 24);
    bool newestSounds = false;
    for (auto* stub : stubs)
        newestSounds = newestSounds || stub->getCurrentlyPlayingNote() == 64;
    EXPECT_TRUE(newestSounds);
}

TEST_F(WaveSynthTest, SwitchingLegatoStopsNotesTheOldWayAndResetsTheStack)
{
    build(2, true);
    noteOn(1, 60, 64);
    noteOn(1, 64, 64);
    ASSERT_EQ(synth.getHeldNoteCount(), 2);

    // Switching the mode stops held notes with tail-off and empties both the count and the stack.
    synth.setLegatoEnabled(false);
    EXPECT_FALSE(synth.isLegatoEnabled());
    EXPECT_EQ(synth.getHeldNoteCount(), 0);
    EXPECT_EQ(synth.getHeldNoteStackSize(), 0);
    ASSERT_EQ(stubs[0]->events.back().kind, StubVoice::Kind::stop);
    EXPECT_TRUE(stubs[0]->events.back().tailOff);

    const size_t eventsBefore = stubs[0]->events.size();
    synth.setLegatoEnabled(false);
    EXPECT_EQ(stubs[0]->events.size(), eventsBefore) << "an unchanged mode does nothing";
}

TEST_F(WaveSynthTest, KeyPositionFeedsControllersWithThatSource)
{
    build(1, false);
    struct Case
    {
        int note;
        float expected;
    };
    // Expected values follow (note clamped to 32..84 minus 32) / 52.001; for example note 58 gives
    // 26 / 52.001, and notes 20 and 100 clamp to the ends.
    const Case cases[] = {
        {20, 0.0f}, {32, 0.0f}, {58, 26.0f / 52.001f}, {84, 52.0f / 52.001f}, {100, 52.0f / 52.001f}};
    for (const auto& c : cases)
    {
        noteOn(1, c.note, 100);
        EXPECT_FLOAT_EQ(synth.getControllerValue(1), c.expected) << "note " << c.note;
        noteOff(1, c.note, 0);
    }
    // No CC 1 was sent, so controller 0 stays at zero.
    EXPECT_FLOAT_EQ(synth.getControllerValue(0), 0.0f) << "controller 1 follows CC 1, not keys";
}

TEST_F(WaveSynthTest, ChannelPressureReachesOnlyControllersWithThatSource)
{
    build(1, false);
    // By default neither controller listens to channel pressure; after selecting that source,
    // pressure 64 on channel 4 gives 64/127.
    send(juce::MidiMessage::channelPressureChange(4, 64));
    EXPECT_FLOAT_EQ(synth.getControllerValue(0), 0.0f);
    EXPECT_FLOAT_EQ(synth.getControllerValue(1), 0.0f);

    synth.setControllerSource(0, WaveSynth::channelPressureSource);
    send(juce::MidiMessage::channelPressureChange(4, 64));
    EXPECT_FLOAT_EQ(synth.getControllerValue(0), 64.0f / 127.0f);
    EXPECT_FLOAT_EQ(synth.getControllerValue(1), 0.0f);
}

TEST_F(WaveSynthTest, ArmedLearnTakesTheNextControllerForBothControllers)
{
    build(1, false);
    // With both controllers armed, the next CC (7, value 127) becomes the source of both, sets
    // them to 1.0, marks them learned and disarms them.
    synth.setLearnSwitch(0, true);
    synth.setLearnSwitch(1, true);
    EXPECT_TRUE(synth.isLearnArmed(0));

    controller(3, 7, 127);
    for (int k = 0; k < 2; ++k)
    {
        EXPECT_EQ(synth.getControllerSource(k), 7);
        EXPECT_FLOAT_EQ(synth.getControllerValue(k), 1.0f);
        EXPECT_TRUE(synth.isLearned(k));
        EXPECT_FALSE(synth.isLearnArmed(k));
    }

    // The mark stays until the learn switch is used again.
    controller(1, 8, 0);
    EXPECT_TRUE(synth.isLearned(0));
    EXPECT_EQ(synth.getControllerSource(0), 7);
    synth.setLearnSwitch(0, false);
    EXPECT_FALSE(synth.isLearned(0));
    EXPECT_FALSE(synth.isLearnArmed(0));

    // The learn count, which the host's notice follows, moves only when a learn changes the source.
    const auto learns = synth.getLearnCount();
    synth.setLearnSwitch(0, true);
    // Relearning the current source, CC 7, keeps the count; learning CC 9 changes the source and
    // raises it by one.
    controller(1, 7, 5);
    EXPECT_TRUE(synth.isLearned(0));
    EXPECT_EQ(synth.getLearnCount(), learns);
    synth.setLearnSwitch(0, true);
    controller(1, 9, 5);
    EXPECT_EQ(synth.getControllerSource(0), 9);
    EXPECT_EQ(synth.getLearnCount(), learns + 1);
}

TEST_F(WaveSynthTest, LearnSwitchedOffBeforeAnyControllerLearnsNothing)
{
    build(1, false);
    // Arming and disarming before any CC arrives leaves the default source in place and nothing
    // marked learned.
    synth.setLearnSwitch(0, true);
    synth.setLearnSwitch(0, false);
    controller(1, 20, 100);
    EXPECT_EQ(synth.getControllerSource(0), WaveSynth::defaultCtrl1Source);
    EXPECT_FALSE(synth.isLearned(0));
}

// The message thread switches legato and learning while the audio thread
// plays: the mode change and the stack reset happen under the synthesiser's
// lock, so the stack and the count always agree afterwards.
TEST_F(WaveSynthTest, LegatoSwitchesFromAnotherThreadWhileNotesPlay)
{
    build(4, true);
    for (auto* stub : stubs)
        stub->endTailsWhenRendered = true;
    std::atomic<bool> done{false};
    std::thread messageThread(
        [&]
        {
            for (int i = 0; i < 200; ++i)
            {
                synth.setLegatoEnabled(i % 2 == 0);
                synth.setLearnSwitch(i % 2, i % 3 == 0);
                synth.setControllerSource(1, i % 4 == 0 ? WaveSynth::keyPositionSource : 2);
                std::this_thread::yield();
            }
            done = true;
        });

    juce::AudioBuffer<float> audio(2, 32);
    int note = 0;
    while (!done.load())
    {
        juce::MidiBuffer midi;
        // Channels cycle through 1 to 16, all folded to channel 1; each block also sends a CC on 2
        // to 4 at sample 4 and releases a different note at sample 8.
        midi.addEvent(juce::MidiMessage::noteOn(1 + note % 16, 40 + note % 20, static_cast<juce::uint8>(90)),
                      0);
        midi.addEvent(juce::MidiMessage::controllerEvent(1, 2 + note % 3, note % 128), 4);
        midi.addEvent(juce::MidiMessage::noteOff(1, 40 + (note + 7) % 20), 8);
        synth.renderNextBlock(audio, midi, 0, audio.getNumSamples());
        ++note;
    }
    messageThread.join();

    // A final off/on switch resets the stack, which must then agree with the count at zero
    // whatever the threads interleaved.
    synth.setLegatoEnabled(false);
    synth.setLegatoEnabled(true);
    EXPECT_EQ(synth.getHeldNoteCount(), 0);
    EXPECT_EQ(synth.getHeldNoteStackSize(), 0);
    // The CC values sent are at most 127, so the controller value cannot pass 1.0.
    EXPECT_LE(synth.getControllerValue(0), 1.0f);
}

// Run with CC 120 (all sound off) and CC 123 (all notes off).
class WaveSynthAllOffTest : public WaveSynthTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(WaveSynthAllOffTest, AllSoundOffAndAllNotesOffStopNotesAndAreNeverLearned)
{
    build(1, true);
    synth.setLearnSwitch(0, true);

    noteOn(1, 60, 100);
    // The armed learn ignores this controller: it stays armed and keeps the default source, while
    // the held note stops with tail-off and the held count drops to zero.
    controller(2, GetParam(), 0);

    EXPECT_TRUE(synth.isLearnArmed(0));
    EXPECT_EQ(synth.getControllerSource(0), WaveSynth::defaultCtrl1Source);
    ASSERT_EQ(stubs[0]->events.back().kind, StubVoice::Kind::stop);
    EXPECT_TRUE(stubs[0]->events.back().tailOff);
    EXPECT_EQ(synth.getHeldNoteCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(AllSoundOffAndAllNotesOff, WaveSynthAllOffTest, ::testing::Values(120, 123));
} // namespace
