#pragma once

#include "tools/artwork/ArtworkKit.h"

// Painters of the large and framed images: page backgrounds, the settings panel, the shadow
// and frame tiles, the preset manager's buttons and labels, and the plug-in icon.
namespace artwork
{

// Envelope pages in tab order.
enum class Page
{
    gain,
    pitch,
    dynamics,
    vowel
};

// Grid position of a tile in a three-by-three frame: column and row 0 (west or north) to 2.
struct Tile
{
    int column;
    int row;
};

void paintPageBackground(juce::Image& image, Page page, const Fonts& fonts);
void paintSettingsPanel(juce::Image& image, const Fonts& fonts);
void paintModalShadow(juce::Image& image);                // the whole three-by-three frame
void paintModalShadowTile(juce::Image& image, Tile tile); // one tile of it
void paintAppIcon(juce::Image& image);

void paintPresetFrameTile(juce::Image& image, Tile tile);
void paintPresetLabel(juce::Image& image, const Fonts& fonts, const juce::String& text);
void paintTrashIcon(juce::Image& image, juce::Colour colour);

enum class PresetIcon
{
    none,
    plus,
    check,
    load,
    exportOut
};

// A preset manager button face: a rounded face in a translucent colour, an optional icon and
// its label.
struct PresetButton
{
    juce::String text;
    juce::Colour faceColour; // opaque; faceAlpha applies
    juce::uint8 faceAlpha;
    juce::Colour iconColour;
    PresetIcon icon;
    juce::Colour textColour;
};

void paintPresetButton(juce::Image& image, const Fonts& fonts, const PresetButton& button);

} // namespace artwork
