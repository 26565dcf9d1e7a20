// The images drawn by tools/artwork at build time: every file the plug-in embeds, at its pixel
// size, visibly drawn, with faces that differ and shadow tiles that stretch without seams; and the
// generator gives the same bytes on every run.

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <map>
#include <set>

namespace
{
// One expected PNG: file name and pixel size.
struct ExpectedImage
{
    const char* fileName;
    int width;
    int height;
};

// Resource name = file name with "." replaced by "_".
constexpr ExpectedImage namedImages[] = {
    {"btn_dropdown_arrow2x.png", 48, 48},
    {"btn_dropdown_arrow_dark2x.png", 48, 48},
    {"btn_dropdown_arrow_dark_hover2x.png", 48, 48},
    {"btn_dropdown_arrow_hover2x.png", 48, 48},
    {"btn_envelope_dynamics2x.png", 130, 48},
    {"btn_envelope_dynamics_active2x.png", 130, 48},
    {"btn_envelope_dynamics_hover2x.png", 130, 48},
    {"btn_envelope_gain2x.png", 128, 48},
    {"btn_envelope_gain_active2x.png", 130, 48},
    {"btn_envelope_gain_hover2x.png", 130, 48},
    {"btn_envelope_pitch2x.png", 130, 48},
    {"btn_envelope_pitch_active2x.png", 130, 48},
    {"btn_envelope_pitch_hover2x.png", 130, 48},
    {"btn_envelope_vowel2x.png", 130, 48},
    {"btn_envelope_vowel_active2x.png", 130, 48},
    {"btn_envelope_vowel_hover2x.png", 130, 48},
    {"btn_learn_active2x.png", 128, 64},
    {"btn_learn_hover2x.png", 128, 64},
    {"btn_learn_setup2x.png", 128, 64},
    {"btn_master_setup2x.png", 128, 48},
    {"btn_master_setup_active2x.png", 128, 48},
    {"btn_master_setup_hover2x.png", 128, 48},
    {"btn_mod2x.png", 64, 64},
    {"btn_mod_active2x.png", 64, 64},
    {"btn_mod_hover2x.png", 64, 64},
    {"btn_presets_left2x.png", 64, 64},
    {"btn_presets_left_active2x.png", 64, 64},
    {"btn_presets_left_hover2x.png", 64, 64},
    {"btn_presets_right2x.png", 64, 64},
    {"btn_presets_right_active2x.png", 64, 64},
    {"btn_presets_right_hover2x.png", 64, 64},
    {"btn_voice_one2x.png", 64, 80},
    {"btn_voice_one_active2x.png", 64, 80},
    {"btn_voice_one_hover2x.png", 64, 80},
    {"btn_voice_two2x.png", 64, 80},
    {"btn_voice_two_active2x.png", 64, 80},
    {"btn_voice_two_hover2x.png", 64, 80},
    {"btn_wave_saw2x.png", 64, 64},
    {"btn_wave_saw_active2x.png", 64, 64},
    {"btn_wave_saw_hover2x.png", 64, 64},
    {"btn_wave_sine2x.png", 64, 64},
    {"btn_wave_sine_active2x.png", 64, 64},
    {"btn_wave_sine_alt2x.png", 64, 64},
    {"btn_wave_sine_alt_active2x.png", 64, 64},
    {"btn_wave_sine_alt_hover2x.png", 64, 64},
    {"btn_wave_sine_hover2x.png", 64, 64},
    {"btn_wave_square2x.png", 64, 64},
    {"btn_wave_square_active2x.png", 64, 64},
    {"btn_wave_square_hover2x.png", 64, 64},
    {"btn_wave_triangle2x.png", 64, 64},
    {"btn_wave_triangle_active2x.png", 64, 64},
    {"btn_wave_triangle_hover2x.png", 64, 64},
    {"btn_zoom_default2x.png", 48, 48},
    {"btn_zoom_default.png", 24, 24},
    {"fader_handle2x.png", 80, 36},
    {"fader_handle_horizontal2x.png", 32, 84},
    {"handle2x.png", 24, 24},
    {"handle_active2x.png", 24, 24},
    {"handle_curve2x.png", 24, 24},
    {"handle_curve_active2x.png", 24, 24},
    {"knob_32_front2x.png", 64, 64},
    {"knob_48_front2x.png", 96, 96},
    {"label_lfoshape2x.png", 190, 28},
    {"label_mod_dynamics2x.png", 268, 28},
    {"label_mod_master2x.png", 172, 28},
    {"label_mod_vowel2x.png", 206, 28},
    {"led_master_green2x.png", 6, 6},
    {"led_master_off2x.png", 6, 6},
    {"led_master_red2x.png", 6, 6},
    {"led_master_yellow2x.png", 6, 6},
    {"main_dynamics2x.png", 2048, 670},
    {"main_gain2x.png", 2048, 670},
    {"main_modal_setup2x.png", 942, 524},
    {"main_pitch2x.png", 2048, 670},
    {"main_vowel2x.png", 2048, 670},
    {"modal_shadow2x.png", 96, 96},
    {"modal_shadow_C2x.png", 32, 32},
    {"modal_shadow_E2x.png", 32, 32},
    {"modal_shadow_N2x.png", 32, 32},
    {"modal_shadow_NE2x.png", 32, 32},
    {"modal_shadow_NW2x.png", 32, 32},
    {"modal_shadow_S2x.png", 32, 32},
    {"modal_shadow_SE2x.png", 32, 32},
    {"modal_shadow_SW2x.png", 32, 32},
    {"modal_shadow_W2x.png", 32, 32},
    {"switch_off2x.png", 48, 32},
    {"switch_on2x.png", 48, 32},
    {"tovi_icon.png", 1024, 1024},
};

// Preset manager images. They sit in the "unnamed" folder and are checked by file name only.
constexpr ExpectedImage unnamedImages[] = {
    {"pm_label_category.png", 82, 14},
    {"pm_label_preset.png", 60, 14},
    {"pm_label_preset_name.png", 106, 14},
    {"pm_frame_NW.png", 32, 32},
    {"pm_frame_N.png", 32, 32},
    {"pm_frame_NE.png", 32, 32},
    {"pm_frame_W.png", 32, 32},
    {"pm_frame_C.png", 32, 32},
    {"pm_frame_E.png", 32, 32},
    {"pm_frame_SW.png", 32, 32},
    {"pm_frame_S.png", 32, 32},
    {"pm_frame_SE.png", 32, 32},
    {"pm_icon_trash.png", 36, 36},
    {"pm_icon_trash_active.png", 36, 36},
    {"pm_btn_saveas.png", 144, 48},
    {"pm_btn_saveas_active.png", 144, 48},
    {"pm_btn_save.png", 106, 48},
    {"pm_btn_save_active.png", 106, 48},
    {"pm_btn_save_disabled.png", 106, 48},
    {"pm_btn_load.png", 120, 48},
    {"pm_btn_load_active.png", 120, 48},
    {"pm_btn_export.png", 136, 48},
    {"pm_btn_export_active.png", 136, 48},
    {"pm_btn_cancel.png", 96, 48},
    {"pm_btn_cancel_active.png", 96, 48},
    {"pm_btn_confirm_save.png", 112, 48},
    {"pm_btn_confirm_save_active.png", 112, 48},
    {"pm_btn_confirm_save_disabled.png", 112, 48},
    {"pm_btn_overwrite.png", 112, 48},
    {"pm_btn_overwrite_active.png", 112, 48},
    {"pm_btn_delete.png", 96, 48},
    {"pm_btn_delete_active.png", 96, 48},
};

// A build macro gives the folder the artwork tool wrote to, with "named" and "unnamed" subfolders
// and the contact sheet.
const juce::File imagesFolder{TOVI_GENERATED_IMAGES_DIR};

juce::Image load(const juce::File& file)
{
    // Gives an invalid image when the file is missing or not a PNG, which callers detect with
    // isValid.
    return juce::PNGImageFormat().loadFrom(file);
}

juce::Image loadNamed(const char* fileName)
{
    return load(imagesFolder.getChildFile("named").getChildFile(fileName));
}

std::set<juce::String> pngFileNames(const juce::File& folder)
{
    std::set<juce::String> names;
    // The search is not recursive, so files in nested folders are not counted.
    for (const auto& file : folder.findChildFiles(juce::File::findFiles, false, "*.png"))
        names.insert(file.getFileName());
    return names;
}

// Stops at the first pixel with non-zero alpha; a fully transparent image counts as blank.
bool hasVisiblePixel(const juce::Image& image)
{
    const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (pixels.getPixelColour(x, y).getAlpha() > 0)
                return true;
    return false;
}

bool samePixels(const juce::Image& a, const juce::Image& b)
{
    // Images of different sizes differ without any pixel being read. Otherwise every pixel colour
    // is compared exactly, so two invalid images, both empty, count as the same.
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                return false;
    return true;
}

// First checks that each listed file loads at its size and is not blank. Then it checks that the
// folder holds exactly the listed PNG names, no more and no fewer.
void expectFolderHolds(const juce::File& folder, const ExpectedImage* expected, size_t count)
{
    std::set<juce::String> expectedNames;
    for (size_t i = 0; i < count; ++i)
    {
        const auto& entry = expected[i];
        expectedNames.insert(entry.fileName);
        const auto image = load(folder.getChildFile(entry.fileName));
        // A fatal failure returns from this helper only, so a missing file also skips the name-set
        // check below.
        ASSERT_TRUE(image.isValid()) << entry.fileName;
        EXPECT_EQ(image.getWidth(), entry.width) << entry.fileName;
        EXPECT_EQ(image.getHeight(), entry.height) << entry.fileName;
        EXPECT_TRUE(hasVisiblePixel(image)) << entry.fileName << " is blank";
    }
    EXPECT_EQ(pngFileNames(folder), expectedNames);
}
} // namespace

