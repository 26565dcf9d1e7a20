/*
 * Implements the two-face toggle. A press sets pressed and dims the face. A release clears pressed
 * and, when inside the bounds, flips the state and reports it to the delegate. The face is
 * repainted either way.
 */
#include "widgets/SwitchButton.h"

#include "widgets/ClickInside.h"
#include "widgets/ImageResources.h"

namespace
{
constexpr float pressedOpacity = 0.8f;
}

void SwitchButton::setImages(const char* onImageName, const char* offImageName, bool isOn,
                             Delegate* newDelegate)
{
    // A name with no embedded image gives a null face, which paint skips.
    setImages(loadImageResource(onImageName), loadImageResource(offImageName), isOn, newDelegate);
}

void SwitchButton::setImages(const juce::Image& onFace, const juce::Image& offFace, bool isOn,
                             Delegate* newDelegate)
{
    onImage = onFace;
    offImage = offFace;
    on = isOn;
    delegate = newDelegate;
    // Clears any press dimming left over from before the faces were replaced.
    pressed = false;
    repaintWidget();
}

void SwitchButton::setOn(bool isOn)
{
    on = isOn;
    repaintWidget();
}

void SwitchButton::mouseDown(const juce::MouseEvent&)
{
    pressed = true;
    repaintWidget();
}

void SwitchButton::mouseUp(const juce::MouseEvent& event)
{
    pressed = false;
    if (ClickInside::withEdges(event, *this))
    {
        on = !on;
        if (delegate != nullptr)
            delegate->switchChanged(this, on);
    }
    repaintWidget();
}

void SwitchButton::paint(juce::Graphics& g)
{
    const juce::Image& face = on ? onImage : offImage;
    if (!face.isValid())
        return;
    g.setOpacity(pressed ? pressedOpacity : 1.0f);
    g.drawImage(face, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
}
