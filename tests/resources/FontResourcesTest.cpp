/*
 * Checks each font embedded in the plug-in: its fixed byte size, lookup by resource name where it
 * has one, and that it loads from memory under the expected family and style. It also checks that
 * each font draws a Western-European character sample, every character with its own glyph rather
 * than the missing-glyph shape. The cases come from the embeddedFonts table, one parameterised
 * instantiation per entry.
 */
#include "resources/Resources.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <ostream>

namespace
{
// One embedded font with its byte pointer, its expected byte size and the family and style it must
// report once loaded.
struct EmbeddedFont
{
    const char* label;
    const char* resourceName; // null for the preset manager's fonts, which have constants only
    const char* data;
    int size;
    int expectedSize;
    const char* family;
    const char* style;
};

// The first two fonts come from Resources and can be looked up by name; the last two come from
// PresetManagerResources and are checked through their constants only.
const EmbeddedFont embeddedFonts[] = {
    {"overpassregular_otf", "overpassregular_otf", Resources::overpassregular_otf,
     Resources::overpassregular_otfSize, 69808, "Overpass", "Regular"},
    {"overpassmonosemibold_otf", "overpassmonosemibold_otf", Resources::overpassmonosemibold_otf,
     Resources::overpassmonosemibold_otfSize, 94504, "Overpass Mono", "SemiBold"},
    {"overpass_regular_ttf", nullptr, PresetManagerResources::overpass_regular_ttf,
     PresetManagerResources::overpass_regular_ttfSize, 116608, "Overpass", "Regular"},
    {"overpass_semibold_ttf", nullptr, PresetManagerResources::overpass_semibold_ttf,
     PresetManagerResources::overpass_semibold_ttfSize, 113844, "Overpass", "SemiBold"},
};

// The fonts are cut down to what a Western-European interface writes; each of these characters must
// have a glyph of its own rather than the fallback box.
const juce::String westernEuropeanSample = juce::CharPointer_UTF8(
    "AZaz09&@?!()[]{}\xc3\x80\xc3\x89\xc3\x8e\xc3\x95\xc3\x9c\xc3\x9f\xc3\xa0\xc3\xa9\xc3\xae\xc3\xb5\xc3"
    "\xbc\xc3\xbf\xc3\xa7\xc3\xb1\xc2\xb0\xc2\xa9\xc5\x92\xc5\x93\xc5\xa0\xc5\xa1\xc5\xbd\xc5\xbe\xc5\xb8"
    "\xc5\x81\xc5\x82\xe2\x82\xac\xe2\x80\x93\xe2\x80\x94\xe2\x80\x98\xe2\x80\x99\xe2\x80\x9c\xe2\x80"
    "\x9d\xe2\x80\x9e\xe2\x80\xa6\xe2\x80\xa2");

// A character no Latin subset keeps: it draws whatever the font shows for a missing glyph.
constexpr juce::juce_wchar absentCharacter = 0x4E2D;

// gtest calls this to print a parameter, so a failure shows the label instead of the struct's raw
// bytes.
void PrintTo(const EmbeddedFont& font, std::ostream* out)
{
    *out << font.label;
}

// Lays the text out on one line from the origin and turns all glyphs into one outline path; the
// tests compare these paths and their bounds.
juce::Path textPath(const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText(font, text, 0.0f, 0.0f);
    juce::Path path;
    glyphs.createPath(path);
    return path;
}

class FontResources : public ::testing::TestWithParam<EmbeddedFont>
{
};

TEST_P(FontResources, HasItsFixedSizeAndIsFoundByName)
{
    const auto& font = GetParam();
    EXPECT_EQ(font.size, font.expectedSize);
    if (font.resourceName != nullptr)
    {
        int size = 0;
        // Name lookup must return the very pointer held by the constant, not just equal bytes.
        EXPECT_EQ(Resources::getNamedResource(font.resourceName, size), font.data);
        EXPECT_EQ(size, font.expectedSize);
    }
}

TEST_P(FontResources, LoadsFromMemoryUnderItsFamilyName)
{
    const auto& font = GetParam();
    // The typeface is built from the embedded bytes alone, so the family and style checked below
    // come from the font data.
    auto typeface = juce::Typeface::createSystemTypefaceFor(font.data, (size_t)font.size);
    ASSERT_NE(typeface, nullptr);
    EXPECT_EQ(typeface->getName(), font.family);
    EXPECT_EQ(typeface->getStyle(), font.style);
}

TEST_P(FontResources, DrawsWesternEuropeanText)
{
    const auto& font = GetParam();
    auto typeface = juce::Typeface::createSystemTypefaceFor(font.data, (size_t)font.size);
    ASSERT_NE(typeface, nullptr);
    const juce::Font face(typeface);
    const auto sized = face.withHeight(24.0f);

    const auto bounds =
        textPath(sized, juce::CharPointer_UTF8("Tovi Mixed Voices 0123 \xc3\xa4\xc3\xb6\xc3\xbc"))
            .getBounds();
    EXPECT_FALSE(bounds.isEmpty());
    // A line of text at height 24 that is wider than 100 units shows that real glyphs were laid
    // out.
    EXPECT_GT(bounds.getWidth(), 100.0f);

    // The outline drawn for a character the font lacks; any sample character whose outline equals
    // it is showing the fallback.
    const auto missing = textPath(sized, juce::String::charToString(absentCharacter));
    for (auto c : westernEuropeanSample)
    {
        const auto glyph = textPath(sized, juce::String::charToString(c));
        EXPECT_FALSE(glyph.isEmpty()) << "U+" << juce::String::toHexString((int)c).toStdString();
        EXPECT_FALSE(glyph == missing) << "U+" << juce::String::toHexString((int)c).toStdString();
    }
}

// The label becomes each instantiation's test name.
INSTANTIATE_TEST_SUITE_P(EmbeddedFonts, FontResources, ::testing::ValuesIn(embeddedFonts),
                         [](const auto& info) { return std::string(info.param.label); });
} // namespace
