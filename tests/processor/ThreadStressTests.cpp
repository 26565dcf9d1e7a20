#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "processor/ReverbTones.h"
#include "tests/processor/ProcessorTestSupport.h"

// The threads here meet by waiting for each other, never by hoping the scheduler brings them
// together inside a time window: they pass on one core as on many, and fail only when what they
// check goes wrong or when the thread waited for never comes within a generous patience.
namespace
{
using Clock = std::chrono::steady_clock;

// How long a thread may take to reach the point another waits for, even on a loaded machine under
// a sanitizer. Reached only when that thread is stuck.
constexpr auto patience = std::chrono::seconds(30);

// Waits, giving way to the other threads, until `reached` holds; false if it has not within the
// patience.
bool await(const std::function<bool()>& reached)
{
    const auto giveUp = Clock::now() + patience;
    while (!reached())
    {
        if (Clock::now() >= giveUp)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// A host's audio thread, rendering block after block with `renderBlock(n)` until stopped. It is
// stopped and joined when it goes, so a failed assertion never leaves it running.
class AudioThread
{
public:
    explicit AudioThread(std::function<void(long)> renderBlock)
        : thread(
              [this, renderBlock = std::move(renderBlock)]
              {
                  for (long n = 0; !stopping.load(); ++n)
                      renderBlock(n);
              })
    {
    }
    ~AudioThread() { stop(); }

    void stop()
    {
        stopping = true;
        if (thread.joinable())
            thread.join();
    }

private:
    std::atomic<bool> stopping{false};
    std::thread thread;
};

// One block as a host renders it: inside the callback lock, and not at all while processing is
// suspended. `whileLocked` runs after the block, still inside the lock. False when skipped.
bool renderAsHost(FennorAudioProcessor& p, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi,
                  const std::function<void()>& whileLocked = {})
{
    const juce::ScopedLock callbackLock(p.getCallbackLock());
    if (p.isSuspended())
        return false;
    p.processBlock(buffer, midi);
    if (whileLocked)
        whileLocked();
    return true;
}
} // namespace

// The audio thread renders notes, controllers and bends as a host would (inside the callback lock,
// skipping blocks while suspended) while the message thread changes everything it may change, one
// change per rendered block. Run under ThreadSanitizer it shows any hand-over that is not one.
TEST(ProcessorThreads, MessageThreadChangesWhileTheAudioThreadRendersAreHandedOverSafely)
{
    ProcessorRig rig({}, 48000.0, 256);
    auto& p = *rig.processor;
    std::atomic<long> blocksRendered{0};

    juce::AudioBuffer<float> buffer(2, 256); // the audio thread's
    juce::MidiBuffer midi;
    AudioThread audio(
        [&](long block)
        {
            midi.clear();
            const int key = 40 + (int)((block * 7) % 40);
            midi.addEvent(juce::MidiMessage::noteOn(1, key, (juce::uint8)100), 0);
            midi.addEvent(juce::MidiMessage::controllerEvent(1, 1 + (int)(block % 4), (int)(block % 128)),
                          64);
            midi.addEvent(juce::MidiMessage::pitchWheel(1, (int)((block * 300) % 16384)), 128);
            midi.addEvent(juce::MidiMessage::noteOff(1, 40 + (int)(((block + 35) * 7) % 40)), 200);
            if (renderAsHost(p, buffer, midi))
                ++blocksRendered;
            else
                std::this_thread::yield();
        });

    // Each change waits for a block rendered after the one before it, so changes and blocks
    // alternate however the threads are scheduled.
    constexpr int rounds = 1000;
    float peak = 0.0f;
    int round = 0;
    for (; round < rounds; ++round)
    {
        p.setLegatoEnabled(round % 2 == 0);
        p.setLearnSwitch(round % 2, round % 3 != 0);
        p.setReverbTone(round % ReverbTones::numTones);
        p.setRoom(round % FennorAudioProcessor::numRooms);
        p.setLfoShape(round % FennorAudioProcessor::numLfoShapes, round % FennorAudioProcessor::numLfoShapes,
                      true);
        peak = juce::jmax(peak, p.takeOutputPeak(round % 2));
        if (round % 10 == 5)
            p.loadWaveletSet((round / 10) % 3);
        const long seen = blocksRendered.load();
        if (!await([&] { return blocksRendered.load() > seen; }))
            break;
    }
    p.loadWaveletSet(0);
    const long renderedBeforeEnd = blocksRendered.load();
    const bool renderedAfterEnd = await([&] { return blocksRendered.load() >= renderedBeforeEnd + 2; });
    peak = juce::jmax(peak, p.takeOutputPeak(0));
    audio.stop();

    EXPECT_EQ(round, rounds) << "the audio thread rendered no block within the patience";
    EXPECT_TRUE(renderedAfterEnd);
    EXPECT_GT(peak, 0.0f);
    EXPECT_TRUE(std::isfinite(peak));
    EXPECT_EQ(p.getWaveletSetIndex(), 0);
}

// The learn switch and the audio thread meet in one atomic step per controller, while controller
// messages arrive in bursts: whoever sees a controller learned (polling as the editor's timer does)
// also sees the source it learned, never the one before; and a switch turned off is never undone by
// a learn already under way, so nothing shows as learned once it is off.
TEST(ProcessorThreads, LearnShowsItsNewSourceAndNeverOutlivesItsSwitch)
{
    constexpr int block = 64;
    ProcessorRig rig({}, 48000.0, block);
    auto& p = *rig.processor;
    constexpr int firstTaught = 20, taughtCount = 8;
    constexpr int oldSource = WaveSynth::keyPositionSource;
    std::atomic<long> blocks{0};

    juce::AudioBuffer<float> buffer(2, block); // the audio thread's
    juce::MidiBuffer midi;
    AudioThread audio(
        [&](long n)
        {
            midi.clear();
            // One burst at one place: the synthesiser handles them back to back.
            for (int i = 0; i < 256; ++i)
                midi.addEvent(juce::MidiMessage::controllerEvent(
                                  1, firstTaught + (int)((n + i) % taughtCount), i % 128),
                              0);
            renderAsHost(p, buffer, midi);
            ++blocks;
        });

    const auto isTaught = [&](int source)
    { return source >= firstTaught && source < firstTaught + taughtCount; };
    const auto learnedNowhere = [&] { return !p.isControllerLearned(0) && !p.isControllerLearned(1); };

    // Rounds go on until both sides of the race have been seen: a switch turned off after the learn
    // and one turned off before it.
    constexpr long minimumRounds = 8000;
    long round = 0, learns = 0, learnedWithOldSource = 0, roundsLearnedAfterSwitchOff = 0;
    long offAfterLearn = 0, offBeforeLearn = 0, learnsSeenAsTheyHappened = 0;
    bool audioCame = true;
    const auto giveUp = Clock::now() + patience;
    for (; audioCame && (round < minimumRounds || offAfterLearn == 0 || offBeforeLearn == 0) &&
           Clock::now() < giveUp;
         ++round)
    {
        const int c = (int)(round % 2);
        // Every round ends with its switch off: nothing is learned now.
        roundsLearnedAfterSwitchOff += learnedNowhere() ? 0 : 1;

        p.setControllerSource(c, oldSource);
        p.setLearnSwitch(c, true);
        switch (round % 4)
        {
            case 0: // the learn is awaited, its source read the moment it shows
            {
                int sourceShown = oldSource;
                const auto learnShows = [&]
                {
                    if (!p.isControllerLearned(c))
                        return false;
                    sourceShown = p.getControllerSource(c);
                    return true;
                };
                // Polled flat out at first, so a learn half done is seen however briefly it lasts; then
                // with yields, so the audio thread gets this core too.
                bool shown = false;
                for (int spin = 0; spin < 200000 && !shown; ++spin)
                    shown = learnShows();
                learnsSeenAsTheyHappened += shown ? 1 : 0;
                audioCame = shown || await(learnShows);
                learnedWithOldSource += isTaught(sourceShown) ? 0 : 1;
                break;
            }
            case 1: // turned off again after a varying moment, while the bursts arrive on another core
                for (volatile long spin = 0; spin < round % 97; spin = spin + 1)
                {
                }
                break;
            case 2: // after a varying nap, in which the audio thread may run on this core and be cut short
                std::this_thread::sleep_for(std::chrono::microseconds(round % 61));
                break;
            default: // right away
                break;
        }
        if (p.isControllerLearned(c))
        {
            ++learns;
            learnedWithOldSource += isTaught(p.getControllerSource(c)) ? 0 : 1;
            offAfterLearn += round % 4 != 0 ? 1 : 0;
        }
        else if (round % 4 != 0)
        {
            ++offBeforeLearn;
        }
        p.setLearnSwitch(c, false);
    }
    // A learn under way when the last switch went off has ended two blocks later.
    const long blocksAtEnd = blocks.load();
    audioCame = audioCame && await([&] { return blocks.load() >= blocksAtEnd + 2; });
    roundsLearnedAfterSwitchOff += learnedNowhere() ? 0 : 1;
    audio.stop();

    ASSERT_TRUE(audioCame) << "the audio thread learned nothing within the patience";
    EXPECT_EQ(learnedWithOldSource, 0)
        << "of " << learns << " learns, " << learnsSeenAsTheyHappened << " seen as they happened";
    EXPECT_EQ(roundsLearnedAfterSwitchOff, 0) << "in " << round << " rounds";
    // The switch went off both after a learn and before one.
    EXPECT_GT(offAfterLearn, 0) << "in " << round << " rounds";
    EXPECT_GT(offBeforeLearn, 0) << "in " << round << " rounds";
}

// The editor's timer takes the output peaks while blocks render: every block's peak is taken exactly
// once, none wiped by a take it raced with. After each block the audio thread waits for a take that
// began after it, then the sum of all taken peaks must equal the sum of the rendered blocks' peaks.
// Takes go on until many of them have raced a block: begun before it ended and done after it began.
TEST(ProcessorThreads, PeaksTakenWhileBlocksRenderAreEachTakenOnce)
{
    constexpr int block = 256;
    ProcessorRig rig({}, 48000.0, block);
    auto& p = *rig.processor;
    std::atomic<bool> takesEnded{false};
    std::atomic<long> takesBegun{0}, takesDone{0};
    std::atomic<long> rendering{0}; // odd while a block renders
    std::atomic<double> taken[2]{{0.0}, {0.0}};
    std::atomic<long> blocks{0}, soundingBlocks{0}, lostPeaks{0};

    juce::AudioBuffer<float> buffer(2, block); // the audio thread's
    juce::MidiBuffer midi;
    double rendered[2] = {0.0, 0.0};
    AudioThread audio(
        [&](long n)
        {
            if (takesEnded.load())
            {
                std::this_thread::yield();
                return;
            }
            midi.clear();
            if (n % 400 == 0)
            {
                midi.addEvent(juce::MidiMessage::noteOff(1, 57), 0);
                midi.addEvent(juce::MidiMessage::noteOn(1, 57, (juce::uint8)110), 1);
            }
            ++rendering;
            renderAsHost(p, buffer, midi);
            ++rendering;
            for (int c = 0; c < 2; ++c)
                rendered[c] += (double)buffer.getMagnitude(c, 0, block);
            soundingBlocks += buffer.getMagnitude(0, 0, block) > 0.0f ? 1 : 0;

            // A take that begins after this point sees this block's peaks unless one before took
            // them. Read-modify-writes on both sides keep the peaks' own accesses on their side.
            const long wanted = takesBegun.fetch_add(0) + 1;
            while (takesDone.load() < wanted && !takesEnded.load())
                std::this_thread::yield();
            if (takesDone.load() < wanted)
                return; // the takes have ended
            for (int c = 0; c < 2; ++c)
                if (taken[c].load() != rendered[c])
                {
                    ++lostPeaks;
                    rendered[c] = taken[c].load(); // count each loss once
                }
            ++blocks;
        });

    constexpr long minimumBlocks = 400, minimumRaces = 200;
    long races = 0;
    const auto giveUp = Clock::now() + patience;
    while ((blocks.load() < minimumBlocks || races < minimumRaces) && Clock::now() < giveUp)
    {
        const long take = takesBegun.fetch_add(1) + 1;
        const long renderingBefore = rendering.load();
        for (int c = 0; c < 2; ++c)
            taken[c].store(taken[c].load() + (double)p.takeOutputPeak(c));
        const long renderingAfter = rendering.load();
        races += renderingBefore % 2 == 1 || renderingAfter != renderingBefore ? 1 : 0;
        takesDone.store(take);
    }
    takesEnded = true;
    audio.stop();

    EXPECT_GE(blocks.load(), minimumBlocks) << "blocks rendered within the patience";
    EXPECT_GE(races, minimumRaces) << "takes that raced a block within the patience";
    EXPECT_EQ(lostPeaks.load(), 0) << "in " << blocks.load() << " blocks";
    EXPECT_GT(soundingBlocks.load(), blocks.load() / 2);
}

// A wavelet set reloaded while notes play is handed to the voices with processing suspended: every
// block the host renders has the old set's voices or the new set's, all of them, never a list half
// cleared or half rebuilt. Each reload waits for blocks rendered after the one before it.
TEST(ProcessorThreads, ASetReloadedWhileNotesPlayIsHandedOverWhole)
{
    constexpr int block = 128;
    ProcessorRig rig({}, 48000.0, block);
    auto& p = *rig.processor;
    std::atomic<long> blocks{0}, partialVoiceLists{0};

    juce::AudioBuffer<float> buffer(2, block); // the audio thread's
    juce::MidiBuffer midi;
    AudioThread audio(
        [&](long n)
        {
            midi.clear();
            const int key = 45 + (int)(n % 24);
            midi.addEvent(juce::MidiMessage::noteOn(1, key, (juce::uint8)100), 0);
            midi.addEvent(juce::MidiMessage::noteOff(1, 45 + (int)((n + 12) % 24)), 64);
            const bool rendered =
                renderAsHost(p, buffer, midi,
                             [&]
                             {
                                 if (p.getSynth().getNumVoices() != FennorAudioProcessor::numVoices)
                                     ++partialVoiceLists;
                             });
            if (rendered)
                ++blocks;
            else
                std::this_thread::yield();
        });

    constexpr long reloads = 60;
    long reload = 0;
    for (; reload < reloads; ++reload)
    {
        p.loadWaveletSet((int)((reload + 1) % 3));
        const long before = blocks.load();
        if (!await([&] { return blocks.load() >= before + 4; }))
            break;
    }
    audio.stop();

    ASSERT_EQ(reload, reloads) << "the audio thread rendered no block within the patience";
    EXPECT_EQ(partialVoiceLists.load(), 0) << "over " << reloads << " reloads";
    EXPECT_EQ(p.getWaveletSetIndex(), (int)(reloads % 3));
}
