#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The preset bar's look, built by its host and copied by the preset manager. A plain value: copies share
// the font and the images.
struct PMStyle
{
    PMStyle() = default;

    // A style with arrows.
    PMStyle(const juce::Font& font, float fontHeight, const juce::Image& background, juce::Colour nameColour,
            juce::Colour dimColour, const juce::Image& previousNormal, const juce::Image& previousPressed,
            const juce::Image& previousDisabled, const juce::Image& nextNormal,
            const juce::Image& nextPressed, const juce::Image& nextDisabled, float arrowWidth,
            float arrowHeight)
        : font(font), fontHeight(fontHeight), background(background), nameColour(nameColour),
          dimColour(dimColour), previousNormal(previousNormal), previousPressed(previousPressed),
          previousDisabled(previousDisabled), nextNormal(nextNormal), nextPressed(nextPressed),
          nextDisabled(nextDisabled), arrowWidth(arrowWidth), arrowHeight(arrowHeight), hasImages(true)
    {
    }

    juce::Font font;
    float fontHeight = 14.0f;
    juce::Image background; // drawn over the whole bar when valid
    juce::Colour nameColour{0xffffffff};
    juce::Colour dimColour{0xffff0000}; // the name of a state that is not a stored preset
    juce::Image previousNormal, previousPressed, previousDisabled;
    juce::Image nextNormal, nextPressed, nextDisabled;
    float arrowWidth = 0.0f;
    float arrowHeight = 0.0f;
    bool hasImages = false; // without images the bar has no arrows
};