TEST(GeneratedImages, NamedFolderHoldsExactlyTheEmbeddedImagesAtTheirSizes)
{
    constexpr size_t count = std::size(namedImages);
    // Pins the table length, so an image added to or removed from the table must be counted here
    // too.
    static_assert(count == 88);
    expectFolderHolds(imagesFolder.getChildFile("named"), namedImages, count);
}

TEST(GeneratedImages, UnnamedFolderHoldsThePresetManagerImagesAtTheirSizes)
{
    constexpr size_t count = std::size(unnamedImages);
    static_assert(count == 32);
    expectFolderHolds(imagesFolder.getChildFile("unnamed"), unnamedImages, count);
}

TEST(GeneratedImages, ContactSheetIsWritten)
{
    const auto sheet = load(imagesFolder.getChildFile("contact_sheet.png"));
    ASSERT_TRUE(sheet.isValid());
    // Only the sheet's size is checked, not what it shows.
    EXPECT_GT(sheet.getWidth(), 1000);
    EXPECT_GT(sheet.getHeight(), 1000);
}

TEST(GeneratedImages, EveryFaceOfAButtonLooksDifferent)
{
    // Families that come in normal, hover and active faces; each pair of the three must differ.
    const char* families[] = {"btn_envelope_dynamics",
                              "btn_envelope_pitch",
                              "btn_envelope_vowel",
                              "btn_master_setup",
                              "btn_mod",
                              "btn_presets_left",
                              "btn_presets_right",
                              "btn_voice_one",
                              "btn_voice_two",
                              "btn_wave_saw",
                              "btn_wave_sine",
                              "btn_wave_sine_alt",
                              "btn_wave_square",
                              "btn_wave_triangle"};
    for (const juce::String family : families)
    {
        const auto normal = loadNamed((family + "2x.png").toRawUTF8());
        const auto hover = loadNamed((family + "_hover2x.png").toRawUTF8());
        const auto active = loadNamed((family + "_active2x.png").toRawUTF8());
        EXPECT_FALSE(samePixels(normal, hover)) << family;
        EXPECT_FALSE(samePixels(normal, active)) << family;
        EXPECT_FALSE(samePixels(hover, active)) << family;
    }

    // Further images that must differ from a related face or from their counterpart.
    const std::pair<const char*, const char*> pairs[] = {
        {"switch_on2x.png", "switch_off2x.png"},
        {"btn_learn_active2x.png", "btn_learn_setup2x.png"},
        {"btn_learn_hover2x.png", "btn_learn_setup2x.png"},
        {"handle2x.png", "handle_active2x.png"},
        {"handle_curve2x.png", "handle_curve_active2x.png"},
        {"led_master_off2x.png", "led_master_green2x.png"},
        {"btn_dropdown_arrow2x.png", "btn_dropdown_arrow_dark2x.png"},
        {"btn_wave_sine2x.png", "btn_wave_sine_alt2x.png"},
        {"main_gain2x.png", "main_pitch2x.png"},
    };
    for (const auto& [first, second] : pairs)
        EXPECT_FALSE(samePixels(loadNamed(first), loadNamed(second))) << first << " and " << second;
}

