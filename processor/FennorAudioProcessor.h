#pragma once

#include <array>

#include <juce_audio_processors/juce_audio_processors.h>

#include "processor/ParameterTable.h"

// The plug-in's audio processor: one per plug-in instance, owner of every DSP object, table and
// store of the instance. The plug-in clients (VST3 here) are the only code that differs by format.
class FennorAudioProcessor : public juce::AudioProcessor, public juce::ChangeBroadcaster
{
public:
    FennorAudioProcessor();
    ~FennorAudioProcessor() override;

    const juce::String getName() const override { return "Tovi"; }

    void prepareToPlay(double sampleRate, int maximumBlockSize) override;
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}

    void getStateInformation(juce::MemoryBlock& destination) override;
    void setStateInformation(const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;

    // Plain value of host parameter `index` from its current normalised value.
    float getPlainParameterValue(int index) const noexcept;

    juce::AudioParameterFloat* getParameterObject(int index) const noexcept
    {
        return parameters[(size_t)index];
    }
    const ParameterSnapshot& getParameterSnapshot() const noexcept { return parameterSnapshot; }
    double getCurrentSampleRate() const noexcept { return currentSampleRate; }

private:
    static BusesProperties makeBusesProperties();
    void refreshParameterSnapshot() noexcept;

    std::array<juce::AudioParameterFloat*, numParameters> parameters{};
    ParameterSnapshot parameterSnapshot;
    double currentSampleRate = 44100.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(FennorAudioProcessor)
};
