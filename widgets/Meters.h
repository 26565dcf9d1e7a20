#pragma once

#include "widgets/RepaintCounter.h"

// A row of LED images showing a level in dB. LED i of n lights once the level exceeds its threshold
// sqrt (i / n) x 105 - 100 dB by more than 2 dB; LEDs above -3 dB are red, above -13 dB yellow, the
// rest green. Levels at or below -99.9 dB light nothing. The thresholds rise with i, so the lit LEDs
// are always the first ones and their count is all a paint shows of the level. Ignores the mouse.
class Meters : public juce::Component
{
public:
    static constexpr float silence = -100.0f;

    Meters();

    void setLedSize(float size);
    void setLedCount(int count);
    // Stores the level (dB); repaints only when it lights a different number of LEDs.
    void setLevel(float decibels);
    float getLevel() const noexcept { return level; }
    // How many LEDs the stored level lights.
    int getLitCount() const noexcept { return litCount; }
    // The faces, for owners that draw their own.
    void setImages(const juce::Image& green, const juce::Image& yellow, const juce::Image& red,
                   const juce::Image& off);

    void paint(juce::Graphics& g) override;

    void repaintWidget() { repaints.repaint(*this); }
    int getRepaintCount() const noexcept { return repaints.getCount(); }

private:
    float threshold(int led) const noexcept;
    int countLitLeds() const noexcept;

    float ledSize = 4.0f;
    int ledCount = 0;
    float level = silence;
    int litCount = 0;
    juce::Image greenImage;
    juce::Image yellowImage;
    juce::Image redImage;
    juce::Image offImage;
    RepaintCounter repaints;
};
