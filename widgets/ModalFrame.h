#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// The shadow frame around popup panels and open lists: eight images around the panel's bounds.
namespace modalFrame
{

// The images in the order N, W, E, S, NW, NE, SW, SE.
std::array<juce::Image, 8> loadShadowImages();

// Draws the frame over the whole of (0, 0, width, height), opaque: 11-pixel corners, stretched edges;
// an edge with no room left is not drawn.
void paintShadow(juce::Graphics& g, const std::array<juce::Image, 8>& images, int width, int height);

} // namespace modalFrame
