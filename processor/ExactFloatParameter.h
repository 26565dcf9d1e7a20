#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include <juce_audio_processors/juce_audio_processors.h>

// A continuous host parameter that keeps the normalised value it was given, bit for bit, and hands
// exactly that back from getValue. JUCE's float parameter keeps the plain value instead, so a value
// saved, restored and saved again can move by an ulp (or more on wide ranges) on every trip.
//
// A value that is not a number becomes the default, so no reader (audio thread, state writer, host)
// ever sees one; others are kept within 0..1. Text, range and identity are those of a JUCE float
// parameter with the same arguments and an empty label, except that a text which gives no finite
// number ("nan", "inf", "abc") gives the current value.
class ExactFloatParameter final : public juce::RangedAudioParameter
{
public:
    ExactFloatParameter(const juce::ParameterID& parameterID, const juce::String& parameterName,
                        juce::NormalisableRange<float> normalisableRange, float defaultPlainValue);

    // Any thread; lock-free.
    float getValue() const override { return normalisedValue.load(std::memory_order_relaxed); }
    void setValue(float newValue) override;

    float getDefaultValue() const override { return defaultNormalisedValue; }

    // A counter that setValue bumps after storing each value, so that a reader of many parameters can
    // tell that none has been set since it last looked. Set once, before the parameter is shared.
    void setChangeCounter(std::atomic<std::uint32_t>* counter) noexcept { changeCounter = counter; }
    juce::String getText(float normalised, int maximumLength) const override;
    float getValueForText(const juce::String& text) const override;
    const juce::NormalisableRange<float>& getNormalisableRange() const override { return range; }

private:
    const juce::NormalisableRange<float> range;
    const float defaultNormalisedValue;
    std::atomic<float> normalisedValue;
    std::atomic<std::uint32_t>* changeCounter = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ExactFloatParameter)
};

// Host parameter `index` (0 to 64) as the parameter table defines it: identifier, name, range and
// default, version hint 1.
std::unique_ptr<ExactFloatParameter> createHostParameter(int index);
