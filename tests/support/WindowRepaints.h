#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Stands where a window's peer would: installed as a component's cached image (which the component then
// owns), every repaint of the component or of a showing child reaches it as an area and lands here. A
// repaint of everything lands as one area larger than any window. Draws nothing.
struct WindowRepaints final : juce::CachedComponentImage
{
    void paint(juce::Graphics&) override {}
    bool invalidateAll() override
    {
        areas.add(juce::Rectangle<int>(-1, -1, 100000, 100000));
        return true;
    }
    bool invalidate(const juce::Rectangle<int>& area) override
    {
        areas.add(area);
        return true;
    }
    void releaseResources() override {}

    juce::RectangleList<int> areas;
};
