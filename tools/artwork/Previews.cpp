/*
 * Renders six mock-ups of the plug-in's screens from already loaded artwork images and fonts, as
 * captioned sheet entries. Each preview function builds a Mockup, which owns a transparent canvas
 * at twice the design size and a Graphics scaled so that every coordinate passed in is in design
 * units. The preview functions position images, text, faders, knobs and frames by hand and then
 * take the canvas with result(). Helper drawers such as drawMeter and drawEnvelope work only
 * through a Mockup's public members, and makePreviews renders all six in a fixed order.
 */
#include "tools/artwork/Previews.h"

#include <cmath>

namespace artwork
{

namespace
{
using Rect = juce::Rectangle<float>;

// Previews are drawn at twice the design size, as on a double-resolution screen.
constexpr float previewScale = 2.0f;

// Wraps one canvas and its Graphics. All drawing helpers are const because the Graphics member is
// mutable, so helpers taking a const Mockup& can still draw.
class Mockup
{
public:
    // The canvas is cleared to transparent and sized with rounding, so a 1024 by 335 design
    // becomes a 2048 by 670 image.
    Mockup(const ImagesByFileName& imagesToUse, const Fonts& fontsToUse, int width, int height)
        : images(imagesToUse), fonts(fontsToUse),
          canvas(juce::Image::ARGB, juce::roundToInt((float)width * previewScale),
                 juce::roundToInt((float)height * previewScale), true),
          g(canvas)
    {
        // Every later coordinate is in design units; the scale stays in effect for the Mockup's
        // whole life, and later transforms such as the preview translations compose with it.
        g.addTransform(juce::AffineTransform::scale(previewScale));
        // Artwork is drawn scaled (knobs shrink, edge tiles stretch), so high-quality resampling
        // keeps the scaled images smooth.
        g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
    }

    // Returns a mutable Graphics from a const method so callers can set colours, fill paths or add
    // transforms directly.
    juce::Graphics& graphics() const { return g; }
    juce::Image result() const { return canvas; }

    // A file name missing from the image map is skipped silently, so a preview still renders with
    // that element left blank.
    void image(const juce::String& fileName, Rect area) const
    {
        const auto found = images.find(fileName);
        if (found != images.end())
            g.drawImage(found->second, area);
    }

    // A knob image turned as the knob draws it for a value of 0 to 1.
    void knob(const juce::String& fileName, Rect area, float value) const
    {
        // As in image(), a missing file draws nothing.
        const auto found = images.find(fileName);
        if (found == images.end())
            return;
        const auto& knobImage = found->second;
        // Maps 0 to 1 onto a 270-degree sweep centred on straight up: 0 gives -0.75π (-135°), 0.5
        // gives 0 and 1 gives +0.75π (+135°).
        const float angle =
            value * 1.5f * juce::MathConstants<float>::pi - 0.75f * juce::MathConstants<float>::pi;
        // The scale comes from width alone, so a knob image is assumed square; for example a
        // 96-pixel-wide image in a 48-unit area scales by 0.5.
        const float scale = area.getWidth() / (float)knobImage.getWidth();
        // Rotating about the image centre before scaling and translating keeps the knob inside its
        // area at any angle.
        g.drawImageTransformed(knobImage,
                               juce::AffineTransform::rotation(angle, (float)knobImage.getWidth() * 0.5f,
                                                               (float)knobImage.getHeight() * 0.5f)
                                   .scaled(scale)
                                   .translated(area.getX(), area.getY()));
    }

    void horizontalFader(Rect fader, float value, bool groove) const
    {
        // The groove is a 2-unit line inset 7 on the left and 10 on the right, on the floored
        // vertical centre, with a 1-unit tick 10 tall at the fader's centre that marks the zero of
        // a bipolar fader.
        if (groove)
        {
            g.setColour(juce::Colour(0xff555555));
            const float y = std::floor(fader.getY() + fader.getHeight() * 0.5f);
            g.fillRect(fader.getX() + 7.0f, y, fader.getWidth() - 17.0f, 2.0f);
            g.fillRect(std::floor(fader.getCentreX()), y - 4.0f, 1.0f, 10.0f);
        }
        // The 16 by 42 handle travels across width minus its own width; for {291, 28, 107, 42} at
        // 0.4, x = 291 + 91 × 0.4 = 327.4 and y = 49 - 21 = 28.
        image("fader_handle_horizontal2x.png",
              {fader.getX() + (fader.getWidth() - 16.0f) * value, fader.getCentreY() - 21.0f, 16.0f, 42.0f});
    }

