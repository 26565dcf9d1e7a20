/*
 * Draws the preset lists' thin scroll bar and sizes the list that a viewport scrolls. setList must
 * come first: it attaches the list and gives the vertical bar the scroller's own look-and-feel.
 * Until then, updateListBounds does nothing. Every resize of the viewport re-sizes the list and
 * sends the view back to the top; updateListBounds(true) is how a caller keeps the scroll position
 * instead.
 */
#include "presets/PMScrollableList.h"

namespace
{
constexpr float cornerSize = 2.0f;
// The list stops this far above the viewport's bottom when its rows do not fill it.
constexpr int bottomGap = 5;
} // namespace

// The bar's own x and y are ignored, so the drawing starts at the scroll bar's origin. Track and
// thumb are each drawn 2 pixels shorter than given, which leaves a small gap below each.
void ScrollerLookAndFeel::drawScrollbar(juce::Graphics& g, juce::ScrollBar&, int, int, int width, int height,
                                        bool, int thumbStart, int thumbSize, bool, bool)
{
    g.setColour(juce::Colour(trackColour));
    g.fillRoundedRectangle(0.0f, 0.0f, (float)width, (float)(height - 2), cornerSize);
    g.setColour(juce::Colour(thumbColour));
    g.fillRoundedRectangle(0.0f, (float)thumbStart, (float)width, (float)(thumbSize - 2), cornerSize);
}

PMScrollableList::PMScrollableList() : juce::Viewport(juce::String()) {}

PMScrollableList::~PMScrollableList()
{
    // The destructor body runs before the member look-and-feel is destroyed, so the bar is
    // detached while that object still exists.
    getVerticalScrollBar().setLookAndFeel(nullptr);
}

void PMScrollableList::setList(PMList* listToShow)
{
    setScrollBarsShown(true, false, false, false);
    setScrollBarThickness(scrollBarThickness);
    list = listToShow;
    setViewedComponent(list, false);

    // The colours live on the scroller's own look-and-feel, never on the process-wide default.
    getVerticalScrollBar().setLookAndFeel(&lookAndFeel);
    lookAndFeel.setColour(juce::ScrollBar::backgroundColourId, juce::Colour(0x00000000));
    lookAndFeel.setColour(juce::ScrollBar::trackColourId, juce::Colour(ScrollerLookAndFeel::trackColour));
    lookAndFeel.setColour(juce::ScrollBar::thumbColourId, juce::Colour(ScrollerLookAndFeel::thumbColour));
}

void PMScrollableList::updateListBounds(bool keepPosition)
{
    if (list == nullptr)
        return;

    // Read before the list's bounds change, so the old position can be put back afterwards.
    const auto position = getViewPositionY();
    // With few rows the list fills the viewport less bottomGap; with more rows it is rowHeight
    // times the row count, which is taller than the viewport and makes it scroll.
    const auto height = juce::jmax(getHeight() - bottomGap, PMList::rowHeight * list->getNumItems());
    // The width leaves scrollBarGap pixels free on the right for the bar.
    list->setBounds(0, 0, getWidth() - scrollBarGap, height);
    setViewPosition(0, keepPosition ? position : 0);
}

void PMScrollableList::resized()
{
    juce::Viewport::resized();
    updateListBounds(false);
}
