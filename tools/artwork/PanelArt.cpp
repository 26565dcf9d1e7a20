#include "tools/artwork/PanelArt.h"

#include <cmath>

namespace artwork
{

namespace
{
// The page backgrounds and the settings panel are double-resolution images of a layout
// designed in single-resolution pixels; they are drawn in design pixels through this scale.
constexpr float designScale = 2.0f;

juce::Colour pageColour(Page page)
{
    switch (page)
    {
        case Page::pitch:
            return palette::pitchPage;
        case Page::dynamics:
            return palette::dynamicsPage;
        case Page::vowel:
            return palette::vowelPage;
        case Page::gain:
            break;
    }
    return palette::gainPage;
}

void paintSection(juce::Graphics& g, juce::Rectangle<float> area)
{
    g.setGradientFill(verticalGradient(palette::panel.brighter(0.06f), palette::panel, area));
    g.fillRoundedRectangle(area, 5.0f);
    g.setColour(palette::edge);
    g.drawRoundedRectangle(area.reduced(0.25f), 5.0f, 0.5f);
}

void paintWell(juce::Graphics& g, juce::Rectangle<float> area, float corner)
{
    g.setColour(palette::inset);
    g.fillRoundedRectangle(area, corner);
    g.setColour(juce::Colours::white.withAlpha(0.05f));
    g.fillRect(area.getX() + corner, area.getBottom() - 0.5f, area.getWidth() - 2.0f * corner, 0.5f);
}

// The slot a fader's handle runs in. Bounds are the fader's, handle sizes as the editor draws them.
void paintFaderSlot(juce::Graphics& g, juce::Rectangle<float> fader, bool horizontal)
{
    constexpr float slotThickness = 4.0f;
    if (horizontal)
    {
        constexpr float handleWidth = 16.0f;
        const float y = fader.getCentreY();
        const auto slot =
            juce::Rectangle<float>(fader.getX() + handleWidth * 0.5f - 2.0f, y - slotThickness * 0.5f,
                                   fader.getWidth() - handleWidth + 4.0f, slotThickness);
        paintWell(g, slot, 2.0f);
        g.setColour(palette::edge);
        g.fillRect(fader.getCentreX() - 0.25f, y + 5.0f, 0.5f, 4.0f);
    }
    else
    {
        constexpr float handleWidth = 40.0f, handleHeight = 18.0f;
        const float x = fader.getX() + handleWidth * 0.5f;
        const auto slot =
            juce::Rectangle<float>(x - slotThickness * 0.5f, fader.getY() + handleHeight * 0.5f - 2.0f,
                                   slotThickness, fader.getHeight() - handleHeight + 4.0f);
        paintWell(g, slot, 2.0f);
    }
}

// The travel arc behind a knob: from the pointer's lowest angle to its highest.
void paintKnobArc(juce::Graphics& g, juce::Rectangle<float> knob)
{
    const float radius = knob.getWidth() * 0.5f + 3.0f;
    const float sweep = juce::MathConstants<float>::pi * 0.75f;
    juce::Path arc;
    arc.addCentredArc(knob.getCentreX(), knob.getCentreY(), radius, radius, 0.0f, -sweep, sweep, true);
    g.setColour(palette::inset);
    strokeRound(g, arc, 1.5f);
    g.setColour(palette::edgeLight);
    for (float angle : {-sweep, 0.0f, sweep})
    {
        const auto tick = knob.getCentre().getPointOnCircumference(radius + 2.5f, angle);
        g.fillEllipse(juce::Rectangle<float>(1.5f, 1.5f).withCentre(tick));
    }
}

// A light strip under a drop-down face that the editor draws with dark text.
void paintLightStrip(juce::Graphics& g, juce::Rectangle<float> face)
{
    const auto strip = face.expanded(2.0f, 1.0f);
    g.setGradientFill(verticalGradient(palette::display, palette::display.darker(0.08f), strip));
    g.fillRoundedRectangle(strip, 3.0f);
}

// Per-pixel painter over a three-by-three frame of square tiles, for frames whose slices must
// join seamlessly: alphaAt gives the colour at a point of the whole frame.
template <typename ColourAt>
void paintFramePixels(juce::Image& image, Tile tile, int frameSize, ColourAt colourAt)
{
    const int tileWidth = image.getWidth(), tileHeight = image.getHeight();
    const float scaleX = (float)frameSize / 3.0f / (float)tileWidth;
    const float scaleY = (float)frameSize / 3.0f / (float)tileHeight;
    for (int y = 0; y < tileHeight; ++y)
        for (int x = 0; x < tileWidth; ++x)
        {
            const float fx = ((float)(tile.column * tileWidth + x) + 0.5f) * scaleX;
            const float fy = ((float)(tile.row * tileHeight + y) + 0.5f) * scaleY;
            image.setPixelAt(x, y, colourAt(fx, fy));
        }
}

// Distance from a point to a rectangle (0 inside), and the part of it along each axis.
struct Outside
{
    float dx, dy, distance;
};

Outside outsideOf(float x, float y, float left, float top, float right, float bottom)
{
    const float dx = std::max({0.0f, left - x, x - right});
    const float dy = std::max({0.0f, top - y, y - bottom});
    return {dx, dy, std::sqrt(dx * dx + dy * dy)};
}

// The modal shadow frame is 96 pixels square: a soft black shadow around a box that starts
// 29 pixels in (the panel, drawn over it, starts there too) and falls a little towards the bottom.
constexpr int modalFrameSize = 96;

juce::Colour modalShadowAt(float x, float y)
{
    constexpr float boxLeft = 29.0f, boxRight = 67.0f, boxTop = 31.0f, boxBottom = 69.0f;
    constexpr float reach = 29.0f, strongest = 0.5f;
    const auto outside = outsideOf(x, y, boxLeft, boxTop, boxRight, boxBottom);
    const float t = juce::jlimit(0.0f, 1.0f, 1.0f - outside.distance / reach);
    return juce::Colours::black.withAlpha(strongest * t * t);
}

// The preset manager's frame, in a 96-pixel frame of 32-pixel tiles drawn at half size: a
// two-pixel edge line 22 pixels in from each side, the body inside it, and outside it a black
// shadow whose strength at the line differs per side, fading to nothing at the outer edge.
constexpr int presetFrameSize = 96;

juce::Colour presetFrameAt(float x, float y)
{
    constexpr float lineStart = 22.0f, lineWidth = 2.0f, size = (float)presetFrameSize;
    const auto outside = outsideOf(x, y, lineStart, lineStart, size - lineStart, size - lineStart);
    if (outside.distance == 0.0f)
    {
        const bool onLine = x < lineStart + lineWidth || x > size - lineStart - lineWidth ||
                            y < lineStart + lineWidth || y > size - lineStart - lineWidth;
        return juce::Colour(onLine ? 0xff343434 : 0xff202020);
    }

    constexpr float topAlpha = 0x19 / 255.0f, sideAlpha = 0x3b / 255.0f, bottomAlpha = 0x5e / 255.0f;
    const float verticalAlpha = y < lineStart ? topAlpha : bottomAlpha;
    const float edgeAlpha = (outside.dx * sideAlpha + outside.dy * verticalAlpha) / (outside.dx + outside.dy);
    const float t = juce::jlimit(0.0f, 1.0f, 1.0f - outside.distance / lineStart);
    return juce::Colours::black.withAlpha(edgeAlpha * t * t);
}

juce::Path presetIconPath(PresetIcon icon, juce::Rectangle<float> area)
{
    juce::Path path;
    const float l = area.getX(), t = area.getY(), w = area.getWidth(), h = area.getHeight();
    switch (icon)
    {
        case PresetIcon::plus:
            path.startNewSubPath(l + w * 0.5f, t + h * 0.1f);
            path.lineTo(l + w * 0.5f, t + h * 0.9f);
            path.startNewSubPath(l + w * 0.1f, t + h * 0.5f);
            path.lineTo(l + w * 0.9f, t + h * 0.5f);
            break;
        case PresetIcon::check:
            path.startNewSubPath(l + w * 0.08f, t + h * 0.52f);
            path.lineTo(l + w * 0.38f, t + h * 0.82f);
            path.lineTo(l + w * 0.92f, t + h * 0.2f);
            break;
        case PresetIcon::load:
        case PresetIcon::exportOut:
        {
            // An open box with an arrow going into it (load) or out of it (export).
            path.startNewSubPath(l + w * 0.08f, t + h * 0.55f);
            path.lineTo(l + w * 0.08f, t + h * 0.95f);
            path.lineTo(l + w * 0.92f, t + h * 0.95f);
            path.lineTo(l + w * 0.92f, t + h * 0.55f);
            const bool into = icon == PresetIcon::load;
            const float tipY = into ? t + h * 0.72f : t + h * 0.02f;
            const float tailY = into ? t + h * 0.02f : t + h * 0.72f;
            const float headY = into ? tipY - h * 0.26f : tipY + h * 0.26f;
            path.startNewSubPath(l + w * 0.5f, tailY);
            path.lineTo(l + w * 0.5f, tipY);
            path.startNewSubPath(l + w * 0.26f, headY);
            path.lineTo(l + w * 0.5f, tipY);
            path.lineTo(l + w * 0.74f, headY);
            break;
        }
        case PresetIcon::none:
            break;
    }
    return path;
}
const char* laneName(Page page)
{
    switch (page)
    {
        case Page::pitch:
            return "PITCH";
        case Page::dynamics:
            return "DYNAMICS";
        case Page::vowel:
            return "VOWEL";
        case Page::gain:
            break;
    }
    return "GAIN";
}

// Every caption of the window lives in the page background; the widgets draw none. Captions sit in
// free space beside their controls, clear of every widget's bounds and every handle's travel.
void paintPageCaptions(juce::Graphics& g, Page page, const Fonts& fonts)
{
    constexpr float captionCap = 7.0f, titleCap = 8.0f, productCap = 12.0f;
    const auto caption = [&](const char* text, juce::Rectangle<float> area, juce::Justification justification)
    {
        drawLabel(g, {text, fonts.semibold, captionCap, 0.03f}, area, justification, palette::textDim);
    };
    const auto title = [&](const juce::String& text, juce::Rectangle<float> area, juce::Colour colour) {
        drawLabel(g, {text, fonts.semibold, titleCap, 0.12f}, area, juce::Justification::left, colour);
    };
    const auto under = [](juce::Rectangle<float> control, float top, float height = 10.0f)
    { return juce::Rectangle<float>(control.getCentreX() - 30.0f, top, 60.0f, height); };
    const auto centred = juce::Justification::centred;
    const auto left = juce::Justification::left;
    const auto right = juce::Justification::right;

    // The product's name, left of the version label.
    drawLabel(g, {"TOVI", fonts.semibold, productCap, 0.16f}, {16, 28, 66, 17}, left, palette::text);

    // Voice section.
    caption("Singers", {120, 63, 110, 10}, left);
    caption("Fluctuation", under({16, 111, 48, 48}, 158), centred);
    caption("Random", under({80, 111, 48, 48}, 158), centred);
    caption("Voices", {154, 106, 64, 10}, centred);

    // Vowel and dynamics faders, formant faders, spatial section.
    caption("Vowel", {297, 15, 95, 10}, left);
    caption("Dynamics", {297, 118, 95, 9}, left);
    for (const auto& [name, x] : {std::pair{"Body", 460.0f}, {"Nose", 501.0f}, {"Air", 541.0f}})
        caption(name, under({x, 10, 40, 109}, 118.5f, 9.0f), centred);
    caption("Spatial", {599, 27, 110, 10}, left);
    caption("Width", {610, 118, 95, 9}, left);

    // Reverb, room and output.
    caption("Reverb Tone", {763, 60, 110, 10}, left);
    caption("Room Type", {899, 60, 110, 10}, left);
    caption("Reverb", under({796, 111, 48, 48}, 160), centred);
    caption("Room", under({932, 111, 48, 48}, 160), centred);
    caption("Width", {774, 229.5f, 95, 9}, left);
    caption("Size", {774, 285.5f, 95, 9}, left);
    caption("Output", {906, 207, 100, 10}, left);
    caption("Gain", under({914, 245, 48, 48}, 306), centred);

    // The page's LFO and envelope, named after the lane they shape.
    title(juce::String(laneName(page)) + " LFO", {14, 184, 150, 12}, palette::text);
    title(juce::String(laneName(page)) + " ENVELOPE", {272, 138, 250, 12}, palette::text);
    caption("Range", under({16, 256, 48, 48}, 308), centred);
    caption("Rate", under({80, 256, 48, 48}, 308), centred);
    caption("Ctrl 1 Range", under({144, 256, 48, 48}, 308), centred);
    caption("Shape", {204, 308, 40, 10}, centred);
    caption("Vel. Attack", {130, 218, 70, 10}, right);
    caption("Vel. Release", {600, 159, 98, 10}, right);
}

} // namespace

void paintPageBackground(juce::Image& image, Page page, const Fonts& fonts)
{
    juce::Graphics g(image);
    g.addTransform(juce::AffineTransform::scale(designScale));
    const auto colour = pageColour(page);

    g.setGradientFill(
        verticalGradient(palette::base.brighter(0.08f), palette::base, {0.0f, 0.0f, 1024.0f, 335.0f}));
    g.fillAll();

    // Sections: voice, vowel and dynamics, formants, spatial, reverb and output, LFO, envelope.
    const juce::Rectangle<float> sections[] = {{6, 6, 242, 162},    {252, 6, 190, 122},  {448, 6, 140, 122},
                                               {594, 6, 150, 122},  {750, 36, 268, 293}, {6, 174, 242, 155},
                                               {252, 134, 492, 195}};
    for (const auto& section : sections)
        paintSection(g, section);

    // The page's colour marks its own controls: the LFO section and the envelope display.
    g.setColour(colour);
    g.fillRoundedRectangle(12.0f, 178.0f, 230.0f, 2.0f, 1.0f);

    // Preset bar display and the output meters' well.
    paintWell(g, {752, 2, 265, 28}, 4.0f);
    paintWell(g, {903, 220, 106, 13}, 2.0f);

    // Envelope display with a faint grid.
    const juce::Rectangle<float> envelope{272, 184, 464, 130};
    paintWell(g, envelope.expanded(2.0f), 3.0f);
    g.setColour(juce::Colours::white.withAlpha(0.045f));
    for (int i = 1; i < 8; ++i)
        g.fillRect(envelope.getX() + envelope.getWidth() * (float)i / 8.0f, envelope.getY(), 0.5f,
                   envelope.getHeight());
    for (int i = 1; i < 4; ++i)
        g.fillRect(envelope.getX(), envelope.getY() + envelope.getHeight() * (float)i / 4.0f,
                   envelope.getWidth(), 0.5f);
    g.setColour(colour.withAlpha(0.8f));
    g.fillRect(envelope.getX() - 2.0f, envelope.getY() - 2.0f, envelope.getWidth() + 4.0f, 1.0f);

    // Drop-down faces with dark text and the version label sit on light strips.
    for (const juce::Rectangle<float> face : {juce::Rectangle<float>{118, 77, 114, 21},
                                              {597, 41, 114, 21},
                                              {761, 74, 114, 21},
                                              {897, 74, 114, 21}})
        paintLightStrip(g, face);
    paintLightStrip(g, {86, 30, 38, 13});

    // Fader slots.
    const juce::Rectangle<float> horizontalFaders[] = {
        {291, 28, 107, 42}, {291, 76, 107, 42}, {604, 76, 107, 42}, {766, 187, 107, 42}, {766, 243, 107, 42}};
    for (const auto& fader : horizontalFaders)
        paintFaderSlot(g, fader, true);
    for (float x : {460.0f, 501.0f, 541.0f})
        paintFaderSlot(g, {x, 10, 40, 109}, false);

    // Knob travel arcs.
    const juce::Rectangle<float> knobs[] = {
        {16, 111, 48, 48},  {80, 111, 48, 48}, {796, 111, 48, 48}, {932, 111, 48, 48}, {914, 245, 48, 48},
        {704, 148, 32, 32}, {16, 256, 48, 48}, {80, 256, 48, 48},  {144, 256, 48, 48}, {208, 207, 32, 32}};
    for (const auto& knob : knobs)
        paintKnobArc(g, knob);

    paintPageCaptions(g, page, fonts);
}

void paintSettingsPanel(juce::Image& image, const Fonts& fonts)
{
    juce::Graphics g(image);
    g.addTransform(juce::AffineTransform::scale(designScale));
    const juce::Rectangle<float> area{0, 0, 471, 262};

    g.setGradientFill(verticalGradient(palette::panel.brighter(0.1f), palette::panel, area));
    g.fillRoundedRectangle(area, 2.0f);
    g.setColour(palette::edgeLight);
    g.drawRoundedRectangle(area.reduced(0.25f), 2.0f, 0.5f);

    // The popup places its children from its own origin, 10 pixels up and left of this panel's.
    const auto inPanel = [](float x, float y, float w, float h)
    { return juce::Rectangle<float>(x - 10, y - 10, w, h); };

    // Controllers above, pitch bend and legato below.
    g.setColour(palette::edge);
    g.fillRect(12.0f, 127.0f, 447.0f, 0.5f);

    for (float y : {27.0f, 83.0f})
        paintWell(g, inPanel(150, y, 110, 21).expanded(2.0f, 1.0f), 3.0f);

    // Seats for the two learn switches and the legato switch: recessed pads the switch faces sit in.
    for (float y : {22.0f, 78.0f})
        paintWell(g, inPanel(277, y, 64, 32).reduced(1.0f, 3.0f), 13.0f);
    paintWell(g, inPanel(104, 222, 24, 16).expanded(2.0f, 1.0f), 9.0f);

    const juce::Rectangle<float> faders[] = {inPanel(360, 17, 107, 42),  inPanel(360, 73, 107, 42),
                                             inPanel(176, 153, 107, 42), inPanel(320, 153, 107, 42),
                                             inPanel(176, 209, 107, 42), inPanel(320, 209, 107, 42)};
    for (const auto& fader : faders)
        paintFaderSlot(g, fader, true);

    // Row headings at the left, level with their controls; captions centred under each fader in
    // the gap below it, clear of the handle's travel.
    constexpr float headingCap = 8.0f, captionCap = 7.0f;
    const Label headings[] = {{"Controller 1", fonts.semibold, headingCap, 0.02f},
                              {"Controller 2", fonts.semibold, headingCap, 0.02f},
                              {"Pitch Bend", fonts.semibold, headingCap, 0.02f},
                              {"Legato", fonts.semibold, headingCap, 0.02f}};
    const float headingRight[] = {138.0f, 138.0f, 160.0f, 90.0f};
    const float headingCentreY[] = {37.5f, 93.5f, 174.0f, 230.0f};
    for (int i = 0; i < 4; ++i)
        drawLabel(g, headings[i], inPanel(20, headingCentreY[i] - 8.0f, headingRight[i] - 20.0f, 16.0f),
                  juce::Justification::left, palette::text);

    const char* captions[] = {"Attack", "Attack", "Range", "Attack", "Glide", "Velocity Tween"};
    for (int i = 0; i < 6; ++i)
    {
        const auto under = faders[i].withY(faders[i].getBottom()).withHeight(14.0f);
        drawLabel(g, {captions[i], fonts.semibold, captionCap, 0.04f}, under, juce::Justification::centred,
                  palette::textDim);
    }
}

void paintModalShadow(juce::Image& image)
{
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
        {
            const int tileSize = image.getWidth() / 3;
            juce::Image tileImage(juce::Image::ARGB, tileSize, tileSize, true);
            paintFramePixels(tileImage, {column, row}, modalFrameSize, modalShadowAt);
            juce::Graphics g(image);
            g.drawImageAt(tileImage, column * tileSize, row * tileSize);
        }
}

void paintModalShadowTile(juce::Image& image, Tile tile)
{
    paintFramePixels(image, tile, modalFrameSize, modalShadowAt);
}

void paintPresetFrameTile(juce::Image& image, Tile tile)
{
    paintFramePixels(image, tile, presetFrameSize, presetFrameAt);
}

void paintAppIcon(juce::Image& image)
{
    juce::Graphics g(image);
    const float s = (float)image.getWidth();
    const auto plate = juce::Rectangle<float>(s, s).reduced(s * 0.07f);
    const float corner = s * 0.2f;

    const auto plateShape = roundedBox(plate, corner);
    drawSoftShadow(g, plateShape, juce::Colours::black.withAlpha(0.6f), juce::roundToInt(s * 0.03f),
                   {0, juce::roundToInt(s * 0.01f)});
    g.setGradientFill(verticalGradient(juce::Colour(0xff2a2d33), juce::Colour(0xff111214), plate));
    g.fillPath(plateShape);
    g.setColour(juce::Colours::white.withAlpha(0.08f));
    g.strokePath(roundedBox(plate.reduced(s * 0.004f), corner), juce::PathStrokeType(s * 0.006f));

    // Four sung wavelets, one per envelope colour: short bursts under a bell-shaped swell.
    const juce::Colour colours[] = {palette::gainPage, palette::pitchPage, palette::dynamicsPage,
                                    palette::vowelPage};
    const float cycles[] = {3.0f, 4.0f, 5.0f, 6.0f};
    const float heights[] = {0.27f, 0.22f, 0.17f, 0.12f};
    const float x0 = plate.getX() + plate.getWidth() * 0.1f, width = plate.getWidth() * 0.8f;
    const float mid = plate.getCentreY();
    for (int k = 0; k < 4; ++k)
    {
        juce::Path wave;
        constexpr int steps = 400;
        for (int i = 0; i <= steps; ++i)
        {
            const float t = (float)i / steps;
            const float swell = std::pow(std::sin(juce::MathConstants<float>::pi * t), 2.0f);
            const float y =
                mid - s * heights[k] * swell *
                          std::sin(juce::MathConstants<float>::twoPi * cycles[k] * t + (float)k * 0.6f);
            if (i == 0)
                wave.startNewSubPath(x0 + t * width, y);
            else
                wave.lineTo(x0 + t * width, y);
        }
        g.setColour(colours[k].withAlpha(0.18f));
        strokeRound(g, wave, s * 0.035f);
        g.setColour(colours[k].brighter(0.2f));
        strokeRound(g, wave, s * 0.012f);
    }
}

void paintPresetLabel(juce::Image& image, const Fonts& fonts, const juce::String& text)
{
    juce::Graphics g(image);
    Label label{text, fonts.semibold, 10.0f, 0.1f};
    drawLabel(g, label, image.getBounds().toFloat(), juce::Justification::left, juce::Colour(0xffbbbbbb));
}

void paintTrashIcon(juce::Image& image, juce::Colour colour)
{
    juce::Graphics g(image);
    const float s = (float)image.getWidth();

    juce::Path can;
    can.startNewSubPath(s * 0.27f, s * 0.33f);
    can.lineTo(s * 0.73f, s * 0.33f);
    can.lineTo(s * 0.68f, s * 0.86f);
    can.lineTo(s * 0.32f, s * 0.86f);
    can.closeSubPath();
    for (float x : {0.4f, 0.5f, 0.6f})
        can.addRoundedRectangle(s * x - s * 0.025f, s * 0.42f, s * 0.05f, s * 0.34f, s * 0.025f);
    can.setUsingNonZeroWinding(false);

    g.setColour(colour);
    g.fillPath(can);
    g.fillRoundedRectangle(s * 0.2f, s * 0.22f, s * 0.6f, s * 0.07f, s * 0.03f);
    g.drawRoundedRectangle(s * 0.41f, s * 0.13f, s * 0.18f, s * 0.1f, s * 0.03f, s * 0.05f);
}

void paintPresetButton(juce::Image& image, const Fonts& fonts, const PresetButton& button)
{
    juce::Graphics g(image);
    const auto bounds = image.getBounds().toFloat();
    const auto face = bounds.reduced(1.0f);

    g.setColour(button.faceColour.withAlpha(button.faceAlpha));
    g.fillRoundedRectangle(face, 6.0f);

    Label label{button.text, fonts.semibold, 13.0f, 0.02f};
    const float iconSize = button.icon == PresetIcon::none ? 0.0f : 18.0f;
    const float gap = button.icon == PresetIcon::none ? 0.0f : 9.0f;
    const float textWidth = std::min(labelWidth(label), face.getWidth() - 16.0f - iconSize - gap);
    const float groupWidth = iconSize + gap + textWidth;
    const float left = face.getCentreX() - groupWidth * 0.5f;

    if (button.icon != PresetIcon::none)
    {
        const auto iconArea =
            juce::Rectangle<float>(left, face.getCentreY() - iconSize * 0.5f, iconSize, iconSize);
        g.setColour(button.iconColour);
        strokeRound(g, presetIconPath(button.icon, iconArea), 3.0f);
    }
    drawLabel(g, label, {left + iconSize + gap, face.getY(), textWidth + 1.0f, face.getHeight()},
              juce::Justification::left, button.textColour);
}

} // namespace artwork