    void verticalFader(Rect fader, float value) const
    {
        // Value 1 puts the 18-unit handle at the top and 0 at the bottom; for {460, 10, 40, 109}
        // at 0.5, y = 10 + 91 × 0.5 = 55.5. The handle is always 40 wide, whatever the fader's
        // width.
        image("fader_handle2x.png",
              {fader.getX(), fader.getY() + (fader.getHeight() - 18.0f) * (1.0f - value), 40.0f, 18.0f});
    }

    void text(const juce::String& words, juce::Typeface::Ptr typeface, float height, Rect area,
              juce::Justification justification, juce::Colour colour) const
    {
        // Builds a fresh Font on each call from the given typeface, so the height applies only to
        // this text.
        juce::Font font(typeface);
        font.setHeight(height);
        g.setFont(font);
        g.setColour(colour);
        // The final true lets drawText shorten over-long text with an ellipsis instead of
        // overflowing the area.
        g.drawText(words, area, justification, true);
    }

    // A drop-down face: text at the top centre, the arrow at the right.
    void dropdownFace(Rect face, const juce::String& item, bool dark) const
    {
        // The 24-unit arrow is flush with the face's right edge and vertically centred on it.
        image(dark ? "btn_dropdown_arrow_dark2x.png" : "btn_dropdown_arrow2x.png",
              {face.getRight() - 24.0f, face.getCentreY() - 12.0f, 24.0f, 24.0f});
        text(item, fonts.regular, 14.0f, face.withTrimmedTop(3.0f), juce::Justification::centredTop,
             juce::Colour(dark ? 0xff101010 : 0xfff0f0f0));
    }

    void shadowFrame(Rect panel) const
    {
        // Corner tiles are 11 by 11; edge tiles stretch over the remaining w - 22 or h - 22, so
        // the panel must be at least 22 units in each direction.
        const float x = panel.getX(), y = panel.getY(), w = panel.getWidth(), h = panel.getHeight();
        image("modal_shadow_NW2x.png", {x, y, 11, 11});
        image("modal_shadow_N2x.png", {x + 11, y, w - 22, 11});
        image("modal_shadow_NE2x.png", {x + w - 11, y, 11, 11});
        image("modal_shadow_E2x.png", {x + w - 11, y + 11, 11, h - 22});
        image("modal_shadow_SE2x.png", {x + w - 11, y + h - 11, 11, 11});
        image("modal_shadow_S2x.png", {x + 11, y + h - 11, w - 22, 11});
        image("modal_shadow_SW2x.png", {x, y + h - 11, 11, 11});
        image("modal_shadow_W2x.png", {x, y + 11, 11, h - 22});
    }

