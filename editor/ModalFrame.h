#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// The shadow frame around the editor's popup panels: eight images around the panel's bounds.
namespace modalFrame
{

// The images in the order N, W, E, S, NW, NE, SW, SE.
std::array<juce::Image, 8> loadShadowImages();

// Draws the frame over the whole of (0, 0, width, height): 11-pixel corners, stretched edges.
void paintShadow(juce::Graphics& g, const std::array<juce::Image, 8>& images, int width, int height);

} // namespace modalFrame
