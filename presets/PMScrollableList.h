#pragma once

#include "presets/PMList.h"

// The thin scroll bar of the preset manager's lists: a rounded track with a rounded thumb.
class ScrollerLookAndFeel : public juce::LookAndFeel_V4
{
public:
    static constexpr juce::uint32 trackColour = 0xff4e4e4e;
    static constexpr juce::uint32 thumbColour = 0xffcccccc;

    void drawScrollbar(juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height,
                       bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool isMouseOver,
                       bool isMouseDown) override;
};

// A viewport showing one PMList (not owned) with a vertical scroll bar when the rows need one.
class PMScrollableList : public juce::Viewport
{
public:
    static constexpr int scrollBarThickness = 4;
    // Room beside the rows for the scroll bar.
    static constexpr int scrollBarGap = 8;

    PMScrollableList();
    ~PMScrollableList() override;

    void setList(PMList* list);

    // Sizes the list to its rows (at least the visible height less 5) and keeps the scroll position or
    // returns to the top.
    void updateListBounds(bool keepPosition);

    void resized() override;

private:
    ScrollerLookAndFeel lookAndFeel;
    PMList* list = nullptr;
};
