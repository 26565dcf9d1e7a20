#include "presets/PMResources.h"

namespace PMResources
{
// Each call makes its own typeface: none outlives the components that use it, so nothing is left for
// static destruction after JUCE has shut down.
juce::Font listFont()
{
    return juce::Font(
        juce::Typeface::createSystemTypefaceFor(PresetManagerResources::overpass_semibold_ttf,
                                                (size_t)PresetManagerResources::overpass_semibold_ttfSize));
}

juce::Font regularFont()
{
    return juce::Font(
        juce::Typeface::createSystemTypefaceFor(PresetManagerResources::overpass_regular_ttf,
                                                (size_t)PresetManagerResources::overpass_regular_ttfSize));
}
} // namespace PMResources
