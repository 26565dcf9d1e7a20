#pragma once

#include "tools/artwork/ArtworkKit.h"

#include <functional>
#include <vector>

// Every image the plug-in embeds: its file name, its pixel size and the painter that draws it.
namespace artwork
{

struct ImageSpec
{
    juce::String fileName;
    int width;
    int height;
    std::function<void(juce::Image&, const Fonts&)> paint;
};

// The images looked up by resource name; a file "knob_48_front2x.png" becomes the resource
// "knob_48_front2x_png".
std::vector<ImageSpec> namedImages();

// The preset manager's images, embedded without resource names.
std::vector<ImageSpec> unnamedImages();

} // namespace artwork
