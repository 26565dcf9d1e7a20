#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's fonts, made once per process and shared by every editor and widget: Overpass Regular
// (the widgets' texts), a second Overpass Regular, and Overpass Mono SemiBold (the version label).
// Use-counted: the first acquire makes the set, the release that brings the count back to 0 deletes it.
//
// The fonts are shared objects whose height changes with every use, so each user sets the height it
// needs immediately before drawing (regular (h), monoSemibold (h)) and never relies on a height left
// by another. Message thread only.
class SharedFontSet
{
public:
    // Takes one use. When a set exists the fonts passed in are dropped and the existing set returned.
    static SharedFontSet* acquire(juce::Font regularFont, juce::Font secondRegularFont,
                                  juce::Font monoSemiboldFont);
    // Makes the three fonts from the embedded Overpass data and acquires with them.
    static SharedFontSet* acquireEmbeddedFonts();
    // Gives one use back; the last one deletes the set.
    static void release();
    // The current set, or null when no one holds it.
    static SharedFontSet* instance() noexcept;

    juce::Font& regular(float height);
    juce::Font& monoSemibold(float height);

    // Sets the shared regular font at the given height on g; the font g already has when no set exists.
    static void useRegularFont(juce::Graphics& g, float height);

private:
    SharedFontSet(juce::Font regularFont, juce::Font secondRegularFont, juce::Font monoSemiboldFont);

    juce::Font regularFont;
    juce::Font secondRegularFont;
    juce::Font monoSemiboldFont;
};
