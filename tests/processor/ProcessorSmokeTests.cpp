/*
 * Checks end to end that one note-on for key 57, rendered for two seconds, comes out finite,
 * audible, below full scale and near 220 Hz.
 */
#include <gtest/gtest.h>

#include "tests/processor/ProcessorTestSupport.h"

TEST(ProcessorSound, ANoteSingsAtItsPitchThroughTheWholeChain)
{
    ProcessorRig rig;
    ASSERT_TRUE(rig.data.isComplete());
    EXPECT_EQ(rig.notifier.count, 0);
    EXPECT_EQ(rig.processor->getWaveletSetIndex(), 0);

    const auto audio = rig.render(2.0, {{0, juce::MidiMessage::noteOn(1, 57, (juce::uint8)100)}});
    ASSERT_TRUE(allFinite(audio));
    // Measures one second of channel 0 starting half a second in at 48 kHz, clear of the note's
    // onset.
    const float level = audio.getRMSLevel(0, 24000, 48000);
    EXPECT_GT(level, 0.005f);
    EXPECT_LT(audio.getMagnitude(0, audio.getNumSamples()), 1.0f);
    const double f0 = dominantFrequency(audio, 0, 48000, 16384, 48000.0, 150.0, 300.0);
    EXPECT_NEAR(f0, 220.0, 3.0) << "level " << level;
}