// The editor stretches the edge tiles along their edge, so each must be uniform in that direction.
TEST(GeneratedImages, ShadowAndFrameEdgeTilesStretchWithoutSeams)
{
    struct EdgeTile
    {
        juce::String path;
        bool uniformAlongX; // a north or south edge
    };
    const EdgeTile tiles[] = {{"named/modal_shadow_N2x.png", true},  {"named/modal_shadow_S2x.png", true},
                              {"named/modal_shadow_E2x.png", false}, {"named/modal_shadow_W2x.png", false},
                              {"unnamed/pm_frame_N.png", true},      {"unnamed/pm_frame_S.png", true},
                              {"unnamed/pm_frame_E.png", false},     {"unnamed/pm_frame_W.png", false}};
    for (const auto& tile : tiles)
    {
        const auto image = load(imagesFolder.getChildFile(tile.path));
        ASSERT_TRUE(image.isValid()) << tile.path;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                // A north or south tile must match the pixel at x = 0 in every row. An east or
                // west tile must match the pixel at y = 0 in every column.
                const auto reference = tile.uniformAlongX ? image.getPixelAt(0, y) : image.getPixelAt(x, 0);
                // ASSERT stops the test at the first seam instead of reporting every pixel of a
                // bad tile.
                ASSERT_EQ(image.getPixelAt(x, y), reference) << tile.path << " at " << x << ", " << y;
            }
    }

    // The nine modal tiles are the slices of the whole shadow image.
    const auto whole = loadNamed("modal_shadow2x.png");
    // Grid cells of 32-pixel tiles within the 96 by 96 shadow. For example, SE at cell (2, 2) is
    // the clip (64, 64, 32, 32).
    const std::map<juce::String, juce::Point<int>> slices = {{"NW", {0, 0}}, {"N", {1, 0}}, {"NE", {2, 0}},
                                                             {"W", {0, 1}},  {"C", {1, 1}}, {"E", {2, 1}},
                                                             {"SW", {0, 2}}, {"S", {1, 2}}, {"SE", {2, 2}}};
    for (const auto& [direction, cell] : slices)
    {
        const auto tile = loadNamed(("modal_shadow_" + direction + "2x.png").toRawUTF8());
        EXPECT_TRUE(samePixels(tile, whole.getClippedImage({cell.x * 32, cell.y * 32, 32, 32}))) << direction;
    }
}

