/*
 * Implements the image push button. It is pressed between mouse down and up, and the image is
 * drawn at 0.6 opacity while pressed. A release inside the bounds reports a click with the release
 * position.
 */
#include "widgets/THButton.h"

#include "widgets/ClickInside.h"
#include "widgets/ImageResources.h"

namespace
{
constexpr float pressedOpacity = 0.6f;
}

void THButton::setImage(const char* imageName, float width, float height)
{
    setImage(loadImageResource(imageName), width, height);
}

void THButton::setImage(const juce::Image& newImage, float width, float height)
{
    image = newImage;
    imageWidth = width;
    imageHeight = height;
    repaintWidget();
}

void THButton::mouseDown(const juce::MouseEvent&)
{
    pressed = true;
    repaintWidget();
}

void THButton::mouseUp(const juce::MouseEvent& event)
{
    pressed = false;
    if (ClickInside::withEdges(event, *this) && delegate != nullptr)
        delegate->buttonClicked(this, event.x, event.y);
    repaintWidget();
}

void THButton::paint(juce::Graphics& g)
{
    if (!image.isValid())
        return;
    g.setOpacity(pressed ? pressedOpacity : 1.0f);
    // Centring gives negative offsets when the image is larger than the button: a 40-pixel image
    // in a 30-pixel button starts at -5.
    const double x = getWidth() / 2.0 - imageWidth / 2.0;
    const double y = getHeight() / 2.0 - imageHeight / 2.0;
    g.drawImage(image, {(float)x, (float)y, imageWidth, imageHeight}, juce::RectanglePlacement::stretchToFit);
}
