#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "processor/ReverbTones.h"
#include "tests/processor/ProcessorTestSupport.h"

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
