#pragma once

#include "widgets/DragWidget.h"

// Draws image turned by angle (radians, about its centre) and scaled to the width of r, at the given
// opacity. An image whose size already matches r and that is not turned is drawn unscaled at r's
// truncated top-left. A null image or an empty rectangle draws nothing.
void drawRotatedImage(juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> r, float opacity,
                      float angle);

// A rotary knob drawn from one image that turns with the value: 0 turns it 135 degrees anticlockwise,
// 1 turns it 135 degrees clockwise. Dragging up raises the value by 0.45 / max (60, height) per pixel
// (a tenth of that with Alt); the wheel and a double-click (reset to the default) work as on faders.
class THImageKnob : public DragWidget
{
public:
    void setImage(const juce::Image& newImage);
    void setImage(const char* imageName);
    const juce::Image& getImage() const noexcept { return image; }

    // Changes of value alone repaint; storing the value already shown does nothing.
    void setValue(float newValue, bool repaint) override;
    void setValueFromHost(float newValue) override;

    void mouseDrag(const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;

private:
    juce::Image image;
};
