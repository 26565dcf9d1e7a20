#pragma once

#include "tools/artwork/ArtworkKit.h"

#include <vector>

// One picture of every generated image, each under its file name and pixel size, so the whole
// set can be looked over at once.
namespace artwork
{

struct SheetEntry
{
    juce::String caption;
    juce::Image image;
};

struct SheetSection
{
    juce::String title;
    std::vector<SheetEntry> entries;
    int maxShownWidth = 480; // larger images are shown scaled down to fit
    int maxShownHeight = 240;
};

juce::Image makeContactSheet(const std::vector<SheetSection>& sections, const Fonts& fonts);

} // namespace artwork
