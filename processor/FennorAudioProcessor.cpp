#include "processor/FennorAudioProcessor.h"

namespace
{
// A host rate below this is run at this rate.
constexpr double minimumSampleRate = 44100.0;
constexpr int parameterVersionHint = 1;

// JUCE keeps getValue private in the float parameter; the base class interface exposes it.
float normalisedValueOf(const juce::AudioProcessorParameter& parameter) noexcept
{
    return parameter.getValue();
}
} // namespace

juce::AudioProcessor::BusesProperties FennorAudioProcessor::makeBusesProperties()
{
    return BusesProperties().withOutput("Output", juce::AudioChannelSet::stereo(), true);
}

FennorAudioProcessor::FennorAudioProcessor() : juce::AudioProcessor(makeBusesProperties())
{
    for (int i = 0; i < numParameters; ++i)
    {
        const ParameterSpec& spec = parameterTable[(size_t)i];
        auto parameter = std::make_unique<juce::AudioParameterFloat>(
            juce::ParameterID{parameterIdentifierText(i), parameterVersionHint}, spec.name,
            juce::NormalisableRange<float>(spec.minValue, spec.maxValue), spec.defaultValue,
            juce::AudioParameterFloatAttributes().withLabel({}));
        parameters[(size_t)i] = parameter.get();
        addParameter(parameter.release());
        parameterSnapshot[i] = getPlainParameterValue(i);
    }
}

FennorAudioProcessor::~FennorAudioProcessor() = default;

float FennorAudioProcessor::getPlainParameterValue(int index) const noexcept
{
    if (index < 0 || index >= numParameters)
        return 0.0f;
    return plainValueFromNormalised(index, normalisedValueOf(*parameters[(size_t)index]));
}

void FennorAudioProcessor::refreshParameterSnapshot() noexcept
{
    for (int i = 0; i < numParameters; ++i)
        parameterSnapshot[i] = getPlainParameterValue(i);
}

void FennorAudioProcessor::prepareToPlay(double sampleRate, int /*maximumBlockSize*/)
{
    currentSampleRate = juce::jmax(minimumSampleRate, sampleRate);
}

void FennorAudioProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& /*midiMessages*/)
{
    juce::ScopedNoDenormals noDenormals;

    for (int channel = 0; channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear(channel, 0, buffer.getNumSamples());

    refreshParameterSnapshot();
}

juce::AudioProcessorEditor* FennorAudioProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor(*this);
}

void FennorAudioProcessor::getStateInformation(juce::MemoryBlock& destination)
{
    juce::MemoryOutputStream stream(destination, false);
    for (int i = 0; i < numParameters; ++i)
        stream.writeFloat(normalisedValueOf(*parameters[(size_t)i]));
}

void FennorAudioProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes < numParameters * (int)sizeof(float))
        return;

    juce::MemoryInputStream stream(data, (size_t)sizeInBytes, false);
    for (int i = 0; i < numParameters; ++i)
    {
        const float value = stream.readFloat();
        if (std::isfinite(value))
            parameters[(size_t)i]->setValueNotifyingHost(juce::jlimit(0.0f, 1.0f, value));
    }
    sendChangeMessage();
}

bool FennorAudioProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new FennorAudioProcessor();
}
