/*
 * Drawing helpers for artwork built with JUCE. Typefaces are loaded from font files. A Label's
 * text is laid out so that its capital letters are label.capHeight tall, shrunk if it is wider
 * than the area, and drawn with its ink aligned horizontally and its capitals centred vertically.
 * The remaining functions wrap JUCE shadows, gradients, rounded boxes and strokes. layOut serves
 * both labelWidth and drawLabel.
 */
#include "tools/artwork/ArtworkKit.h"

namespace artwork
{

namespace
{
juce::Typeface::Ptr loadTypeface(const juce::File& file)
{
    juce::MemoryBlock data;
    // An unreadable or empty file gives nullptr, which makes Fonts::load return false.
    if (!file.loadFileAsData(data) || data.getSize() == 0)
        return nullptr;
    return juce::Typeface::createSystemTypefaceFor(data.getData(), data.getSize());
}

juce::Font makeFont(const Label& label, float height)
{
    juce::Font font(label.typeface);
    font.setHeight(height);
    // The label's tracking becomes JUCE's extra kerning factor, which scales with font height.
    font.setExtraKerningFactor(label.tracking);
    return font;
}

// The bounds of the ink the glyphs leave (glyph boxes would span the font's whole line height).
juce::Rectangle<float> inkBounds(const juce::GlyphArrangement& glyphs)
{
    juce::Path outlines;
    glyphs.createPath(outlines);
    return outlines.getBounds();
}

// Capital height as a fraction of the font height, measured on the glyph "H".
float capHeightRatio(const Label& label)
{
    constexpr float probeHeight = 100.0f;
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText(makeFont(label, probeHeight), "H", 0.0f, 0.0f);
    const auto ink = inkBounds(glyphs);
    // Falls back to 0.7 when "H" leaves no ink, which keeps the division in layOut from being by
    // zero.
    return ink.getHeight() > 0.0f ? ink.getHeight() / probeHeight : 0.7f;
}

struct LaidOutLabel
{
    juce::GlyphArrangement glyphs; // baseline at y = 0, starting at x = 0
    juce::Rectangle<float> ink;
    float capHeight = 0.0f;
};

LaidOutLabel layOut(const Label& label, float maxWidth)
{
    const float ratio = capHeightRatio(label);
    LaidOutLabel laid;
    laid.capHeight = label.capHeight;
    // The font height is the cap height divided by the ratio. For example, a cap height of 7 and a
    // ratio of 0.7 give a font 10 high.
    laid.glyphs.addLineOfText(makeFont(label, label.capHeight / ratio), label.text, 0.0f, 0.0f);
    laid.ink = inkBounds(laid.glyphs);

    // A maxWidth of 0 means no limit, as labelWidth uses. Too-wide text is laid out again with a
    // scaled cap height: ink 200 wide with a limit of 150 scales it by 0.75, and the ink is
    // measured again.
    if (maxWidth > 0.0f && laid.ink.getWidth() > maxWidth)
    {
        const float scale = maxWidth / laid.ink.getWidth();
        laid.capHeight = label.capHeight * scale;
        laid.glyphs.clear();
        laid.glyphs.addLineOfText(makeFont(label, laid.capHeight / ratio), label.text, 0.0f, 0.0f);
        laid.ink = inkBounds(laid.glyphs);
    }
    return laid;
}
} // namespace

bool Fonts::load(const juce::File& fontFolder)
{
    regular = loadTypeface(fontFolder.getChildFile("named/overpassregular.otf"));
    mono = loadTypeface(fontFolder.getChildFile("named/overpassmonosemibold.otf"));
    semibold = loadTypeface(fontFolder.getChildFile("unnamed/overpass_semibold.ttf"));
    // Fonts::load succeeds only if all three faces loaded; any that failed stays null.
    return regular != nullptr && mono != nullptr && semibold != nullptr;
}

float labelWidth(const Label& label)
{
    // The natural ink width, never shrunk.
    return layOut(label, 0.0f).ink.getWidth();
}

juce::Rectangle<float> drawLabel(juce::Graphics& g, const Label& label, juce::Rectangle<float> area,
                                 juce::Justification justification, juce::Colour colour)
{
    const auto laid = layOut(label, area.getWidth());

    // Text is centred on the ink, not the advance widths; left and right justification line up the
    // ink's edge with the area's edge.
    float x = area.getCentreX() - laid.ink.getCentreX();
    if (justification.testFlags(juce::Justification::left))
        x = area.getX() - laid.ink.getX();
    else if (justification.testFlags(juce::Justification::right))
        x = area.getRight() - laid.ink.getRight();

    // Placing the baseline half a cap height below the centre centres the capitals in the area.
    // This uses the cap height after any shrinking.
    const float baseline = area.getCentreY() + laid.capHeight * 0.5f;

    g.setColour(colour);
    laid.glyphs.draw(g, juce::AffineTransform::translation(x, baseline));
    // Returns the drawn ink in the graphics context's coordinates.
    return laid.ink.translated(x, baseline);
}

void drawSoftShadow(juce::Graphics& g, const juce::Path& shape, juce::Colour colour, int radius,
                    juce::Point<int> offset)
{
    juce::DropShadow(colour, radius, offset).drawForPath(g, shape);
}

juce::ColourGradient verticalGradient(juce::Colour top, juce::Colour bottom, juce::Rectangle<float> area)
{
    // A linear gradient running from the area's top edge to its bottom edge.
    return juce::ColourGradient(top, area.getX(), area.getY(), bottom, area.getX(), area.getBottom(), false);
}

juce::Path roundedBox(juce::Rectangle<float> area, float cornerSize)
{
    juce::Path path;
    path.addRoundedRectangle(area, cornerSize);
    return path;
}

juce::Path topRoundedBox(juce::Rectangle<float> area, float cornerSize)
{
    juce::Path path;
    // Only the top two corners are rounded; the bottom corners stay square.
    path.addRoundedRectangle(area.getX(), area.getY(), area.getWidth(), area.getHeight(), cornerSize,
                             cornerSize, true, true, false, false);
    return path;
}

void strokeRound(juce::Graphics& g, const juce::Path& path, float thickness)
{
    // Curved joins and rounded end caps.
    g.strokePath(
        path, juce::PathStrokeType(thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

} // namespace artwork
