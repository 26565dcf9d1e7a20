/*
 * Implements the exact continuous parameter. setValue cleans the host's normalised value, stores
 * it in an atomic and then bumps the shared change counter. getText and getValueForText convert
 * through the range, and createHostParameter builds one parameter from a row of the parameter
 * table. The processor attaches the counter straight after creating each parameter and before
 * handing it to the host.
 */
#include "processor/ExactFloatParameter.h"

#include <cmath>

#include "processor/ParameterTable.h"
#include "storage/NumberText.h"

ExactFloatParameter::ExactFloatParameter(const juce::ParameterID& parameterID,
                                         const juce::String& parameterName,
                                         juce::NormalisableRange<float> normalisableRange,
                                         float defaultPlainValue)
    : juce::RangedAudioParameter(parameterID, parameterName, juce::AudioProcessorParameterWithIDAttributes()),
      range(normalisableRange), defaultNormalisedValue(range.convertTo0to1(defaultPlainValue)),
      normalisedValue(defaultNormalisedValue)
{
    // The audio thread reads these values through the processor's snapshot refresh, so a float
    // atomic that might fall back to a lock would block it there.
    static_assert(std::atomic<float>::is_always_lock_free, "the audio thread reads parameters");
}

void ExactFloatParameter::setValue(float newValue)
{
    // jlimit alone would let NaN through, so non-finite input takes the default instead; finite
    // input is clamped, e.g. 1.7 stores 1.0 and -0.2 stores 0.0.
    const float value = std::isfinite(newValue) ? juce::jlimit(0.0f, 1.0f, newValue) : defaultNormalisedValue;
    normalisedValue.store(value, std::memory_order_relaxed);
    // The release increment follows the store, so a reader that acquires the new count also sees
    // this value; with no counter attached nothing is counted.
    if (changeCounter != nullptr)
        changeCounter->fetch_add(1, std::memory_order_release);
}

juce::String ExactFloatParameter::getText(float normalised, int maximumLength) const
{
    // Seven decimals, as JUCE's float parameter writes a continuous value.
    const juce::String text(range.convertFrom0to1(normalised), 7);
    // A positive limit keeps only that many leading characters; zero or less returns the whole
    // text.
    return maximumLength > 0 ? text.substring(0, maximumLength) : text;
}

float ExactFloatParameter::getValueForText(const juce::String& text) const
{
    // The result holds a number only when the text gives a finite one.
    const auto number = readNumberText(text);

    // Text that gives no finite number leaves the parameter where it is.
    if (!number.has_value())
        return getValue();

    // Limited to the range before narrowing, since a double beyond a float's range has no float to become.
    return range.convertTo0to1((float)juce::jlimit((double)range.start, (double)range.end, *number));
}

std::unique_ptr<ExactFloatParameter> createHostParameter(int index)
{
    // Every parameter carries the same version hint in its identifier.
    constexpr int versionHint = 1;
    // An index outside the table is clamped to the nearest row, so it yields the first or last
    // parameter's definition.
    const ParameterSpec& spec = parameterTable[(size_t)juce::jlimit(0, numParameters - 1, index)];
    return std::make_unique<ExactFloatParameter>(
        juce::ParameterID{parameterIdentifierText(spec.index), versionHint}, spec.name,
        juce::NormalisableRange<float>(spec.minValue, spec.maxValue), spec.defaultValue);
}
