#pragma once

#include "tools/artwork/ContactSheet.h"

#include <map>

// Mock-ups that place the generated images the way the editor and the preset manager draw
// them, at their drawn sizes, so the set can be judged together on the contact sheet.
namespace artwork
{

using ImagesByFileName = std::map<juce::String, juce::Image>;

std::vector<SheetEntry> makePreviews(const ImagesByFileName& images, const Fonts& fonts);

} // namespace artwork
