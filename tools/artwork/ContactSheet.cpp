/*
 * Lays every generated image out on one fixed-width sheet, each under its section title with its
 * caption and source pixel size, then draws the sheet. layOut does all the placement first and
 * records rectangles that point back at the entries of the sections it was given, so
 * makeContactSheet must lay out and draw from the same unchanged sections. The drawing pass only
 * walks the recorded titles and pictures. Small images are enlarged by a whole factor and drawn
 * with low resampling quality, and larger ones are scaled down with high quality.
 */
#include "tools/artwork/ContactSheet.h"

namespace artwork
{

namespace
{
constexpr int sheetWidth = 2000;
constexpr int margin = 24;
constexpr int gap = 16;
constexpr int minimumCellWidth = 150;
constexpr int captionHeight = 40;
constexpr int titleHeight = 40;

// Big images are shown smaller, small ones enlarged by a whole factor so their pixels stay crisp.
juce::Rectangle<int> shownSize(const juce::Image& image, const SheetSection& section)
{
    // Images up to 64 pixels on their longer side are enlarged by 128 / size, capped at 8: a 6 x 6
    // LED becomes 48 x 48 (128 / 6 = 21, capped to 8), and a 24 x 24 icon becomes 120 x 120
    // (factor 5).
    constexpr int enlargedUpTo = 128, largestFactor = 8;
    const int w = image.getWidth(), h = image.getHeight();
    const int largest = std::max(w, h);
    if (largest <= enlargedUpTo / 2)
    {
        const int factor = std::min(largestFactor, enlargedUpTo / largest);
        return {w * factor, h * factor};
    }
    // Anything larger only shrinks. With the default 480 x 240 limits, a 2048 x 670 page takes
    // min(1, 0.234, 0.358) and is shown at 480 x 157. The max keeps a sliver at least one pixel
    // wide or high.
    const float scale =
        std::min({1.0f, (float)section.maxShownWidth / (float)w, (float)section.maxShownHeight / (float)h});
    return {std::max(1, juce::roundToInt((float)w * scale)), std::max(1, juce::roundToInt((float)h * scale))};
}

// One image's place on the sheet. entry points into the sections passed to layOut, so it holds
// only while those stay alive and unchanged.
struct Placed
{
    const SheetEntry* entry;
    juce::Rectangle<int> picture;
    juce::Rectangle<int> caption;
};

struct Layout
{
    std::vector<std::pair<juce::String, juce::Rectangle<int>>> titles;
    std::vector<Placed> pictures;
    int height = 0;
};

Layout layOut(const std::vector<SheetSection>& sections)
{
    Layout layout;
    int y = margin;
    for (const auto& section : sections)
    {
        layout.titles.push_back({section.title, {margin, y, sheetWidth - 2 * margin, titleHeight}});
        y += titleHeight;

        int x = margin, rowHeight = 0;
        for (const auto& entry : section.entries)
        {
            const auto size = shownSize(entry.image, section);
            // A cell is never narrower than 150, which leaves the two caption lines room. With
            // 16-pixel gaps, eleven such cells fit a row: the eleventh ends at 24 + 10 x 166 + 150
            // = 1834, and a twelfth would end at 2000, past 1976.
            const int cellWidth = std::max(size.getWidth(), minimumCellWidth);
            // Wraps when the cell would cross the right margin, but never at the start of a row,
            // so a cell wider than the row sits alone on its row instead of first opening an empty
            // one.
            if (x + cellWidth > sheetWidth - margin && x > margin)
            {
                x = margin;
                y += rowHeight + gap;
                rowHeight = 0;
            }
            layout.pictures.push_back({&entry,
                                       {x, y, size.getWidth(), size.getHeight()},
                                       {x, y + size.getHeight() + 4, cellWidth, captionHeight}});
            // The row's height is its tallest picture plus the 4-pixel gap and the 40-pixel
            // caption.
            rowHeight = std::max(rowHeight, size.getHeight() + 4 + captionHeight);
            x += cellWidth + gap;
        }
        // Sections are parted by a double gap. An empty section still advances by its title plus
        // 32 pixels.
        y += rowHeight + gap * 2;
    }
    layout.height = y + margin;
    return layout;
}

void fillChecks(juce::Graphics& g, juce::Rectangle<int> area)
{
    // A checkerboard behind each picture makes transparent pixels visible. Each row of checks
    // starts one check later than the row above, and the intersection clips the last checks at the
    // right and bottom edges.
    constexpr int check = 8;
    g.setColour(juce::Colour(0xff5b5d61));
    g.fillRect(area);
    g.setColour(juce::Colour(0xff6b6d72));
    for (int cy = area.getY(); cy < area.getBottom(); cy += check)
        for (int cx = area.getX() + (((cy - area.getY()) / check) % 2) * check; cx < area.getRight();
             cx += 2 * check)
            g.fillRect(juce::Rectangle<int>(cx, cy, check, check).getIntersection(area));
}
} // namespace

juce::Image makeContactSheet(const std::vector<SheetSection>& sections, const Fonts& fonts)
{
    const auto layout = layOut(sections);
    // The sheet is opaque RGB filled with the base colour, so its PNG carries no alpha.
    juce::Image sheet(juce::Image::RGB, sheetWidth, layout.height, true);
    juce::Graphics g(sheet);
    g.fillAll(palette::base);

    for (const auto& [title, area] : layout.titles)
        drawLabel(g, {title, fonts.semibold, 16.0f, 0.05f}, area.toFloat(), juce::Justification::left,
                  palette::text);

    for (const auto& placed : layout.pictures)
    {
        const auto& image = placed.entry->image;
        fillChecks(g, placed.picture);
        // Enlargement is detected by comparing the shown width with the source width. Low quality
        // keeps the whole-factor pixels as sharp blocks, and shrinking uses high quality.
        const bool enlarged = placed.picture.getWidth() > image.getWidth();
        g.setImageResamplingQuality(enlarged ? juce::Graphics::lowResamplingQuality
                                             : juce::Graphics::highResamplingQuality);
        g.drawImage(image, placed.picture.toFloat());

        const auto caption = placed.caption.toFloat();
        drawLabel(g, {placed.entry->caption, fonts.regular, 10.0f, 0.0f}, caption.withHeight(18.0f),
                  juce::Justification::left, palette::text);
        // The second caption line reports the source image's pixel size, not the size it is shown
        // at.
        drawLabel(g,
                  {juce::String(image.getWidth()) + " x " + juce::String(image.getHeight()), fonts.regular,
                   10.0f, 0.0f},
                  caption.withTrimmedTop(19.0f).withHeight(18.0f), juce::Justification::left,
                  palette::textDim);
    }
    return sheet;
}

} // namespace artwork
