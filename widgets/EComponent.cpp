/*
 * Implements the parameter-bound widget's value handling: storing a value with an optional
 * repaint, pulling the host's value through the callback, and the wheel step that clamps the value
 * to 0..1, reports it to the callback and then repaints.
 */
#include "widgets/EComponent.h"

void EComponent::setValue(float newValue, bool repaint)
{
    value = newValue;
    if (repaint)
        repaintWidget();
}

bool EComponent::refreshFromHost(bool notify)
{
    if (callback == nullptr)
        return false;

    const float hostValue = callback->getValue(parameterIndex);
    if (hostValue == value)
        return false;

    // The virtual setter runs first and value is reported afterwards, so a subclass that stores
    // something other than hostValue reports what it stored.
    setValueFromHost(hostValue);
    if (notify)
        callback->valueChanged(this, parameterIndex, value);
    return true;
}

void EComponent::applyWheelStep(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (!isEnabled())
        return;

    constexpr double stepPerWheelUnit = 0.2;
    constexpr double fineStepPerWheelUnit = 0.02;
    const double step = event.mods.isAltDown() ? fineStepPerWheelUnit : stepPerWheelUnit;
    // Example: value 0.5 and deltaY 0.25 without Alt gives 0.5 + 0.25 x 0.2 = 0.55, clamped to
    // 0..1.
    value = juce::jlimit(0.0f, 1.0f, (float)((double)value + (double)wheel.deltaY * step));

    if (callback != nullptr)
        callback->valueChanged(this, parameterIndex, value);
    repaintWidget();
}
