/*
 * Draws an image or text push button and turns a press followed by a release inside it into one
 * delegate call. mouseDown sets the pressed flag, but only while the button is enabled. mouseUp
 * clears the flag and reports the click. So a press that began while the button was disabled never
 * becomes a click.
 */
#include "presets/PMSimpleButton.h"

namespace
{
constexpr float textHeight = 14.0f;
const juce::Colour textBackground{0xff000000};
const juce::Colour enabledText{0xffffffff};
const juce::Colour disabledText{0xff808080};
} // namespace

void PMSimpleButton::setImages(const juce::Image& normal, const juce::Image& pressedFace,
                               const juce::Image& disabled, Delegate* newDelegate, float width, float height)
{
    normalImage = normal;
    pressedImage = pressedFace;
    disabledImage = disabled;
    delegate = newDelegate;
    imageWidth = width;
    imageHeight = height;
    repaint();
}

void PMSimpleButton::setText(const juce::String& newText)
{
    text = newText;
    repaint();
}

void PMSimpleButton::setButtonEnabled(bool shouldBeEnabled)
{
    // An unchanged flag returns early, with no repaint.
    if (enabled == shouldBeEnabled)
        return;

    enabled = shouldBeEnabled;
    repaint();
}

void PMSimpleButton::mouseDown(const juce::MouseEvent&)
{
    if (!enabled)
        return;

    pressed = true;
    repaint();
}

void PMSimpleButton::mouseUp(const juce::MouseEvent& event)
{
    // A release with no recorded press is ignored.
    if (!enabled || !pressed)
        return;

    pressed = false;
    repaint();

    // A release outside the button still clears the pressed face, but it sends no click and needs
    // no delegate.
    if (isReleaseInside(event, *this) && delegate != nullptr)
        delegate->simpleButtonClicked(this);
}

void PMSimpleButton::paint(juce::Graphics& g)
{
    if (normalImage.isValid())
    {
        // Disabled wins over pressed, so a disabled button never shows its pressed face.
        const auto& face = !enabled ? disabledImage : pressed ? pressedImage : normalImage;
        auto area = getLocalBounds().toFloat();

        // Example: a 40 by 20 button with a 16 by 16 face draws the face at (12, 2). With either
        // size 0, the face is stretched over the whole button.
        if (imageWidth > 0.0f && imageHeight > 0.0f)
            area = {(area.getWidth() - imageWidth) / 2.0f, (area.getHeight() - imageHeight) / 2.0f,
                    imageWidth, imageHeight};

        g.drawImage(face, area, juce::RectanglePlacement::stretchToFit);
        return;
    }

    // With no valid normal face, the button falls back to centred text on a black fill, greyed
    // when disabled.
    g.fillAll(textBackground);
    g.setColour(enabled ? enabledText : disabledText);
    g.setFont(textHeight);
    g.drawText(text, getLocalBounds(), juce::Justification::centred, true);
}
