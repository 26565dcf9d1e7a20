/*
 * Implements the value box. It starts fully transparent and ignores the mouse. setLevel clamps the
 * fade and applies it as the component's alpha without going through the repaint counter.
 */
#include "widgets/THChangeView.h"

#include "widgets/SharedFontSet.h"

namespace
{
const juce::Colour boxColour(0xd926262b);
const juce::Colour textColour(0xbfffffff);
constexpr float fontHeight = 12.0f;
} // namespace

THChangeView::THChangeView()
{
    setInterceptsMouseClicks(false, false);
    setAlpha(0.0f);
}

void THChangeView::setText(const juce::String& newText)
{
    text = newText;
    repaintWidget();
}

void THChangeView::setLevel(float newLevel)
{
    // Example: a level of 1.5 is stored and applied as 1, and -0.2 as 0.
    level = juce::jlimit(0.0f, 1.0f, newLevel);
    setAlpha(level);
}

void THChangeView::paint(juce::Graphics& g)
{
    g.fillAll(boxColour);
    g.setColour(textColour);
    g.drawRect(getLocalBounds(), 1);
    SharedFontSet::useRegularFont(g, fontHeight);
    g.drawText(text, getLocalBounds(), juce::Justification::centred, true);
}
