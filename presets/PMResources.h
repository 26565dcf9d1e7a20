#pragma once

#include "resources/Resources.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The preset manager's own art and fonts, embedded without resource names. Every image is stored at
// double resolution and drawn at half its pixel size.
namespace PMResources
{
// An image decoded once through JUCE's image cache.
inline juce::Image image(const char* data, int size)
{
    return juce::ImageCache::getFromMemory(data, size);
}

// Overpass SemiBold: the lists.
juce::Font listFont();

// Overpass Regular: the name field and the dialogue.
juce::Font regularFont();
} // namespace PMResources

// Shorthand for an embedded preset manager image by its base name.
#define TOVI_PM_IMAGE(name)                                                                                  \
    PMResources::image(PresetManagerResources::name##_png, PresetManagerResources::name##_pngSize)
