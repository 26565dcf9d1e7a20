/*
 * Implements the drop-down face. A pressed flag is set on mouse down and cleared on mouse up, and
 * the face is drawn at reduced opacity while it is set. A release inside hands the click to the
 * listener. Paint draws either the caller's icon stretched over the button, or the arrow at the
 * right edge with the text centred near the top in the shared regular font.
 */
#include "widgets/RevealButton.h"

#include "widgets/ClickInside.h"
#include "widgets/ImageResources.h"
#include "widgets/SharedFontSet.h"

namespace
{
const juce::Colour lightText(0xfff0f0f0);
const juce::Colour darkText(0xff101010);
constexpr float pressedOpacity = 0.8f;
constexpr float arrowSize = 24.0f;
constexpr int textTop = 3;
} // namespace

RevealButton::RevealButton()
{
    arrowImage = loadImageResource("btn_dropdown_arrow");
}

void RevealButton::setText(const juce::String& newText, const juce::Image* newIcon)
{
    text = newText;
    icon = newIcon;
    repaintWidget();
}

void RevealButton::setArrowImage(const juce::Image& image)
{
    arrowImage = image;
    repaintWidget();
}

void RevealButton::setDark(bool shouldBeDark)
{
    dark = shouldBeDark;
    repaintWidget();
}

void RevealButton::mouseDown(const juce::MouseEvent&)
{
    pressed = true;
    repaintWidget();
}

void RevealButton::mouseUp(const juce::MouseEvent& event)
{
    pressed = false;
    // Opening or closing adds or removes the full-size plate, which repaints the face with the rest.
    if (ClickInside::withEdges(event, *this))
    {
        if (listener != nullptr)
            listener->revealButtonClicked();
    }
    else
        repaintWidget();
}

void RevealButton::paint(juce::Graphics& g)
{
    const float w = (float)getWidth();
    const float h = (float)getHeight();
    g.setColour(dark ? darkText : lightText);
    g.setOpacity(pressed ? pressedOpacity : 1.0f);
    SharedFontSet::useRegularFont(g, (float)(fontHeight - 2));

    if (icon != nullptr)
    {
        if (icon->isValid())
            g.drawImage(*icon, {0.0f, 0.0f, w, h}, juce::RectanglePlacement::stretchToFit);
        // An icon replaces both arrow and text, so painting stops here even when the icon is not
        // valid.
        return;
    }

    // The arrow is 24 pixels square, flush with the right edge and centred vertically. On a
    // 30-pixel-high face it spans y 3 to 27.
    if (arrowImage.isValid())
        g.drawImage(arrowImage, {w - arrowSize, h * 0.5f - arrowSize * 0.5f, arrowSize, arrowSize},
                    juce::RectanglePlacement::stretchToFit);
    g.drawText(text, juce::Rectangle<int>(0, textTop, getWidth(), getHeight()),
               juce::Justification::centredTop, true);
}
