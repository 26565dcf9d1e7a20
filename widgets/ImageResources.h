#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The embedded image of a base name: the double-resolution entry (name + "2x_png") when there is one,
// else name + "_png", else a null image. Each image is decoded once per process through JUCE's image
// cache and shared by every widget and editor that asks for it.
juce::Image loadImageResource(const char* name);
