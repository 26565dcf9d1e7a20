#include "editor/WeightSlider.h"

#include "editor/EnvelopeGeometry.h"

#include <cmath>

namespace
{
constexpr double barWidth = 8.0;
constexpr double barLeftOfCentre = 7.0;
constexpr double barInset = 3.0; // above and below the bar
} // namespace

void WeightSlider::paint(juce::Graphics& g)
{
    const double x = getWidth() / 2.0 - barLeftOfCentre;
    const double barHeight = getHeight() - 2.0 * barInset;

    const auto grey = juce::Colour::fromFloatRGBA(0.25f, 0.25f, 0.25f, 1.0f);
    g.setColour(grey);
    g.fillRect(juce::Rectangle<double>(x, barInset, barWidth, barHeight).toFloat());

    if (type >= 1 && type <= 3)
        g.setColour(envelope::weightColour(static_cast<envelope::Page>(type)));

    // The centre line is always lit one pixel, so a weight of 0 still shows where the bar starts.
    const double v = getValue();
    const double length = std::abs(v - 0.5) * barHeight;
    double top = barHeight / 2.0 + barInset;
    if (v > 0.5)
        top -= length;
    g.fillRect(juce::Rectangle<double>(x, top, barWidth, length + 1.0).toFloat());
}
