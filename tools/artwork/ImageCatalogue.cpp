/*
 * Builds the two lists of images the tool renders, each an ImageSpec pairing a file name and pixel
 * size with a lambda that calls one painter with parameters captured by value. Nothing is drawn
 * here: the caller creates each image at the spec's size and invokes paint later, so every lambda
 * copies what it needs instead of referring to the local tables it was built from. namedImages
 * appends buttons, then controls, then panels, and that is the order of the returned list. Named
 * files mostly end in "2x.png"; the unnamed set and two named files omit it.
 */
#include "tools/artwork/ImageCatalogue.h"

#include "tools/artwork/PanelArt.h"
#include "tools/artwork/WidgetArt.h"

namespace artwork
{

namespace
{
// File-name suffix of each face, in the order normal, hover, active.
struct FaceName
{
    Face face;
    const char* suffix;
};
// Fixes both the suffixes and their order: each stem yields its normal, hover and active files in
// that sequence.
constexpr FaceName faceNames[] = {{Face::normal, ""}, {Face::hover, "_hover"}, {Face::active, "_active"}};

// Appends three specs of the same size for one stem. For example, "btn_mod" gives btn_mod2x.png,
// btn_mod_hover2x.png and btn_mod_active2x.png.
void addFaces(std::vector<ImageSpec>& images, const juce::String& stem, int width, int height,
              const std::function<void(juce::Image&, const Fonts&, Face)>& paint)
{
    for (const auto& name : faceNames)
    {
        const Face face = name.face;
        // paint is copied into each lambda because the argument is a reference, often to a
        // temporary built from the caller's lambda, which is gone once this returns.
        images.push_back({stem + name.suffix + "2x.png", width, height,
                          [paint, face](juce::Image& image, const Fonts& fonts)
                          { paint(image, fonts, face); }});
    }
}

void addNamedButtons(std::vector<ImageSpec>& images)
{
    // The two flags give four 48 x 48 arrow files: btn_dropdown_arrow2x.png, _hover2x, _dark2x and
    // _dark_hover2x. This painter takes no fonts.
    for (bool dark : {false, true})
        for (bool hover : {false, true})
        {
            const juce::String name = juce::String("btn_dropdown_arrow") + (dark ? "_dark" : "") +
                                      (hover ? "_hover" : "") + "2x.png";
            images.push_back({name, 48, 48, [dark, hover](juce::Image& image, const Fonts&) {
                                  paintDropdownArrow(image, dark, hover);
                              }});
        }

    struct EnvelopeTab
    {
        const char* stem;
        const char* text;
        juce::Colour colour;
    };
    // Four tabs, each expanded to three faces at 130 x 48, make twelve specs in all.
    const EnvelopeTab tabs[] = {{"btn_envelope_dynamics", "DYNAMICS", palette::dynamicsPage},
                                {"btn_envelope_gain", "GAIN", palette::gainPage},
                                {"btn_envelope_pitch", "PITCH", palette::pitchPage},
                                {"btn_envelope_vowel", "VOWEL", palette::vowelPage}};
    for (const auto& tab : tabs)
    {
        // Copied out of the local table so each lambda holds its own String and colour after this
        // function returns.
        const juce::String text = tab.text;
        const juce::Colour colour = tab.colour;
        addFaces(images, tab.stem, 130, 48,
                 [text, colour](juce::Image& image, const Fonts& fonts, Face face)
                 { paintTab(image, fonts, text, colour, face); });
    }
    // The plain gain tab is two pixels narrower than the other tab faces.
    for (auto& image : images)
        if (image.fileName == "btn_envelope_gain2x.png")
            image.width = 128;

    // The learn switch has no plain face: "setup" is its off state, "active" its armed state.
    images.push_back({"btn_learn_active2x.png", 128, 64, [](juce::Image& image, const Fonts& fonts) {
                          // The active file draws the armed state through Face::active.
                          paintLearnButton(image, fonts, Face::active);
                      }});
    images.push_back({"btn_learn_hover2x.png", 128, 64, [](juce::Image& image, const Fonts& fonts) {
                          paintLearnButton(image, fonts, Face::hover);
                      }});
    images.push_back({"btn_learn_setup2x.png", 128, 64, [](juce::Image& image, const Fonts& fonts) {
                          // The off state "setup" is drawn as the normal face.
                          paintLearnButton(image, fonts, Face::normal);
                      }});

    addFaces(images, "btn_master_setup", 128, 48,
             [](juce::Image& image, const Fonts& fonts, Face face) { paintSetupButton(image, fonts, face); });
    // This button ignores fonts and, like the other icon-only buttons, gets three 64 x 64 faces.
    addFaces(images, "btn_mod", 64, 64,
             [](juce::Image& image, const Fonts&, Face face) { paintModButton(image, face); });

    // true yields the left stem and false the right, six files in all.
    for (bool left : {true, false})
        addFaces(images, left ? "btn_presets_left" : "btn_presets_right", 64, 64,
                 [left](juce::Image& image, const Fonts&, Face face)
                 { paintPresetArrow(image, left, face); });

    // The voice count is passed straight to the painter: 1 maps to btn_voice_one and 2 to
    // btn_voice_two, each 64 x 80.
    for (int voices : {1, 2})
        addFaces(images, voices == 1 ? "btn_voice_one" : "btn_voice_two", 64, 80,
                 [voices](juce::Image& image, const Fonts&, Face face)
                 { paintVoiceButton(image, voices, face); });

    const std::pair<const char*, Wave> waves[] = {{"btn_wave_saw", Wave::saw},
                                                  {"btn_wave_sine", Wave::sine},
                                                  {"btn_wave_sine_alt", Wave::sineAlt},
                                                  {"btn_wave_square", Wave::square},
                                                  {"btn_wave_triangle", Wave::triangle}};
    // Five waves with three faces each give fifteen specs. The Wave is copied to a local, and the
    // lambda captures that plain value.
    for (const auto& [stem, wave] : waves)
    {
        const Wave shown = wave;
        addFaces(images, stem, 64, 64,
                 [shown](juce::Image& image, const Fonts&, Face face)
                 { paintWaveButton(image, shown, face); });
    }

    // The same zoom painter is drawn at 48 and at 24 pixels. Only the second file lacks the 2x
    // suffix.
    images.push_back(
        {"btn_zoom_default2x.png", 48, 48, [](juce::Image& image, const Fonts&) { paintZoomButton(image); }});
    images.push_back(
        {"btn_zoom_default.png", 24, 24, [](juce::Image& image, const Fonts&) { paintZoomButton(image); }});
}

void addNamedControls(std::vector<ImageSpec>& images)
{
    // Each painter lambda is shared by two specs that differ only in file name and size.
    const auto knob = [](juce::Image& image, const Fonts&) { paintKnob(image); };
    const auto handle = [](juce::Image& image, const Fonts&) { paintFaderHandle(image); };
    images.push_back({"fader_handle2x.png", 80, 36, handle});
    // The horizontal handle is a tall 32 x 84 image. The painter receives no orientation flag,
    // only the image.
    images.push_back({"fader_handle_horizontal2x.png", 32, 84, handle});

    // Four 24 x 24 handle files: handle2x, handle_active2x, handle_curve2x and
    // handle_curve_active2x.
    for (bool curve : {false, true})
        for (bool active : {false, true})
        {
            const juce::String name =
                juce::String(curve ? "handle_curve" : "handle") + (active ? "_active" : "") + "2x.png";
            images.push_back({name, 24, 24, [curve, active](juce::Image& image, const Fonts&) {
                                  paintEnvelopeHandle(image, curve, active);
                              }});
        }

    images.push_back({"knob_32_front2x.png", 64, 64, knob});
    images.push_back({"knob_48_front2x.png", 96, 96, knob});

    struct Title
    {
        const char* name;
        const char* text;
        int width;
    };
    // Each title image has a fixed width set per text and a common height of 28.
    const Title titles[] = {{"label_lfoshape2x.png", "LFO SHAPE", 190},
                            {"label_mod_dynamics2x.png", "DYNAMICS MOD", 268},
                            {"label_mod_master2x.png", "GAIN MOD", 172},
                            {"label_mod_vowel2x.png", "VOWEL MOD", 206}};
    for (const auto& title : titles)
    {
        const juce::String text = title.text;
        images.push_back({title.name, title.width, 28, [text](juce::Image& image, const Fonts& fonts) {
                              paintTitle(image, fonts, text);
                          }});
    }

    // The off entry is a default Colour, which is transparent black.
    const std::pair<const char*, juce::Colour> leds[] = {
        {"led_master_green2x.png", juce::Colour(0xff3ddc6a)},
        {"led_master_off2x.png", juce::Colour()},
        {"led_master_red2x.png", juce::Colour(0xffff3b30)},
        {"led_master_yellow2x.png", juce::Colour(0xffffd23f)}};
    for (const auto& [name, colour] : leds)
    {
        const juce::Colour lit = colour;
        images.push_back({name, 6, 6, [lit](juce::Image& image, const Fonts&) {
                              // Whether the LED is lit is derived from its colour, so only the
                              // transparent off entry passes false.
                              paintLed(image, lit, !lit.isTransparent());
                          }});
    }

    images.push_back(
        {"switch_off2x.png", 48, 32, [](juce::Image& image, const Fonts&) { paintSwitch(image, false); }});
    images.push_back(
        {"switch_on2x.png", 48, 32, [](juce::Image& image, const Fonts&) { paintSwitch(image, true); }});
}

void addNamedPanels(std::vector<ImageSpec>& images)
{
    // 2048 x 670 is the 1024 x 335 design layout drawn through the page painter's scale of 2.
    const std::pair<const char*, Page> pages[] = {{"main_dynamics2x.png", Page::dynamics},
                                                  {"main_gain2x.png", Page::gain},
                                                  {"main_pitch2x.png", Page::pitch},
                                                  {"main_vowel2x.png", Page::vowel}};
    for (const auto& [name, page] : pages)
    {
        const Page shown = page;
        images.push_back({name, 2048, 670, [shown](juce::Image& image, const Fonts& fonts) {
                              paintPageBackground(image, shown, fonts);
                          }});
    }
    // 942 x 524 likewise doubles the settings panel's 471 x 262 design area.
    images.push_back({"main_modal_setup2x.png", 942, 524,
                      [](juce::Image& image, const Fonts& fonts) { paintSettingsPanel(image, fonts); }});

    // The whole 96 x 96 shadow frame in one image. The nine entries below are its 32 x 32 tiles.
    images.push_back(
        {"modal_shadow2x.png", 96, 96, [](juce::Image& image, const Fonts&) { paintModalShadow(image); }});
    // Tile values are column then row over a three-by-three grid, so "NE" is column 2, row 0 and
    // "C" is the centre. The entries are listed alphabetically by direction.
    const std::pair<const char*, Tile> tiles[] = {{"C", {1, 1}},  {"E", {2, 1}},  {"N", {1, 0}},
                                                  {"NE", {2, 0}}, {"NW", {0, 0}}, {"S", {1, 2}},
                                                  {"SE", {2, 2}}, {"SW", {0, 2}}, {"W", {0, 1}}};
    for (const auto& [direction, tile] : tiles)
    {
        const Tile shown = tile;
        images.push_back({juce::String("modal_shadow_") + direction + "2x.png", 32, 32,
                          [shown](juce::Image& image, const Fonts&) { paintModalShadowTile(image, shown); }});
    }

    // The 1024 x 1024 application icon, written without a 2x suffix.
    images.push_back(
        {"tovi_icon.png", 1024, 1024, [](juce::Image& image, const Fonts&) { paintAppIcon(image); }});
}
} // namespace

std::vector<ImageSpec> namedImages()
{
    // The order of these three calls sets the order of the specs in the returned list.
    std::vector<ImageSpec> images;
    addNamedButtons(images);
    addNamedControls(images);
    addNamedPanels(images);
    return images;
}

std::vector<ImageSpec> unnamedImages()
{
    std::vector<ImageSpec> images;

    // Captures the list by reference; it is only called inside this function while the vector
    // lives. Every label is 14 pixels high.
    const auto label = [&images](const char* name, int width, const char* text)
    {
        const juce::String shown = text;
        images.push_back({name, width, 14, [shown](juce::Image& image, const Fonts& fonts) {
                              paintPresetLabel(image, fonts, shown);
                          }});
    };
    label("pm_label_category.png", 82, "CATEGORY");
    label("pm_label_preset.png", 60, "PRESET");
    label("pm_label_preset_name.png", 106, "PRESET NAME");

    // The same nine tile positions as the modal shadow, listed here in reading order from NW to SE
    // and named pm_frame_<direction>.png without the 2x suffix.
    const std::pair<const char*, Tile> tiles[] = {{"NW", {0, 0}}, {"N", {1, 0}}, {"NE", {2, 0}},
                                                  {"W", {0, 1}},  {"C", {1, 1}}, {"E", {2, 1}},
                                                  {"SW", {0, 2}}, {"S", {1, 2}}, {"SE", {2, 2}}};
    for (const auto& [direction, tile] : tiles)
    {
        const Tile shown = tile;
        images.push_back({juce::String("pm_frame_") + direction + ".png", 32, 32,
                          [shown](juce::Image& image, const Fonts&) { paintPresetFrameTile(image, shown); }});
    }

    // The plain and active trash icons differ only in colour.
    images.push_back({"pm_icon_trash.png", 36, 36, [](juce::Image& image, const Fonts&) {
                          paintTrashIcon(image, juce::Colour(0xffc44343));
                      }});
    images.push_back({"pm_icon_trash_active.png", 36, 36, [](juce::Image& image, const Fonts&) {
                          paintTrashIcon(image, juce::Colour(0xffe70c0c));
                      }});

    // Every preset-manager button is 48 pixels high; only the width and the PresetButton
    // description vary.
    const auto button = [&images](const char* name, int width, PresetButton face)
    {
        images.push_back({name, width, 48, [face](juce::Image& image, const Fonts& fonts) {
                              paintPresetButton(image, fonts, face);
                          }});
    };
    // U+2026, the single horizontal ellipsis character, appended to the Save as, Load and Export
    // labels.
    const juce::String ellipsis = juce::String::charToString(0x2026);
    const juce::Colour white = juce::Colours::white;
    const juce::Colour panelGreen{0xff6aa63f}, panelBlue{0xff64a6d6}, panelRed{0xffc85e5e};
    const juce::Colour grey{0xff8a8a8a}, lightGrey{0xffa8a8a8}, darkGrey{0xff4a4a4a};
    const juce::Colour cancelRed{0xffca5d5d}, confirmGreen{0xff69a73e}, overwriteYellow{0xffc3b144};

    // Each button's plain and active files differ only in the third value, 0x59 against 0x33 here.
    // The disabled file swaps the colours for greys.
    button("pm_btn_saveas.png", 144,
           {"Save as" + ellipsis, panelGreen, 0x59, panelGreen, PresetIcon::plus, white});
    button("pm_btn_saveas_active.png", 144,
           {"Save as" + ellipsis, panelGreen, 0x33, panelGreen, PresetIcon::plus, white});
    button("pm_btn_save.png", 106, {"Save", panelGreen, 0x59, panelGreen, PresetIcon::check, white});
    button("pm_btn_save_active.png", 106, {"Save", panelGreen, 0x33, panelGreen, PresetIcon::check, white});
    button("pm_btn_save_disabled.png", 106, {"Save", grey, 0x59, lightGrey, PresetIcon::check, lightGrey});
    button("pm_btn_load.png", 120, {"Load" + ellipsis, panelBlue, 0x59, panelBlue, PresetIcon::load, white});
    button("pm_btn_load_active.png", 120,
           {"Load" + ellipsis, panelBlue, 0x33, panelBlue, PresetIcon::load, white});
    button("pm_btn_export.png", 136,
           {"Export" + ellipsis, panelRed, 0x59, panelRed, PresetIcon::exportOut, white});
    button("pm_btn_export_active.png", 136,
           {"Export" + ellipsis, panelRed, 0x33, panelRed, PresetIcon::exportOut, white});
    // The dialog buttons pair 0x99 with 0x34 for plain and active and pass PresetIcon::none, so
    // paintPresetButton centres the text alone with no icon or icon gap.
    button("pm_btn_cancel.png", 96, {"Cancel", cancelRed, 0x99, white, PresetIcon::none, white});
    button("pm_btn_cancel_active.png", 96, {"Cancel", cancelRed, 0x34, white, PresetIcon::none, white});
    button("pm_btn_confirm_save.png", 112, {"Save", confirmGreen, 0x99, white, PresetIcon::none, white});
    button("pm_btn_confirm_save_active.png", 112,
           {"Save", confirmGreen, 0x34, white, PresetIcon::none, white});
    // The disabled confirm button uses a grey face and draws its text in dark grey instead of
    // white.
    button("pm_btn_confirm_save_disabled.png", 112, {"Save", grey, 0x99, white, PresetIcon::none, darkGrey});
    button("pm_btn_overwrite.png", 112, {"Overwrite", overwriteYellow, 0x99, white, PresetIcon::none, white});
    button("pm_btn_overwrite_active.png", 112,
           {"Overwrite", overwriteYellow, 0x34, white, PresetIcon::none, white});
    button("pm_btn_delete.png", 96, {"Delete", confirmGreen, 0x99, white, PresetIcon::none, white});
    button("pm_btn_delete_active.png", 96, {"Delete", confirmGreen, 0x34, white, PresetIcon::none, white});

    return images;
}

} // namespace artwork
