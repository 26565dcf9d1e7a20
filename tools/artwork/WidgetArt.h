#pragma once

#include "tools/artwork/ArtworkKit.h"

// Painters of the widget kit's images: knobs, fader handles, LEDs, switches and the image
// buttons. Each paints the whole image it is given, at that image's size.
namespace artwork
{

// The faces of a button: at rest, under the pointer (or held), and selected or switched on.
enum class Face
{
    normal,
    hover,
    active
};

enum class Wave
{
    sine,
    sineAlt,
    triangle,
    square,
    saw
};

void paintKnob(juce::Image& image);
void paintFaderHandle(juce::Image& image); // the handle's long side follows the image's
void paintLed(juce::Image& image, juce::Colour colour, bool lit);
void paintSwitch(juce::Image& image, bool on);
void paintEnvelopeHandle(juce::Image& image, bool curveHandle, bool active);

void paintTab(juce::Image& image, const Fonts& fonts, const juce::String& text, juce::Colour pageColour,
              Face face);
void paintLearnButton(juce::Image& image, const Fonts& fonts, Face face);
void paintSetupButton(juce::Image& image, const Fonts& fonts, Face face);
void paintModButton(juce::Image& image, Face face);
void paintVoiceButton(juce::Image& image, int voiceCount, Face face);
void paintWaveButton(juce::Image& image, Wave wave, Face face);
void paintPresetArrow(juce::Image& image, bool pointsLeft, Face face);
void paintDropdownArrow(juce::Image& image, bool dark, bool hover);
void paintZoomButton(juce::Image& image);

// A title in dark capitals on a transparent ground, for light panels.
void paintTitle(juce::Image& image, const Fonts& fonts, const juce::String& text);

} // namespace artwork
