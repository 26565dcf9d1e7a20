#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// The number a text starts with, read as JUCE's String::getDoubleValue reads it: leading whitespace, a
// sign, digits with at most one '.', an exponent, and whatever follows ignored ("  12.5 dB" gives 12.5).
// Nothing when the text gives no finite number: no digits, "nan", "inf", or beyond a double's range.
//
// JUCE's reader overflows an int on an exponent of ten or more digits, so this one gathers the digits
// itself and hands std::strtod a short copy with the exponent already bounded. The copy holds no decimal
// point, so '.' is the point whatever the C locale says.
std::optional<double> readNumberText(const juce::String& text) noexcept;
