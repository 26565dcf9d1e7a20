/*
 * Turns parameter values into the texts and positions of the editor's value read-outs. format
 * picks a rule by parameter index; most rules use the passed value v, but some read normalised
 * values through the reader n, including other indices, so an envelope's time and curve are shown
 * together. The plain and default helpers map between the parameter table's ranges and 0..1, and
 * readOutBounds places a read-out box centred over a widget.
 */
#include "editor/ValueTexts.h"

#include "processor/ParameterTable.h"

#include <algorithm>
#include <cmath>

namespace valueTexts
{
namespace
{
// Gains at or below this give -100 dB, which decibelText shows as "-inf dB".
constexpr float silentGain = 0.00001f;
constexpr float silentDecibels = -100.0f;
constexpr float highestDecibels = 6.0f;
constexpr float envelopeSeconds = 5.0f; // envelope times grow with the square of the control
constexpr float pitchLfoCents = 160.0f;
constexpr int pitchBendSemitones = 24;

constexpr int readOutHeight = 18;
constexpr int narrowWidth = 50;
constexpr int wideWidth = 150;

bool isValidIndex(int index) noexcept
{
    return index >= 0 && index < numParameters;
}

juce::String percentText(float x)
{
    return juce::String(x * 100.0f, 1) + "%";
}

juce::String decibelText(float gain, bool absolute)
{
    // Clamped to +6 dB, with one decimal at or below -10 dB and two above it: gain 0.1 gives
    // "-20.0 dB", 0.5 gives "-6.02 dB".
    float d = std::min(gainToDecibels(gain), highestDecibels);
    const int decimals = d <= -10.0f ? 1 : 2;
    // With absolute set, the sign is dropped and the size clamped to 6 again, after the decimals
    // were chosen from the signed value.
    if (absolute)
        d = std::min(std::abs(d), highestDecibels);
    if (d < -99.99f)
        return "-inf dB";
    return juce::String(d, decimals) + " dB";
}

float envelopeTime(float normalised) noexcept
{
    // Quadratic: 0.5 gives 1.25 s, 1 gives 5 s.
    return envelopeSeconds * normalised * normalised;
}

juce::String curvePercent(float normalised)
{
    // Maps 0..1 to -100..+100: 0.25 gives "-50.0%".
    return juce::String((2.0f * normalised - 1.0f) * 100.0f, 1) + "%";
}

juce::String attackText(int timeIndex, int curveIndex, const NormalisedReader& n)
{
    return "Attack: " + juce::String(envelopeTime(n(timeIndex)), 2) +
           "s, Curve: " + curvePercent(n(curveIndex));
}

juce::String releaseText(int selectedTab, const NormalisedReader& n)
{
    constexpr int envelopeRelease = 16;
    constexpr int releaseCurveByTab[] = {12, 18, 26, 22}; // gain, pitch, dynamics, vowel
    // A tab outside 0..3 uses the gain curve; the time always comes from index 16, whatever the
    // tab.
    const int curve = releaseCurveByTab[selectedTab >= 0 && selectedTab < 4 ? selectedTab : 0];
    return "Release: " + juce::String(envelopeTime(n(envelopeRelease)), 2) +
           "s, Curve: " + curvePercent(n(curve));
}

bool isOneOf(int index, std::initializer_list<int> set) noexcept
{
    return std::find(set.begin(), set.end(), index) != set.end();
}
} // namespace

float gainToDecibels(float gain) noexcept
{
    return gain <= silentGain ? silentDecibels : 20.0f * std::log10(gain);
}

float plainValue(int index, float normalised) noexcept
{
    if (!isValidIndex(index))
        return normalised;
    const auto& row = parameterTable[(size_t)index];
    // Linear over the table's range: with min 0 and max 2, 0.25 gives 0.5. An unknown index
    // returns its input unchanged.
    return row.minValue + (row.maxValue - row.minValue) * normalised;
}

float normalisedDefault(int index) noexcept
{
    if (!isValidIndex(index))
        return 0.0f;
    const auto& row = parameterTable[(size_t)index];
    // The inverse mapping: min 0, max 2 and default 1 give 0.5.
    return (row.defaultValue - row.minValue) / (row.maxValue - row.minValue);
}

bool isEnvelopeParameter(int index) noexcept
{
    return isOneOf(index, {11, 12, 13, 16, 17, 18, 19, 21, 22, 23, 25, 26, 27});
}

bool isModulationAmount(int index) noexcept
{
    // Index 37 lies between the two ranges and is left out; format shows it as a controller
    // attack.
    return (index >= 31 && index <= 36) || (index >= 38 && index <= 40);
}

juce::String format(int index, float v, const NormalisedReader& n, int selectedTab)
{
    if (index == 51 || index == 53) // reverb level, output gain
        return decibelText(v, false);
    if (index == 49) // reverb size
        return percentText(v / 2.0f);
    if (index == 52) // room level
        return decibelText(v / 3.0f, false);
    if (isOneOf(index, {4, 6, 8, 10})) // LFO rates
        return juce::String(v, 3) + " Hz";
    if (index == 37 || index == 41) // controller attacks
        return juce::String(v, 2) + " s";
    if (index == 30) // pitch-bend range in semitones
        return juce::String((int)std::lround(n(30) * (float)pitchBendSemitones));
    if (index == 59 || index == 60) // legato glide and tween
        return juce::String((int)(1000.0f * v * v)) + " ms";
    // Each pair is an envelope's curve and time index; either one shows both, time first.
    if (index == 11 || index == 13)
        return attackText(13, 11, n);
    if (index == 17 || index == 19)
        return attackText(19, 17, n);
    if (index == 25 || index == 27)
        return attackText(27, 25, n);
    if (index == 21 || index == 23)
        return attackText(23, 21, n);
    if (isOneOf(index, {12, 16, 18, 22, 26}))
        return releaseText(selectedTab, n);
    if (index == 14) // gain decay
        return juce::String(envelopeTime(v), 2) + " s";
    if (index == 15) // gain sustain
        return decibelText(v, false);
    if (index == 46 || index == 47) // body, nose: bipolar
        return percentText(2.0f * v - 1.0f);
    if (index == 9) // gain LFO range: how deep the gain dips
        return decibelText((1.0f - n(9)) * 0.5f + 0.5f, true);
    if (index == 3) // pitch LFO range
        return juce::String(n(3) * pitchLfoCents, 1) + " c";
    return percentText(v);
}

juce::Rectangle<int> readOutBounds(int index, juce::Rectangle<int> widget, juce::Point<int> parentOffset)
{
    const bool wide = isEnvelopeParameter(index);
    const int width = wide ? wideWidth : narrowWidth;
    // Centres the box over the widget: half the narrow width is 25, and 50 more makes 75, half the
    // wide width. A widget at x 100 and 40 wide, with no offset, gives 95 narrow or 45 wide.
    double left = widget.getWidth() / 2.0 + widget.getX() + parentOffset.x - 25.0;
    if (wide)
        left -= 50.0;
    const bool verticalFader = index == 46 || index == 47 || index == 48;
    // Read-outs sit 22 pixels above most widgets and 11 above widgets 46 to 48.
    const float top = (float)(widget.getY() + parentOffset.y) - (verticalFader ? 11.0f : 22.0f);
    return {(int)left, (int)top, width, readOutHeight};
}
} // namespace valueTexts
