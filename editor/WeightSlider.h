#pragma once

#include "widgets/THSlider.h"

// A vertical fader for one "ADSR Weight" parameter, drawn as a bar in the page's colour that grows
// up (positive weight) or down (negative) from the centre line over a grey track. Dragging, the
// wheel and the double-click reset are the fader's.
class WeightSlider : public THSlider
{
public:
    // The bar's colour: 1 pitch, 2 dynamics, 3 vowel; any other type keeps the grey.
    void setType(int newType) noexcept { type = newType; }
    int getType() const noexcept { return type; }

    void paint(juce::Graphics& g) override;
    void resized() override {}

private:
    int type = 1;
};