// The preset manager's frame: body 0xff202020 from 12 view pixels in, a 0xff343434 line at 11,
// and a shadow outside it that is strongest at the line and gone at the outer edge.
TEST(GeneratedImages, PresetFrameTilesDrawBodyLineAndShadow)
{
    // The centre tile must be solid body colour in every pixel.
    const auto centre = load(imagesFolder.getChildFile("unnamed/pm_frame_C.png"));
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            ASSERT_EQ(centre.getPixelAt(x, y).getARGB(), 0xff202020u);

    struct Side
    {
        const char* tile;
        juce::uint8 alphaAtLine;
    };
    // Expected shadow alpha just outside the line, checked with a tolerance of 6. For example,
    // 0x19 accepts 0x13 to 0x1f.
    const Side sides[] = {{"unnamed/pm_frame_N.png", 0x19},
                          {"unnamed/pm_frame_S.png", 0x5e},
                          {"unnamed/pm_frame_W.png", 0x3b},
                          {"unnamed/pm_frame_E.png", 0x3b}};
    for (const auto& side : sides)
    {
        const auto image = load(imagesFolder.getChildFile(side.tile));
        const juce::String name = side.tile;
        // Distance in from the outer edge, read across the tile.
        const auto at = [&](int inward)
        {
            // Tiles are told apart by "_N", "_S" or "_W" in the path, matched case-sensitively,
            // and anything else is read as east. Each side is read along its middle row or column
            // at index 16.
            if (name.contains("_N"))
                return image.getPixelAt(16, inward);
            if (name.contains("_S"))
                return image.getPixelAt(16, 31 - inward);
            if (name.contains("_W"))
                return image.getPixelAt(inward, 16);
            return image.getPixelAt(31 - inward, 16);
        };
        // The outermost pixel must be fully transparent.
        EXPECT_EQ(at(0).getAlpha(), 0) << side.tile;
        // Tile pixels 22 and 23 are the line and 24 is body. At two tile pixels per view pixel,
        // that is the line at 11 and the body from 12.
        EXPECT_EQ(at(22).getARGB(), 0xff343434u) << side.tile;
        EXPECT_EQ(at(23).getARGB(), 0xff343434u) << side.tile;
        EXPECT_EQ(at(24).getARGB(), 0xff202020u) << side.tile;
        // Pixel 21 is the shadow next to the line, and pixel 10 must be fainter than it, so the
        // shadow fades outward.
        EXPECT_NEAR(at(21).getAlpha(), side.alphaAtLine, 6) << side.tile;
        EXPECT_LT(at(10).getAlpha(), at(21).getAlpha()) << side.tile;
    }
}

