/*
 * Draws the preset bar: an optional stretched background and the shown record's name. When the
 * style has images, two square arrow buttons sit at its ends. A press on the bar itself dims the
 * name while it is held. A release inside the bar then reports a reveal click, and arrow presses
 * go to the delegate as previous and next steps. The style is copied at construction, so later
 * changes to the caller's style do not reach the bar.
 */
#include "presets/PMRevealButton.h"

namespace
{
constexpr const char* nameBeforeFirstShow = "Unknown";
constexpr float pressedOpacity = 0.7f;
} // namespace

PMRevealButton::PMRevealButton(Delegate* delegateToUse, const PMStyle& styleToUse)
    : style(styleToUse), delegate(delegateToUse)
{
    // Until setShownRecord is called the bar shows a placeholder name, with the record's other
    // fields left at their defaults.
    shownRecord.name = nameBeforeFirstShow;

    if (style.hasImages)
    {
        previousArrow.setImages(style.previousNormal, style.previousPressed, style.previousDisabled, this,
                                style.arrowWidth, style.arrowHeight);
        nextArrow.setImages(style.nextNormal, style.nextPressed, style.nextDisabled, this, style.arrowWidth,
                            style.arrowHeight);
        addAndMakeVisible(previousArrow);
        addAndMakeVisible(nextArrow);
    }

    // Only the bar's own copy of the style gets this font height.
    style.font.setHeight(style.fontHeight);
}

void PMRevealButton::setShownRecord(const PresetRecord& record)
{
    shownRecord = record;
    repaint();
}

void PMRevealButton::mouseDown(const juce::MouseEvent&)
{
    pressed = true;
    repaint();
}

void PMRevealButton::mouseUp(const juce::MouseEvent& event)
{
    if (!pressed)
        return;

    pressed = false;
    repaint();

    if (isReleaseInside(event, *this) && delegate != nullptr)
        delegate->revealButtonClicked();
}

void PMRevealButton::paint(juce::Graphics& g)
{
    if (style.background.isValid())
        g.drawImage(style.background, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);

    g.setColour(shownRecord.valid ? style.nameColour : style.dimColour);
    g.setFont(style.font);

    // The opacity applies to the colour just set, so the name is drawn at 70% while pressed.
    if (pressed)
        g.setOpacity(pressedOpacity);

    // With arrows the name keeps clear of them, so a long name ends in its ellipsis before an arrow
    // instead of running under it.
    auto nameArea = getLocalBounds();
    if (style.hasImages)
        nameArea = nameArea.reduced(getHeight(), 0);

    g.drawText(shownRecord.name, nameArea, justification, true);
}

void PMRevealButton::resized()
{
    // The arrows are squares as tall as the bar; they get bounds even when the style has no
    // images, in which case they were never added.
    const auto h = getHeight();
    previousArrow.setBounds(0, 0, h, h);
    nextArrow.setBounds(getWidth() - h, 0, h, h);
}

void PMRevealButton::simpleButtonClicked(PMSimpleButton* button)
{
    if (delegate == nullptr)
        return;

    if (button == &previousArrow)
        delegate->showPreviousPreset();
    else if (button == &nextArrow)
        delegate->showNextPreset();
}
