#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

// The texts the editor's read-out shows for a parameter being changed, and where the read-out sits.
namespace valueTexts
{
// -100 at or below a gain of 0.00001, else 20 log10 (gain).
float gainToDecibels(float gain) noexcept;

// The plain value the read-out speaks of: the table row's range mapped linearly, for every row.
float plainValue(int parameterIndex, float normalisedValue) noexcept;
// The table row's default as a normalised value.
float normalisedDefault(int parameterIndex) noexcept;

// Reads the current normalised value of any parameter; some texts combine two parameters.
using NormalisedReader = std::function<float(int parameterIndex)>;

// The text for parameter `index` at plain value `plain`. Release texts speak of the release curve of
// the page whose tab is selected (0 gain, 1 pitch, 2 dynamics, 3 vowel).
juce::String format(int index, float plain, const NormalisedReader& normalised, int selectedTab);

// The envelope parameters, whose texts need a wider read-out.
bool isEnvelopeParameter(int index) noexcept;
// The modulation popups' amounts: the read-out follows them without appearing.
bool isModulationAmount(int index) noexcept;

// The read-out's bounds over a widget at (x, y) with width w in its parent, whose own position in its
// parent is parentOffset ((0, 0) for the editor's own children).
juce::Rectangle<int> readOutBounds(int index, juce::Rectangle<int> widgetBounds,
                                   juce::Point<int> parentOffset);
} // namespace valueTexts