TEST(GeneratedImages, GeneratorWritesTheSameBytesOnEveryRun)
{
    // Deletes the output recursively when the test leaves scope, including after a fatal
    // assertion.
    struct ScratchFolder
    {
        // A unique temporary path, handed to the generator as its output location.
        juce::File folder = juce::File::createTempFile("artwork");
        ~ScratchFolder() { folder.deleteRecursively(); }
    } scratch;
    const auto output = scratch.folder;
    juce::ChildProcess generator;
    // Arguments: the artwork tool and the font folder, both from build macros, then the scratch
    // output path.
    ASSERT_TRUE(
        generator.start(juce::StringArray{TOVI_ARTWORK_PATH, TOVI_FONT_DIR, output.getFullPathName()}));
    // Drains the process output until it ends, before the exit code is read.
    generator.readAllProcessOutput();
    ASSERT_EQ(generator.getExitCode(), 0u);

    // Each freshly written PNG must equal, byte for byte, the build's file of the same name in the
    // same subfolder. Files that exist only in the build folder are not visited here.
    for (const juce::String folder : {"named", "unnamed"})
        for (const auto& fresh :
             output.getChildFile(folder).findChildFiles(juce::File::findFiles, false, "*.png"))
        {
            const auto built = imagesFolder.getChildFile(folder).getChildFile(fresh.getFileName());
            EXPECT_TRUE(fresh.hasIdenticalContentTo(built)) << fresh.getFileName();
        }
    // The contact sheet must also come out byte-identical.
    EXPECT_TRUE(output.getChildFile("contact_sheet.png")
                    .hasIdenticalContentTo(imagesFolder.getChildFile("contact_sheet.png")));
}
