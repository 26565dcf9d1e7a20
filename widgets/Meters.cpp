#include "widgets/Meters.h"

#include "widgets/ImageResources.h"

#include <cmath>

namespace
{
constexpr float thresholdRange = 105.0f;
constexpr float redAbove = -3.0f;
constexpr float yellowAbove = -13.0f;
constexpr float lightingMargin = 2.0f;
constexpr float silentBelow = -99.9f;
} // namespace

Meters::Meters()
{
    setInterceptsMouseClicks(false, false);
    greenImage = loadImageResource("led_master_green");
    yellowImage = loadImageResource("led_master_yellow");
    redImage = loadImageResource("led_master_red");
    offImage = loadImageResource("led_master_off");
}

void Meters::setLedSize(float size)
{
    ledSize = size;
    repaintWidget();
}

void Meters::setLedCount(int count)
{
    ledCount = juce::jmax(0, count);
    repaintWidget();
}

void Meters::setLevel(float decibels)
{
    level = decibels;
    repaintWidget();
}

void Meters::setImages(const juce::Image& green, const juce::Image& yellow, const juce::Image& red,
                       const juce::Image& off)
{
    greenImage = green;
    yellowImage = yellow;
    redImage = red;
    offImage = off;
    repaintWidget();
}

void Meters::paint(juce::Graphics& g)
{
    if (ledCount <= 0)
        return;

    // The first LED starts at x 0 and the last ends at the right edge; a single LED sits at x 0.
    const float spacing = ledCount > 1 ? ((float)getWidth() - ledSize) / (float)(ledCount - 1) : 0.0f;
    const bool audible = level > silentBelow;
    g.setOpacity(1.0f);

    for (int i = 0; i < ledCount; ++i)
    {
        // Dividing by the count, not count - 1, keeps the top LED's threshold below +5 dB.
        const float threshold = std::pow((float)i / (float)ledCount, 0.5f) * thresholdRange - 100.0f;
        const bool lit = audible && level - lightingMargin > threshold;
        const juce::Image* image = &offImage;
        if (lit)
            image = threshold > redAbove ? &redImage : threshold > yellowAbove ? &yellowImage : &greenImage;
        if (image->isValid())
            g.drawImage(*image, {(float)i * spacing, 0.0f, ledSize, ledSize},
                        juce::RectanglePlacement::stretchToFit);
    }
}
