#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class EComponent;

// How a parameter-bound widget reports changes and reads values, by parameter index. Every value
// exchanged here is normalised to 0..1. The editor is the implementation; the defaults below let a
// partial implementation (a test, a popup) override only what it needs. Message thread only.
class THUICallback
{
public:
    virtual ~THUICallback() = default;

    virtual void valueChanged(EComponent* /*widget*/, int /*parameterIndex*/, float /*newValue*/) {}
    virtual void componentEntered(EComponent* /*widget*/, int /*parameterIndex*/) {}
    virtual void componentExited(EComponent* /*widget*/, int /*parameterIndex*/) {}
    // The kit's widgets always pass the point (0, 0).
    virtual void dragStarted(EComponent* /*widget*/, int /*parameterIndex*/, juce::Point<float> /*point*/) {}
    virtual void dragEnded(EComponent* /*widget*/, int /*parameterIndex*/) {}
    // Two notifications that no widget of the kit sends.
    virtual void componentClicked(EComponent* /*widget*/, int /*parameterIndex*/) {}
    virtual void componentReleased(EComponent* /*widget*/, int /*parameterIndex*/) {}

    virtual juce::String getValueText(int /*parameterIndex*/) { return "strVal"; }
    virtual juce::String getParameterName(int parameterIndex) { return "PAR" + juce::String(parameterIndex); }
    virtual float getDefaultValue(int /*parameterIndex*/) { return 0.0f; }
    virtual float getValue(int /*parameterIndex*/) { return 0.0f; }

    virtual void beginGesture(EComponent* /*widget*/, int /*parameterIndex*/) {}
    virtual void endGesture(EComponent* /*widget*/, int /*parameterIndex*/) {}
};