    // Public so free drawing functions can use the image map and fonts through a const Mockup.
    const ImagesByFileName& images;
    const Fonts& fonts;

private:
    // Declared before g because members are constructed in declaration order, and g is built on
    // this canvas in the constructor.
    juce::Image canvas;
    mutable juce::Graphics g;
};

void drawMeter(const Mockup& m, Rect meter, float levelDb)
{
    // The 22 LEDs are spaced (width - 3) / 21 apart, so the last one ends flush with the meter's
    // right edge; a 100-wide meter gives about 4.62.
    constexpr int leds = 22;
    constexpr float ledSize = 3.0f;
    const float spacing = (meter.getWidth() - ledSize) / (float)(leds - 1);
    for (int i = 0; i < leds; ++i)
    {
        // A square-root curve gives the top LEDs finer steps: LED 0 sits at -100 dB and LED 21 at
        // about +2.6 dB.
        const float threshold = std::sqrt((float)i / (float)leds) * 105.0f - 100.0f;
        // LEDs above -3 dB are red (indices 19 to 21), those above -13 dB yellow (16 to 18), the
        // rest green.
        const char* lit = threshold > -3.0f    ? "led_master_red2x.png"
                          : threshold > -13.0f ? "led_master_yellow2x.png"
                                               : "led_master_green2x.png";
        // An LED lights when the level is more than 2 dB above its threshold; at -2 dB that lights
        // LEDs 0 to 18, so all three red ones stay off.
        m.image(levelDb > threshold + 2.0f ? lit : "led_master_off2x.png",
                {meter.getX() + (float)i * spacing, meter.getY(), ledSize, ledSize});
    }
}

void drawEnvelope(const Mockup& m, Rect area, juce::Colour colour)
{
    const float bottom = area.getBottom() - 6.0f, top = area.getY() + 8.0f;
    // Five points of the curve: bottom-left start, peak, sustain start and sustain end at 50 below
    // the top, and the bottom end 20 in from the right.
    const juce::Point<float> points[] = {{area.getX() + 6.0f, bottom},
                                         {area.getX() + 70.0f, top},
                                         {area.getX() + 150.0f, area.getY() + 50.0f},
                                         {area.getX() + 330.0f, area.getY() + 50.0f},
                                         {area.getRight() - 20.0f, bottom}};
    juce::Path curve;
    curve.startNewSubPath(points[0]);
    // Control points sit 20 units right of each segment's start, which bends the attack, decay and
    // release segments instead of drawing straight lines.
    curve.quadraticTo(points[0].x + 20.0f, top + 10.0f, points[1].x, points[1].y);
    curve.quadraticTo(points[1].x + 20.0f, points[2].y, points[2].x, points[2].y);
    curve.lineTo(points[3]);
    curve.quadraticTo(points[3].x + 20.0f, bottom, points[4].x, points[4].y);
    auto& g = m.graphics();
    g.setColour(colour);
    g.strokePath(curve, juce::PathStrokeType(2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
    // Handle images are centred on the curve's corner points, and only the peak handle uses the
    // active image.
    for (int i = 1; i < 5; ++i)
        m.image(i == 1 ? "handle_active2x.png" : "handle2x.png",
                Rect(12.0f, 12.0f).withCentre(i == 4 ? points[3] : points[i]));
    // A separate handle is drawn beside the attack segment, 30 right of the start and 40 below the
    // top.
    m.image("handle_curve2x.png", Rect(12.0f, 12.0f).withCentre({points[0].x + 30.0f, top + 40.0f}));
}

juce::Image editorPreview(const ImagesByFileName& images, const Fonts& fonts)
{
    Mockup m(images, fonts, 1024, 335);
    // The page background fills the whole 1024 by 335 design area; every later image and text
    // draws on top of it.
    m.image("main_gain2x.png", {0, 0, 1024, 335});

    m.image("btn_zoom_default2x.png", {0, 0, 16, 16});
    m.image("btn_master_setup2x.png", {152, 15, 64, 24});
    m.text("v1.0.4", fonts.mono, 10.0f, {87, 31, 39, 17}, juce::Justification::topLeft, juce::Colours::black);

    m.knob("knob_48_front2x.png", {16, 111, 48, 48}, 0.3f);
    m.knob("knob_48_front2x.png", {80, 111, 48, 48}, 0.5f);
    m.horizontalFader({291, 28, 107, 42}, 0.4f, false);
    m.horizontalFader({291, 76, 107, 42}, 0.7f, false);
    m.verticalFader({460, 10, 40, 109}, 0.5f);
    m.verticalFader({501, 10, 40, 109}, 0.8f);
    m.verticalFader({541, 10, 40, 109}, 0.2f);
    m.horizontalFader({604, 76, 107, 42}, 0.5f, false);
    m.knob("knob_48_front2x.png", {796, 111, 48, 48}, 0.65f);
    m.horizontalFader({766, 187, 107, 42}, 0.6f, false);
    m.horizontalFader({766, 243, 107, 42}, 0.35f, false);
    m.knob("knob_48_front2x.png", {932, 111, 48, 48}, 0.1f);
    m.knob("knob_48_front2x.png", {914, 245, 48, 48}, 0.85f);
    m.knob("knob_32_front2x.png", {704, 148, 32, 32}, 0.5f);

    m.image("btn_voice_one_active2x.png", {154, 120.5f, 32, 39});
    m.image("btn_voice_two2x.png", {187, 120.5f, 32, 39});

    m.dropdownFace({118, 77, 114, 21}, "Mixed", true);
    m.dropdownFace({597, 41, 114, 21}, "Panorama", true);
    m.dropdownFace({761, 74, 114, 21}, "Normal", true);
    m.dropdownFace({897, 74, 114, 21}, "Spacey", true);

    m.image("btn_mod2x.png", {402, 32, 32, 32});
    m.image("btn_mod_hover2x.png", {402, 80, 32, 32});
    m.image("btn_mod2x.png", {970, 252, 32, 32});

    const char* tabs[] = {"btn_envelope_gain_active2x.png", "btn_envelope_pitch2x.png",
                          "btn_envelope_dynamics_hover2x.png", "btn_envelope_vowel2x.png"};
    // The four envelope tabs abut at 64-unit intervals from x = 271, showing one active, one
    // hovered and two plain.
    for (int i = 0; i < 4; ++i)
        m.image(tabs[i], {271.0f + 64.0f * (float)i, 152, 64, 24});

    // Each knob's value derives from its x position: 16, 80 and 144 give 0.08, 0.4 and 0.72.
    for (float x : {16.0f, 80.0f, 144.0f})
        m.knob("knob_48_front2x.png", {x, 256, 48, 48}, x / 200.0f);
    m.image("btn_wave_sine2x.png", {208, 264, 32, 32});
    m.knob("knob_32_front2x.png", {208, 207, 32, 32}, 0.75f);

    drawEnvelope(m, {272, 184, 464, 130}, palette::gainPage);
    // Two stacked meters 5 units apart, at -2 and -9 dB, show different amounts of lit LEDs.
    drawMeter(m, {906, 223, 100, 3}, -2.0f);
    drawMeter(m, {906, 228, 100, 3}, -9.0f);

    m.text("Ambient Pad", fonts.regular, 16.0f, {752, 0, 265, 32}, juce::Justification::centred,
           juce::Colours::white);
    m.image("btn_presets_left2x.png", {752, 0, 32, 32});
    m.image("btn_presets_right_hover2x.png", {985, 0, 32, 32});
    return m.result();
}

juce::Image settingsPreview(const ImagesByFileName& images, const Fonts& fonts)
{
    Mockup m(images, fonts, 510, 302);
    // The fill runs before the translation is added and covers the whole canvas as a translucent
    // backdrop.
    m.graphics().fillAll(palette::base.withAlpha(0.9f));
    // Shifts the shadow frame 10 units in, so the 490 by 282 frame plus margins fits the 510 by
    // 302 canvas; the panel image sits a further 10 inside the frame.
    m.graphics().addTransform(juce::AffineTransform::translation(10, 10));
    m.shadowFrame({0, 0, 490, 282});
    m.image("main_modal_setup2x.png", {10, 10, 471, 262});

    m.image("btn_learn_active2x.png", {277, 22, 64, 32});
    m.image("btn_learn_setup2x.png", {277, 78, 64, 32});
    m.dropdownFace({150, 27, 110, 21}, "Mod Wheel", false);
    m.dropdownFace({150, 83, 110, 21}, "Expression", false);
    const float values[] = {0.2f, 0.5f, 0.3f, 0.6f, 0.1f, 0.9f};
    const juce::Point<float> faders[] = {{360, 17},  {360, 73},  {176, 153},
                                         {320, 153}, {176, 209}, {320, 209}};
    for (int i = 0; i < 6; ++i)
        m.horizontalFader({faders[i].x, faders[i].y, 107, 42}, values[i], false);
    m.image("switch_on2x.png", {104, 222, 24, 16});
    return m.result();
}

juce::Image modulationPreview(const ImagesByFileName& images, const Fonts& fonts)
{
    Mockup m(images, fonts, 255, 220);
    m.graphics().fillAll(palette::base.withAlpha(0.9f));
    m.graphics().addTransform(juce::AffineTransform::translation(10, 10));
    m.shadowFrame({0, 0, 235, 200});
    m.graphics().setColour(juce::Colour(0xffeeeeee));
    m.graphics().fillRoundedRectangle({10, 10, 215, 180}, 2.0f);
    // Centres the 103-wide label in the 235-wide frame: 117.5 - 51.5 = 66.
    m.image("label_mod_vowel2x.png", {235.0f / 2.0f - 103.0f / 2.0f, 24, 103, 14});

    const char* names[] = {"Velocity", "Ctrl 1", "Ctrl 2"};
    const char* amounts[] = {"35%", "-60%", "0%"};
    // Fader positions match the amounts on a bipolar scale, value = 0.5 + amount / 2: 35% gives
    // 0.675, -60% gives 0.2, 0% gives 0.5.
    const float values[] = {0.675f, 0.2f, 0.5f};
    for (int i = 0; i < 3; ++i)
    {
        const float y = 48.0f + 43.0f * (float)i;
        // The name box starts at -22 so its right-justified text ends at x = 68, just inside the
        // fader's start at 63.
        m.text(names[i], fonts.regular, 14.0f, {-22, y, 90, 42}, juce::Justification::centredRight,
               juce::Colours::black);
        m.text(amounts[i], fonts.regular, 14.0f, {180, y, 90, 42}, juce::Justification::centredLeft,
               juce::Colours::black);
        m.horizontalFader({63, y, 117, 42}, values[i], true);
    }
    return m.result();
}

juce::Image lfoGridPreview(const ImagesByFileName& images, const Fonts& fonts)
{
    constexpr float w = 260, h = 170;
    Mockup m(images, fonts, (int)w + 20, (int)h + 20);
    m.graphics().fillAll(palette::base.withAlpha(0.9f));
    m.graphics().addTransform(juce::AffineTransform::translation(10, 10));
    m.shadowFrame({0, 0, w, h});
    m.graphics().setColour(juce::Colour(0xffeeeeee));
    m.graphics().fillRoundedRectangle({10, 10, w - 20, h - 20}, 2.0f);
    m.image("label_lfoshape2x.png", {w / 2 - 47.5f, 27, 95, 14});

    const char* cells[] = {"btn_wave_sine_active2x.png", "btn_wave_triangle2x.png", "btn_wave_square2x.png",
                           "btn_wave_saw2x.png"};
    const char* items[] = {"Sine", "Triangle", "Square", "Saw"};
    // Integer division keeps columns in whole units; (260 - 60) / 4 gives 50, and each 32-unit
    // icon is centred in its column at 30 + 50i + 25 - 16.
    const float c = (float)(((int)w - 60) / 4);
    for (int i = 0; i < 4; ++i)
    {
        m.image(cells[i], {30 + (float)i * c + c / 2 - 16, 65, 32, 32});
        m.text(items[i], fonts.regular, 13.0f, {30 + (float)i * c, h - 55, c, 30},
               juce::Justification::centredBottom, juce::Colour(0xff0a0f15));
    }
    return m.result();
}

juce::Image presetManagerPreview(const ImagesByFileName& images, const Fonts& fonts)
{
    constexpr float w = 370, h = 305;
    Mockup m(images, fonts, (int)w, (int)h);
    auto& g = m.graphics();

    // A nine-tile frame: 16-unit corners, stretched edges and a stretched centre filling the rest
    // of the 370 by 305 area.
    m.image("pm_frame_NW.png", {0, 0, 16, 16});
    m.image("pm_frame_N.png", {16, 0, w - 32, 16});
    m.image("pm_frame_NE.png", {w - 16, 0, 16, 16});
    m.image("pm_frame_E.png", {w - 16, 16, 16, h - 32});
    m.image("pm_frame_SE.png", {w - 16, h - 16, 16, 16});
    m.image("pm_frame_S.png", {16, h - 16, w - 32, 16});
    m.image("pm_frame_SW.png", {0, h - 16, 16, 16});
    m.image("pm_frame_W.png", {0, 16, 16, h - 32});
    m.image("pm_frame_C.png", {16, 16, w - 32, h - 32});

    juce::Path header;
    // Only the two top corners of the header are rounded, so it joins flat onto the panel below.
    header.addRoundedRectangle(12, 12, w - 24, 40, 2, 2, true, true, false, false);
    g.setColour(juce::Colour(0xff141414));
    g.fillPath(header);

    // The inner width 338 is split 40/60: the category list is split + 10 = 145.2 wide, and the
    // preset list starts at split + 36 = 171.2 and is 178.8 wide.
    const float split = 0.4f * (w - 32);
    m.image("pm_label_category.png", {19, 60, 41, 7});
    m.image("pm_label_preset.png", {split + 36, 60, 30, 7});
    g.setColour(juce::Colour(0xff2b2b2b));
    g.fillRoundedRectangle({19, 70, split + 10, h - 91}, 2);
    g.fillRoundedRectangle({split + 36, 70, 0.6f * (w - 32) - 24, h - 91}, 2);

    // Right-aligned header buttons are placed from this width: load at 23 + 325 - 136 = 212,
    // export at 280, ending at 348.
    const float panelWidth = w - 45;
    m.image("pm_btn_save.png", {23, 20, 53, 24});
    m.image("pm_btn_saveas.png", {23 + 61, 20, 72, 24});
    m.image("pm_btn_load_active.png", {23 + panelWidth - 136, 20, 60, 24});
    m.image("pm_btn_export.png", {23 + panelWidth - 68, 20, 68, 24});

    const char* categories[] = {"Factory", "Pads", "Leads", "User Presets"};
    for (int i = 0; i < 4; ++i)
    {
        // Rows are 24 units tall starting one below the list boxes' top; the second category row
        // is drawn highlighted.
        const Rect row{19, 71.0f + 24.0f * (float)i, split + 8 - 8, 24};
        if (i == 1)
        {
            g.setColour(juce::Colour(0xff555555));
            g.fillRect(row);
        }
        m.text(categories[i], fonts.semibold, 13.0f, row.withTrimmedLeft(5), juce::Justification::centredLeft,
               juce::Colours::white);
    }
    const char* presets[] = {"Ambient Pad", "Human Pad", "Massive Pad", "Swelling Pad"};
    for (int i = 0; i < 4; ++i)
    {
        const Rect row{split + 36, 71.0f + 24.0f * (float)i, 0.6f * (w - 32) - 26 - 8, 24};
        if (i == 0)
        {
            g.setColour(juce::Colour(0xff555555));
            g.fillRect(row);
        }
        m.text(presets[i], fonts.semibold, 13.0f, row.withTrimmedLeft(5), juce::Justification::centredLeft,
               juce::Colours::white);
        // The trash icon is right-aligned in each preset row, and the third row shows its active
        // image.
        m.image(i == 2 ? "pm_icon_trash_active.png" : "pm_icon_trash.png",
                {row.getRight() - 19, row.getY() + 3, 18, 18});
    }
    return m.result();
}

juce::Image presetDialoguePreview(const ImagesByFileName& images, const Fonts& fonts)
{
    constexpr float w = 344, h = 170;
    Mockup m(images, fonts, (int)w, (int)h);
    auto& g = m.graphics();
    g.fillAll(juce::Colour(0xff202020));
    // The translucent black over the opaque dark fill gives the dimmed backdrop behind the
    // dialogue.
    g.fillAll(juce::Colour(0xaa000000));

    // The Save-As panel in the upper half, the delete dialogue's buttons in the lower.
    const float x0 = w / 2 - 100, y0 = 40;
    g.setColour(juce::Colour(0xff333333));
    g.fillRoundedRectangle({x0 - 7, y0 - 18.4f, 214, 78}, 4);
    g.setColour(juce::Colour(0xffeeeeee));
    g.fillRoundedRectangle({x0, y0, 200, 24}, 4);
    m.text("My Preset", fonts.regular, 18.0f, {x0 + 4, y0, 196, 24}, juce::Justification::centredLeft,
           juce::Colour(0xff3d3d3d));
    m.image("pm_label_preset_name.png", {x0, y0 - 11, 53, 7});
    m.image("pm_btn_cancel.png", {x0 + 88, y0 + 29, 48, 24});
    m.image("pm_btn_confirm_save.png", {x0 + 144, y0 + 29, 56, 24});

    const float rowY = 125;
    const char* faces[] = {"pm_btn_confirm_save_disabled.png", "pm_btn_overwrite.png", "pm_btn_delete.png",
                           "pm_btn_cancel_active.png", "pm_btn_save_disabled.png"};
    const float widths[] = {56, 56, 48, 48, 53};
    float x = 14;
    for (int i = 0; i < 5; ++i)
    {
        m.image(faces[i], {x, rowY, widths[i], 24});
        // Each face follows the previous one with a 10-unit gap: x runs 14, 80, 146, 204, 262 and
        // the row ends at 315.
        x += widths[i] + 10;
    }
    return m.result();
}
} // namespace

std::vector<SheetEntry> makePreviews(const ImagesByFileName& images, const Fonts& fonts)
{
    // Each preview renders as this list is built; the entries keep this order, each paired with
    // its caption.
    return {{"editor, gain page", editorPreview(images, fonts)},
            {"settings popup", settingsPreview(images, fonts)},
            {"modulation popup", modulationPreview(images, fonts)},
            {"LFO shape list", lfoGridPreview(images, fonts)},
            {"preset manager", presetManagerPreview(images, fonts)},
            {"save as and dialogue buttons", presetDialoguePreview(images, fonts)}};
}

} // namespace artwork
