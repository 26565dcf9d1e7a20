#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "processor/ReverbTones.h"
#include "tests/processor/ProcessorTestSupport.h"

namespace
{
using Clock = std::chrono::steady_clock;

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

// Runs `body` until `seconds` have passed and it has run at least `minimumRounds` times.
void repeatFor(double seconds, long minimumRounds, const std::function<void(long)>& body)
{
    const auto end =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    for (long round = 0; Clock::now() < end || round < minimumRounds; ++round)
        body(round);
}
} // namespace

// The audio thread renders notes, controllers and bends as a host would (inside the callback lock,
// skipping blocks while suspended) while the message thread changes everything it may change. Run
// under ThreadSanitizer it shows any hand-over that is not one.
TEST(ProcessorThreads, MessageThreadChangesWhileTheAudioThreadRendersAreHandedOverSafely)
{
    ProcessorRig rig({}, 48000.0, 256);
    auto& p = *rig.processor;
    std::atomic<bool> stop{false};
    std::atomic<long> blocksRendered{0};

    std::thread audioThread(
        [&]
        {
            juce::AudioBuffer<float> buffer(2, 256);
            juce::MidiBuffer midi;
            for (long block = 0; !stop.load(); ++block)
            {
                midi.clear();
                const int key = 40 + (int)((block * 7) % 40);
                midi.addEvent(juce::MidiMessage::noteOn(1, key, (juce::uint8)100), 0);
                midi.addEvent(juce::MidiMessage::controllerEvent(1, 1 + (int)(block % 4), (int)(block % 128)),
                              64);
                midi.addEvent(juce::MidiMessage::pitchWheel(1, (int)((block * 300) % 16384)), 128);
                midi.addEvent(juce::MidiMessage::noteOff(1, 40 + (int)(((block + 35) * 7) % 40)), 200);

                const juce::ScopedLock callbackLock(p.getCallbackLock());
                if (p.isSuspended())
                {
                    std::this_thread::yield();
                    continue;
                }
                p.processBlock(buffer, midi);
                blocksRendered.fetch_add(1);
            }
        });

    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    float peak = 0.0f;
    int round = 0;
    while (std::chrono::steady_clock::now() < end || round < 40)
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
        ++round;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    p.loadWaveletSet(0);
    const long renderedBeforeEnd = blocksRendered.load();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (blocksRendered.load() < renderedBeforeEnd + 20 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    stop = true;
    audioThread.join();

    EXPECT_GT(blocksRendered.load(), 100);
    EXPECT_GT(peak, 0.0f);
    EXPECT_TRUE(std::isfinite(peak));
    EXPECT_EQ(p.getWaveletSetIndex(), 0);
}

// The learn switch and the audio thread meet in one atomic step per controller, while controller
// messages arrive in bursts: a tick that sees a controller learned (polling as the editor's timer
// does) also sees the source it learned, never the one before; and a switch turned off is never
// undone by a learn already under way, so nothing shows as learned once it is off.
TEST(ProcessorThreads, LearnShowsItsNewSourceAndNeverOutlivesItsSwitch)
{
    constexpr int block = 64;
    ProcessorRig rig({}, 48000.0, block);
    auto& p = *rig.processor;
    constexpr int firstTaught = 20, taughtCount = 8;
    constexpr int oldSource = WaveSynth::keyPositionSource;
    std::atomic<bool> stop{false};

    std::thread audioThread(
        [&]
        {
            juce::AudioBuffer<float> buffer(2, block);
            juce::MidiBuffer midi;
            for (long n = 0; !stop.load(); ++n)
            {
                midi.clear();
                // One burst at one place: the synthesiser handles them back to back.
                for (int i = 0; i < 256; ++i)
                    midi.addEvent(juce::MidiMessage::controllerEvent(
                                      1, firstTaught + (int)((n + i) % taughtCount), i % 128),
                                  0);
                renderAsHost(p, buffer, midi);
            }
        });

    long learnRounds = 0, offRounds = 0, learnedWithOldSource = 0, learnedWithOtherSource = 0;
    long learnedAfterSwitchOff = 0, learnedBeforeSwitchOff = 0;
    repeatFor(2.0, 400,
              [&](long round)
              {
                  const int c = (int)(round % 2);
                  // Every round ends with its switch off: nothing is learned now.
                  for (int k = 0; k < 2; ++k)
                      learnedAfterSwitchOff += p.isControllerLearned(k) ? 1 : 0;

                  p.setControllerSource(c, oldSource);
                  p.setLearnSwitch(c, true);
                  if (round % 4 == 0)
                  {
                      const auto giveUp = Clock::now() + std::chrono::seconds(5);
                      while (!p.isControllerLearned(c) && Clock::now() < giveUp)
                      {
                      }
                      const int source = p.getControllerSource(c);
                      learnedWithOldSource += source == oldSource ? 1 : 0;
                      learnedWithOtherSource +=
                          source != oldSource && (source < firstTaught || source >= firstTaught + taughtCount)
                              ? 1
                              : 0;
                      ++learnRounds;
                  }
                  else
                  {
                      // Turned off again after a varying moment, while the bursts arrive.
                      for (volatile long spin = 0; spin < round % 97; spin = spin + 1)
                      {
                      }
                      learnedBeforeSwitchOff += p.isControllerLearned(c) ? 1 : 0;
                      ++offRounds;
                  }
                  p.setLearnSwitch(c, false);
              });
    stop = true;
    audioThread.join();

    EXPECT_EQ(learnedWithOldSource, 0) << "of " << learnRounds << " learns";
    EXPECT_EQ(learnedWithOtherSource, 0);
    EXPECT_EQ(learnedAfterSwitchOff, 0) << "of " << offRounds << " switches turned off";
    // The switch was turned off both before and after a learn.
    EXPECT_GT(learnedBeforeSwitchOff, 0);
    EXPECT_LT(learnedBeforeSwitchOff, offRounds);
}

// The editor's timer takes the output peaks while blocks render: every block's peak is taken exactly
// once, none wiped by a take it raced with. After each block the audio thread waits for a take that
// began after it, then the sum of all taken peaks must equal the sum of the rendered blocks' peaks.
TEST(ProcessorThreads, PeaksTakenWhileBlocksRenderAreEachTakenOnce)
{
    constexpr int block = 256;
    ProcessorRig rig({}, 48000.0, block);
    auto& p = *rig.processor;
    std::atomic<bool> stop{false};
    std::atomic<long> takesBegun{0}, takesDone{0};
    std::atomic<double> taken[2]{{0.0}, {0.0}};
    std::atomic<long> blocks{0}, soundingBlocks{0}, lostPeaks{0};

    std::thread audioThread(
        [&]
        {
            juce::AudioBuffer<float> buffer(2, block);
            juce::MidiBuffer midi;
            double rendered[2] = {0.0, 0.0};
            for (long n = 0; !stop.load(); ++n)
            {
                midi.clear();
                if (n % 400 == 0)
                {
                    midi.addEvent(juce::MidiMessage::noteOff(1, 57), 0);
                    midi.addEvent(juce::MidiMessage::noteOn(1, 57, (juce::uint8)110), 1);
                }
                renderAsHost(p, buffer, midi);
                for (int c = 0; c < 2; ++c)
                    rendered[c] += (double)buffer.getMagnitude(c, 0, block);
                soundingBlocks += buffer.getMagnitude(0, 0, block) > 0.0f ? 1 : 0;

                // A take that begins after this point sees this block's peaks unless one before took
                // them. Read-modify-writes on both sides keep the peaks' own accesses on their side.
                const long wanted = takesBegun.fetch_add(0) + 1;
                while (takesDone.load() < wanted && !stop.load())
                    std::this_thread::yield();
                if (takesDone.load() < wanted)
                    break; // the takes have ended
                for (int c = 0; c < 2; ++c)
                    if (taken[c].load() != rendered[c])
                    {
                        ++lostPeaks;
                        rendered[c] = taken[c].load(); // count each loss once
                    }
                ++blocks;
            }
        });

    const auto end = Clock::now() + std::chrono::milliseconds(1500);
    while (Clock::now() < end || blocks.load() < 200)
    {
        const long take = takesBegun.fetch_add(1) + 1;
        for (int c = 0; c < 2; ++c)
            taken[c].store(taken[c].load() + (double)p.takeOutputPeak(c));
        takesDone.store(take);
    }
    stop = true;
    audioThread.join();

    EXPECT_EQ(lostPeaks.load(), 0) << "in " << blocks.load() << " blocks";
    EXPECT_GT(soundingBlocks.load(), blocks.load() / 2);
}

// A wavelet set reloaded while notes play is handed to the voices with processing suspended: every
// block the host renders has the old set's voices or the new set's, all of them, never a list half
// cleared or half rebuilt.
TEST(ProcessorThreads, ASetReloadedWhileNotesPlayIsHandedOverWhole)
{
    constexpr int block = 128;
    ProcessorRig rig({}, 48000.0, block);
    auto& p = *rig.processor;
    std::atomic<bool> stop{false};
    std::atomic<long> blocks{0}, partialVoiceLists{0};

    std::thread audioThread(
        [&]
        {
            juce::AudioBuffer<float> buffer(2, block);
            juce::MidiBuffer midi;
            for (long n = 0; !stop.load(); ++n)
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
            }
        });

    long reloads = 0;
    repeatFor(1.5, 3,
              [&](long round)
              {
                  p.loadWaveletSet((int)((round + 1) % 3));
                  ++reloads;
                  const long before = blocks.load();
                  while (blocks.load() < before + 4)
                      std::this_thread::yield();
              });
    stop = true;
    audioThread.join();

    EXPECT_EQ(partialVoiceLists.load(), 0) << "over " << reloads << " reloads";
    EXPECT_EQ(p.getWaveletSetIndex(), (int)(reloads % 3));
}
