#pragma once

#include "widgets/RepaintCounter.h"

// The translucent full-size plate behind an open popup or drop-down panel. A press anywhere on it
// (outside the panel it carries) goes to its listener, which closes the popup.
class BackgroundPlate : public juce::Component
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void backgroundClicked() = 0;
    };

    void setListener(Listener* newListener) noexcept { listener = newListener; }

    void mouseDown(const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;

private:
    Listener* listener = nullptr;
};
