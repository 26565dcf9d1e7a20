#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Every change of a widget's look repaints the whole widget through one of these, so the repaints a
// change causes can be counted (by tests, and by the editor's benchmark per timer tick).
class RepaintCounter
{
public:
    void repaint(juce::Component& widget)
    {
        ++count;
        widget.repaint();
    }

    int getCount() const noexcept { return count; }

private:
    int count = 0;
};
