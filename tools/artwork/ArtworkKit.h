#pragma once

#include <juce_graphics/juce_graphics.h>

// Shared palette, fonts and drawing helpers of the artwork generator. Every image is drawn
// at its final pixel size, so all lengths here are in image pixels.
namespace artwork
{

namespace palette
{
const juce::Colour base{0xff141518};        // window ground
const juce::Colour panel{0xff1d1f23};       // section panels
const juce::Colour raised{0xff282b30};      // button faces
const juce::Colour raisedHover{0xff33373d}; // faces under the pointer or pressed
const juce::Colour edge{0xff34373d};        // one-pixel panel edges
const juce::Colour edgeLight{0xff4a4e56};   // edges of raised parts
const juce::Colour inset{0xff0e0f11};       // slots, wells and displays
const juce::Colour text{0xffeceef1};
const juce::Colour textDim{0xff8d929b};
const juce::Colour accent{0xff38be6c}; // "on", selected and pressed
const juce::Colour accentDeep{0xff1f8a4a};
const juce::Colour learn{0xffe0483e};   // armed MIDI learn
const juce::Colour display{0xffc9ced5}; // light strips under dark text
const juce::Colour ink{0xff2c2f34};     // dark text on light panels

// Envelope page colours, in page order gain, pitch, dynamics, vowel.
const juce::Colour gainPage{0xffd0021b};
const juce::Colour pitchPage{0xff4a90e2};
const juce::Colour dynamicsPage{0xff79b03d};
const juce::Colour vowelPage{0xffd69821};
} // namespace palette

struct Fonts
{
    juce::Typeface::Ptr regular;  // Overpass Regular
    juce::Typeface::Ptr semibold; // Overpass SemiBold
    juce::Typeface::Ptr mono;     // Overpass Mono SemiBold

    // Loads the fonts from the repository's font folder; false when one is missing or unreadable.
    bool load(const juce::File& fontFolder);
};

// A text label placed by its capital height, so capitals sit optically centred in their box.
struct Label
{
    juce::String text;
    juce::Typeface::Ptr typeface;
    float capHeight = 10.0f;
    float tracking = 0.0f; // extra letter spacing, as a fraction of the font height
};

// Draws the label into the area: vertically centred on its capitals, horizontally placed by
// the justification. Shrinks the text when it would not fit the area's width. Returns the
// bounds of the ink drawn.
juce::Rectangle<float> drawLabel(juce::Graphics& g, const Label& label, juce::Rectangle<float> area,
                                 juce::Justification justification, juce::Colour colour);

// Width the label takes at its capital height.
float labelWidth(const Label& label);

// A soft shadow under a path, blurred by the given radius.
void drawSoftShadow(juce::Graphics& g, const juce::Path& shape, juce::Colour colour, int radius,
                    juce::Point<int> offset);

// A vertical two-colour gradient over an area.
juce::ColourGradient verticalGradient(juce::Colour top, juce::Colour bottom, juce::Rectangle<float> area);

// Path helpers.
juce::Path roundedBox(juce::Rectangle<float> area, float cornerSize);
juce::Path topRoundedBox(juce::Rectangle<float> area, float cornerSize);

// A stroke with round ends and joints.
void strokeRound(juce::Graphics& g, const juce::Path& path, float thickness);

} // namespace artwork
