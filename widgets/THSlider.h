#pragma once

#include "widgets/DragWidget.h"

// A fader: a handle image that slides left to right (horizontal) or bottom to top (vertical) with the
// value, optionally over a thin groove. One pixel of travel is 1 / max (60, length) of the range (a
// tenth of that with Alt). Starts at 0.5 with the "fader_handle" image drawn 36 x 13.
class THSlider : public DragWidget
{
public:
    THSlider();

    void setHorizontal(bool shouldBeHorizontal);
    void setHandleImage(const juce::Image& newImage);
    void setHandleImage(const char* imageName);
    // The size the handle is drawn at, in pixels.
    void setHandleSize(float width, float height);
    void setGroove(bool shouldDrawGroove);

    bool isHorizontal() const noexcept { return horizontal; }
    // Where the handle is drawn for the current value and size.
    juce::Rectangle<float> getHandleBounds() const noexcept;

    // Always repaints, also when the value is unchanged.
    void setValueFromHost(float newValue) override;

    void mouseDrag(const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;

protected:
    void paintGroove(juce::Graphics& g) const;
    void paintHandle(juce::Graphics& g) const;

private:
    juce::Image handleImage;
    bool horizontal = false;
    float handleHeight = 13.0f;
    float handleWidth = 36.0f;
    bool groove = false;
};
