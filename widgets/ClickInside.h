#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Whether a release at event's position (the widget's own integer coordinates) ends a click.
namespace ClickInside
{
// Kit buttons, switches, the drop-down face and tabs count the right and bottom edges as inside.
inline bool withEdges(const juce::MouseEvent& event, const juce::Component& widget) noexcept
{
    return event.x >= 0 && event.x <= widget.getWidth() && event.y >= 0 && event.y <= widget.getHeight();
}

// Radio buttons do not.
inline bool withoutEdges(const juce::MouseEvent& event, const juce::Component& widget) noexcept
{
    return event.x >= 0 && event.x < widget.getWidth() && event.y >= 0 && event.y < widget.getHeight();
}
} // namespace ClickInside
