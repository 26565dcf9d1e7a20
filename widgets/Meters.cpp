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
    litCount = countLitLeds();
    repaintWidget();
}

void Meters::setLevel(float decibels)
{
    level = decibels;
    // The editor sets the level on every timer tick; most ticks change no LED.
    const int lit = countLitLeds();
    if (lit == litCount)
        return;
    litCount = lit;
    repaintWidget();
}

float Meters::threshold(int led) const noexcept
{
    // Dividing by the count, not count - 1, keeps the top LED's threshold below +5 dB.
    return std::pow((float)led / (float)ledCount, 0.5f) * thresholdRange - 100.0f;
}

int Meters::countLitLeds() const noexcept
{
    if (!(level > silentBelow))
        return 0;
    int lit = 0;
    while (lit < ledCount && level - lightingMargin > threshold(lit))
        ++lit;
    return lit;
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
    g.setOpacity(1.0f);

    for (int i = 0; i < ledCount; ++i)
    {
        const juce::Image* image = &offImage;
        if (i < litCount)
        {
            const float t = threshold(i);
            image = t > redAbove ? &redImage : t > yellowAbove ? &yellowImage : &greenImage;
        }
        if (image->isValid())
            g.drawImage(*image, {(float)i * spacing, 0.0f, ledSize, ledSize},
                        juce::RectanglePlacement::stretchToFit);
    }
}
