#include <gtest/gtest.h>

#include <cstring>

#include "dsp/core/RandomSource.h"
#include "tests/processor/ProcessorTestSupport.h"

namespace
{
constexpr int block = 512;

void setLongLoudTails(FennorAudioProcessor& processor)
{
    processor.setLegatoEnabled(false);
    for (int index : {ParameterIndex::roomLevel, ParameterIndex::reverbLevel, ParameterIndex::reverbSize})
        processor.getParameterObject(index)->setValueNotifyingHost(1.0f);
}

float peakOf(const juce::AudioBuffer<float>& buffer, int start, int length)
{
    return juce::jmax(buffer.getMagnitude(0, start, length), buffer.getMagnitude(1, start, length));
}

int firstAudibleSample(const juce::AudioBuffer<float>& buffer)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        if (std::abs(buffer.getSample(0, i)) >= 1.0e-6f || std::abs(buffer.getSample(1, i)) >= 1.0e-6f)
            return i;
    return -1;
}

double rmsDecibels(const juce::AudioBuffer<float>& buffer)
{
    const double rms = 0.5 * (buffer.getRMSLevel(0, 0, buffer.getNumSamples()) +
                              buffer.getRMSLevel(1, 0, buffer.getNumSamples()));
    return 20.0 * std::log10(rms);
}

TEST(ProcessorOutputChainPause, PausesOnlyOnceTheTailsAreInaudibleAndResumesAtTheNextNote)
{
    ProcessorRig rig({}, 48000.0, block);
    setLongLoudTails(*rig.processor);
    const int noteLength = 24000;
    rig.render(1.0, {{0, juce::MidiMessage::noteOn(1, 60, (juce::uint8)110)},
                     {noteLength, juce::MidiMessage::noteOff(1, 60)}});

    // Render on until the chain pauses, keeping the last second before it.
    const int second = 48000;
    juce::AudioBuffer<float> recent(2, second);
    recent.clear();
    int renderedSamples = 0;
    while (!rig.processor->isOutputChainPaused() && renderedSamples < 60 * second)
    {
        const auto piece = rig.render((double)block / 48000.0, {});
        for (int c = 0; c < 2; ++c)
        {
            float* kept = recent.getWritePointer(c);
            std::memmove(kept, kept + block, sizeof(float) * (size_t)(second - block));
            std::memcpy(kept + second - block, piece.getReadPointer(c), sizeof(float) * (size_t)block);
        }
        renderedSamples += block;
        if (renderedSamples == 2 * second)
        {
            EXPECT_FALSE(rig.processor->isOutputChainPaused()) << "the reverb tail is still audible";
        }
    }
    ASSERT_TRUE(rig.processor->isOutputChainPaused());
    EXPECT_LT(peakOf(recent, 0, second), 1.0e-6f);

    const auto paused = rig.render(1.0, {});
    EXPECT_EQ(peakOf(paused, 0, paused.getNumSamples()), 0.0f);

    // A note mid-block: what is left of the old tails stays inaudible up to its sample, then the
    // sound starts where a fresh instrument's does, with room and reverb at the same level.
    const int noteAt = 100;
    // The reference note draws the same random values (unison detune and pan, breath noise): the module's
    // generator otherwise depends on every test that ran before in this process.
    const RandomState::Words generatorBeforeTheNote = moduleRandomState().getWords();
    const auto resumed = rig.render(0.5, {{noteAt, juce::MidiMessage::noteOn(1, 67, (juce::uint8)100)}});
    EXPECT_FALSE(rig.processor->isOutputChainPaused());
    EXPECT_LT(peakOf(resumed, 0, noteAt), 1.0e-6f);

    ProcessorRig fresh({}, 48000.0, block);
    setLongLoudTails(*fresh.processor);
    moduleRandomState().setWords(generatorBeforeTheNote);
    const auto reference = fresh.render(0.5, {{noteAt, juce::MidiMessage::noteOn(1, 67, (juce::uint8)100)}});
    EXPECT_EQ(firstAudibleSample(resumed), firstAudibleSample(reference));
    EXPECT_GE(firstAudibleSample(resumed), noteAt);
    // The modulation phases differ between the two instruments.
    EXPECT_NEAR(rmsDecibels(resumed), rmsDecibels(reference), 1.0);
}
} // namespace
