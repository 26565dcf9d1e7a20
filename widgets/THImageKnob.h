#pragma once

#include "widgets/EComponent.h"

// Draws image turned by angle (radians, about its centre) and scaled to the width of r, at the given
// opacity. An image whose size already matches r and that is not turned is drawn unscaled at r's
// truncated top-left. A null image or an empty rectangle draws nothing.
void drawRotatedImage(juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> r, float opacity,
                      float angle);

// A rotary knob drawn from one image that turns with the value: 0 turns it 135 degrees anticlockwise,
// 1 turns it 135 degrees clockwise. Dragging up raises the value by 0.45 / max (60, height) per pixel
// (a tenth of that with Alt); the wheel and a double-click (reset to the default) work as on faders.
class THImageKnob : public EComponent
{
public:
    void setImage(const juce::Image& newImage);
    void setImage(const char* imageName);
    const juce::Image& getImage() const noexcept { return image; }
    bool isDragging() const noexcept { return dragging; }

    // Changes of value alone repaint; storing the value already shown does nothing.
    void setValue(float newValue, bool repaint) override;
    void setValueFromHost(float newValue) override;
    // False while the user drags the knob, without asking the host.
    bool refreshFromHost(bool notify) override;

    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    void mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void paint(juce::Graphics& g) override;

private:
    bool dragging = false;
    juce::Image image;
    juce::Point<int> lastPosition;
};
