#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Renders components headless and writes PNG snapshots for a person to look at.
namespace Snapshots
{
// The component and its children painted into an image at the given scale, over background (left
// transparent when the background is transparent).
juce::Image render(juce::Component& component, float scale = 1.0f,
                   juce::Colour background = juce::Colours::transparentBlack);

// Writes <build>/snapshots/<area>/<name>@1x.png and <name>@2x.png. Returns false when a file could not
// be written.
bool write(juce::Component& component, const juce::String& area, const juce::String& name,
           juce::Colour background = juce::Colour(0xff1e2024));

juce::File folder(const juce::String& area);
} // namespace Snapshots
