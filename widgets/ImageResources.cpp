/*
 * Finds embedded images by base name plus a suffix in the resource table and decodes them through
 * JUCE's image cache, trying the double-resolution entry first.
 */
#include "widgets/ImageResources.h"

#include "resources/Resources.h"

#include <cstdio>

namespace
{
juce::Image lookUp(const char* name, const char* suffix)
{
    // Resource names are short; a longer one cannot be in the table.
    char fullName[256];
    const int length = std::snprintf(fullName, sizeof(fullName), "%s%s", name, suffix);
    // snprintf returns the length it would have written, so a result at or above the buffer size
    // means the name was cut short.
    if (length < 0 || length >= (int)sizeof(fullName))
        return {};

    int numBytes = 0;
    const char* data = Resources::getNamedResource(fullName, numBytes);
    if (data == nullptr || numBytes < 1)
        return {};
    return juce::ImageCache::getFromMemory(data, numBytes);
}
} // namespace

juce::Image loadImageResource(const char* name)
{
    if (name == nullptr)
        return {};
    if (auto image = lookUp(name, "2x_png"); image.isValid())
        return image;
    return lookUp(name, "_png");
}
