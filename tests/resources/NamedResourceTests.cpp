/*
 * Checks the embedded resource table: that lookup by name finds exactly the 163 expected entries,
 * each with its own bytes, and that each kind of entry holds plausible content. Entries come from
 * Resources::getNamedResource, which returns a pointer and writes the byte count into its second
 * argument, or returns null and writes 0. The helpers below sort entries by name suffix and read
 * 4-byte words from the raw bytes, so the tests can check image sizes, font signatures, fixed
 * record lengths and chosen values. The last test looks at the preset manager's images and fonts,
 * which are reached through constants rather than by name.
 */
#include "resources/Resources.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace
{
// Every name the table must hold, by kind.
const char* const expectedNames[] = {
    // Images (88)
    "btn_dropdown_arrow2x_png", "btn_dropdown_arrow_dark2x_png", "btn_dropdown_arrow_dark_hover2x_png",
    "btn_dropdown_arrow_hover2x_png", "btn_envelope_dynamics2x_png", "btn_envelope_dynamics_active2x_png",
    "btn_envelope_dynamics_hover2x_png", "btn_envelope_gain2x_png", "btn_envelope_gain_active2x_png",
    "btn_envelope_gain_hover2x_png", "btn_envelope_pitch2x_png", "btn_envelope_pitch_active2x_png",
    "btn_envelope_pitch_hover2x_png", "btn_envelope_vowel2x_png", "btn_envelope_vowel_active2x_png",
    "btn_envelope_vowel_hover2x_png", "btn_learn_active2x_png", "btn_learn_hover2x_png",
    "btn_learn_setup2x_png", "btn_master_setup2x_png", "btn_master_setup_active2x_png",
    "btn_master_setup_hover2x_png", "btn_mod2x_png", "btn_mod_active2x_png", "btn_mod_hover2x_png",
    "btn_presets_left2x_png", "btn_presets_left_active2x_png", "btn_presets_left_hover2x_png",
    "btn_presets_right2x_png", "btn_presets_right_active2x_png", "btn_presets_right_hover2x_png",
    "btn_voice_one2x_png", "btn_voice_one_active2x_png", "btn_voice_one_hover2x_png", "btn_voice_two2x_png",
    "btn_voice_two_active2x_png", "btn_voice_two_hover2x_png", "btn_wave_saw2x_png",
    "btn_wave_saw_active2x_png", "btn_wave_saw_hover2x_png", "btn_wave_sine2x_png",
    "btn_wave_sine_active2x_png", "btn_wave_sine_alt2x_png", "btn_wave_sine_alt_active2x_png",
    "btn_wave_sine_alt_hover2x_png", "btn_wave_sine_hover2x_png", "btn_wave_square2x_png",
    "btn_wave_square_active2x_png", "btn_wave_square_hover2x_png", "btn_wave_triangle2x_png",
    "btn_wave_triangle_active2x_png", "btn_wave_triangle_hover2x_png", "btn_zoom_default2x_png",
    "btn_zoom_default_png", "fader_handle2x_png", "fader_handle_horizontal2x_png", "handle2x_png",
    "handle_active2x_png", "handle_curve2x_png", "handle_curve_active2x_png", "knob_32_front2x_png",
    "knob_48_front2x_png", "label_lfoshape2x_png", "label_mod_dynamics2x_png", "label_mod_master2x_png",
    "label_mod_vowel2x_png", "led_master_green2x_png", "led_master_off2x_png", "led_master_red2x_png",
    "led_master_yellow2x_png", "main_dynamics2x_png", "main_gain2x_png", "main_modal_setup2x_png",
    "main_pitch2x_png", "main_vowel2x_png", "modal_shadow2x_png", "modal_shadow_C2x_png",
    "modal_shadow_E2x_png", "modal_shadow_N2x_png", "modal_shadow_NE2x_png", "modal_shadow_NW2x_png",
    "modal_shadow_S2x_png", "modal_shadow_SE2x_png", "modal_shadow_SW2x_png", "modal_shadow_W2x_png",
    "switch_off2x_png", "switch_on2x_png", "tovi_icon_png",
    // Fonts (2)
    "overpassmonosemibold_otf", "overpassregular_otf",
    // Impulse responses (6)
    "booth_wav", "bright_room_wav", "home_office_wav", "large_room_wav", "small_booth_wav", "studio_wav",
    // Reverb tones (6)
    "boomy_drp", "bright_drp", "cold_drp", "dark_drp", "normal_drp", "warm_drp",
    // LFO curves (4)
    "COSINE_MAXED_cwv", "SAW_MAXED_cwv", "SQUARE_MAXED_cwv", "TRIANGLE_MAXED_cwv",
    // Preset states (57)
    "ambient_pad_tovi", "aooowa_tovi", "aow_tovi", "attackpad_tovi", "bapd_tovi", "bounce_tovi",
    "church_organ_tovi", "default_tovi", "dissonant_phone_tovi", "female_a_tovi", "female_au_tovi",
    "female_o_tovi", "female_ou_tovi", "female_voices_tovi", "folk_lead_tovi", "funky_bass_tovi",
    "hahaha_tovi", "human_pad_tovi", "jaeh_tovi", "kick1_tovi", "kick2_tovi", "koto_tovi", "kulning_tovi",
    "lololo_tovi", "malbrottskor_tovi", "male_a_tovi", "male_au_tovi", "male_o_tovi", "male_ou_tovi",
    "male_voices_tovi", "massive_pad_tovi", "monolead1_tovi", "monolead2_tovi", "natural_lead_tovi",
    "oaaaeh_tovi", "old_organ_tovi", "organ_tovi", "pianovoice_tovi", "plain_oscillator_tovi",
    "sacral_organ_lead_tovi", "sacral_tovi", "scary_choir_tovi", "shorty_bass_tovi", "smooth_lead_tovi",
    "swelling_organ_tovi", "swelling_pad_tovi", "synthbrassvoice_tovi", "the_bees_knees_tovi",
    "tight_chorus_tovi", "tom_tovi", "tremolo_bite_tovi", "tremolo_chaos_tovi", "velocity_chior_tovi",
    "vocoder_lead_tovi", "woaaaow_tovi", "woah_tovi", "yes_chords_tovi"};

// True when text ends with ending; the size check comes first so that text.size() - n cannot wrap
// around as an unsigned value when the ending is longer than the text.
bool endsWith(const std::string& text, const char* ending)
{
    const size_t n = std::strlen(ending);
    return text.size() >= n && text.compare(text.size() - n, n, ending) == 0;
}

// Lets JUCE work out the image format from the bytes themselves; undecodable data gives an invalid
// Image, which the callers test with isValid or through its dimensions.
juce::Image decode(const char* data, int size)
{
    return juce::ImageFileFormat::loadFrom(data, (size_t)size);
}

// Reads the index-th 4-byte word as a float in host byte order; memcpy avoids reading through a
// cast pointer, and nothing checks that index stays inside the resource.
float floatAt(const char* data, int index)
{
    float value;
    std::memcpy(&value, data + 4 * index, 4);
    return value;
}

// Same word layout as floatAt, read as a signed 32-bit integer.
int32_t intAt(const char* data, int index)
{
    int32_t value;
    std::memcpy(&value, data + 4 * index, 4);
    return value;
}
} // namespace

// Each expected name must resolve to non-empty, distinct, 4-byte-aligned bytes, and the per-suffix
// tallies must add up to the table's declared count.
TEST(NamedResources, TableHoldsEveryExpectedNameAndNothingElse)
{
    // 88 + 2 + 6 + 6 + 4 + 57 = 163, the sum of the category counts checked at the end.
    constexpr int expectedCount = 163;
    ASSERT_EQ((int)std::size(expectedNames), expectedCount);
    EXPECT_EQ(Resources::namedResourceCount, expectedCount);

    std::set<const char*> distinctData;
    int images = 0, fonts = 0, impulses = 0, tones = 0, curves = 0, states = 0;
    for (const char* name : expectedNames)
    {
        // Starts at -1 so that a lookup that never writes size fails the EXPECT_GT check below.
        int size = -1;
        const char* data = Resources::getNamedResource(name, size);
        ASSERT_NE(data, nullptr) << name;
        EXPECT_GT(size, 0) << name;
        // std::set::insert reports false for a pointer already seen, so two names that alias the
        // same bytes are caught.
        EXPECT_TRUE(distinctData.insert(data).second) << name << " shares its bytes with another name";
        // Float views of tones, curves and states need their alignment.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(data) % 4, 0u) << name;

        const std::string n = name;
        // A name with none of the six suffixes falls through every branch and is counted nowhere,
        // so the category totals below would come up short.
        if (endsWith(n, "_png"))
        {
            ++images;
            EXPECT_TRUE(decode(data, size).isValid()) << name;
        }
        else if (endsWith(n, "_otf"))
        {
            ++fonts;
            // OpenType files with CFF outlines begin with the tag "OTTO".
            EXPECT_EQ(std::memcmp(data, "OTTO", 4), 0)
                << name << " is not an OpenType font with CFF outlines";
        }
        else if (endsWith(n, "_wav"))
            ++impulses;
        else if (endsWith(n, "_drp"))
            ++tones;
        else if (endsWith(n, "_cwv"))
            ++curves;
        else if (endsWith(n, "_tovi"))
            ++states;
    }
    EXPECT_EQ(images, 88);
    EXPECT_EQ(fonts, 2);
    EXPECT_EQ(impulses, 6);
    EXPECT_EQ(tones, 6);
    EXPECT_EQ(curves, 4);
    EXPECT_EQ(states, 57);
}

// Pins the exact byte lengths of a few entries, then requires every tone, curve and state to have
// its kind's fixed length.
TEST(NamedResources, EntriesHaveTheirFixedSizes)
{
    const struct
    {
        const char* name;
        int size;
    } cases[] = {
        {"normal_drp", 108},         {"COSINE_MAXED_cwv", 128},  {"default_tovi", 312},
        {"home_office_wav", 103624}, {"bright_room_wav", 50606}, {"large_room_wav", 82874},
        {"studio_wav", 44354},       {"small_booth_wav", 78440}, {"booth_wav", 94876},
    };
    // These sizes work out to whole words: 108 bytes is 27 floats, 128 is 32 floats (16 x/y nodes)
    // and 312 is 78 words.
    for (const auto& c : cases)
    {
        int size = 0;
        EXPECT_NE(Resources::getNamedResource(c.name, size), nullptr) << c.name;
        EXPECT_EQ(size, c.size) << c.name;
    }
    for (const char* name : expectedNames)
    {
        int size = 0;
        Resources::getNamedResource(name, size);
        // Starting from the size that was found makes the check a no-op for images, fonts and
        // impulses, whose lengths vary.
        int expected = size;
        if (endsWith(name, "_drp"))
            expected = 108;
        else if (endsWith(name, "_cwv"))
            expected = 128;
        else if (endsWith(name, "_tovi"))
            expected = 312;
        EXPECT_EQ(size, expected) << name;
    }
}

// The named constants must be the same pointers the lookup returns, not just equal bytes, and
// their Size constants must match the reported size.
TEST(NamedResources, NamedConstantsAreTheEntriesTheLookupFinds)
{
    const struct
    {
        const char* name;
        const char* data;
        int size;
    } cases[] = {
        {"default_tovi", Resources::default_tovi, Resources::default_toviSize},
        {"COSINE_MAXED_cwv", Resources::COSINE_MAXED_cwv, Resources::COSINE_MAXED_cwvSize},
        {"home_office_wav", Resources::home_office_wav, Resources::home_office_wavSize},
        {"overpassregular_otf", Resources::overpassregular_otf, Resources::overpassregular_otfSize},
        {"btn_presets_left2x_png", Resources::btn_presets_left2x_png, Resources::btn_presets_left2x_pngSize},
    };
    for (const auto& c : cases)
    {
        int size = 0;
        EXPECT_EQ(Resources::getNamedResource(c.name, size), c.data) << c.name;
        EXPECT_EQ(size, c.size) << c.name;
    }
}

// The 2x and plain zoom images must be separate entries, and decoding them must give 48x48 and
// 24x24 pixels.
TEST(NamedResources, ZoomButtonImagesAreTwoDifferentResolutions)
{
    int size2x = 0, size1x = 0;
    const char* data2x = Resources::getNamedResource("btn_zoom_default2x_png", size2x);
    const char* data1x = Resources::getNamedResource("btn_zoom_default_png", size1x);
    ASSERT_NE(data2x, nullptr);
    ASSERT_NE(data1x, nullptr);
    EXPECT_NE(data2x, data1x);

    const juce::Image large = decode(data2x, size2x);
    const juce::Image small = decode(data1x, size1x);
    EXPECT_EQ(large.getWidth(), 48);
    EXPECT_EQ(large.getHeight(), 48);
    EXPECT_EQ(small.getWidth(), 24);
    EXPECT_EQ(small.getHeight(), 24);
}

// Null, empty, wrongly cased, padded, wrongly punctuated and unknown names must all miss.
TEST(NamedResources, UnknownNullAndEmptyNamesGiveNothing)
{
    for (const char* name : {(const char*)nullptr, "", "NORMAL_DRP", "Default_tovi", "cosine_maxed_cwv",
                             "normal_drp ", "normal.drp", "no_such_resource"})
    {
        // A nonzero starting value shows that a miss resets size to 0 rather than leaving it as it
        // was.
        int size = 1234;
        EXPECT_EQ(Resources::getNamedResource(name, size), nullptr) << (name != nullptr ? name : "(null)");
        EXPECT_EQ(size, 0);
    }
}

TEST(NamedResources, NameSharingAnEntrysHashFindsThatEntry)
{
    // Raising one byte by 1 and lowering the next by 31 leaves a 31-multiplier hash unchanged:
    // "normal_drp" and "oPrmal_drp" collide.
    std::string colliding = "normal_drp";
    colliding[0] = (char)(colliding[0] + 1);
    colliding[1] = (char)(colliding[1] - 31);
    // Confirms the collision really holds before relying on it.
    ASSERT_EQ(Resources::hashResourceName(colliding.c_str()), Resources::hashResourceName("normal_drp"));

    int size = 0;
    // The lookup hands back the normal_drp entry for this other name, so a name that shares a hash
    // resolves to the same entry as the real one.
    EXPECT_EQ(Resources::getNamedResource(colliding.c_str(), size), Resources::normal_drp);
    EXPECT_EQ(size, 108);
}

TEST(NamedResources, HashTakesBytesAsSigned)
{
    // 31 x 0 + (0xC3 - 256) = -61, then 31 x -61 + (0xA9 - 256) = -1891 - 87 = -1978, as a 32-bit wrap.
    EXPECT_EQ(Resources::hashResourceName("\xC3\xA9"), (uint32_t)-1978);
    // Plain ASCII example: 31 x 0 + 97 = 97, then 31 x 97 + 98 = 3105.
    EXPECT_EQ(Resources::hashResourceName("ab"), 31u * 97u + 98u);
}

TEST(NamedResources, DefaultStateHoldsTheFallbackSelections)
{
    const char* state = Resources::default_tovi;
    // Legato, tone, four LFO shapes, wavelet set, controller sources, room, then the three spare words.
    const int32_t selections[] = {0, 0, 2, 0, 0, 0, 0, 1, -1, 2, 0, 1, 1};
    // Words 65 through 77 are the last 13 of the 78 words in a 312-byte state.
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(intAt(state, 65 + i), selections[i]) << "word " << 65 + i;

    // Exact float equality: the stored bits must match these literals.
    EXPECT_EQ(floatAt(state, 0), 0.0f);
    EXPECT_EQ(floatAt(state, 2), 0.3925001f);
    EXPECT_EQ(floatAt(state, 30), 0.51324f);
    EXPECT_EQ(floatAt(state, 53), 0.6425002f);
    EXPECT_EQ(floatAt(state, 64), 0.1200005f);
}

TEST(NamedResources, CurvesAndTonesCarryTheirShapes)
{
    // The sine curve is an inverted cosine: lowest at node 0, highest at node 8.
    EXPECT_EQ(floatAt(Resources::COSINE_MAXED_cwv, 1), -0.99130f);
    EXPECT_EQ(floatAt(Resources::COSINE_MAXED_cwv, 17), 0.99130f);
    for (const char* curve : {Resources::COSINE_MAXED_cwv, Resources::TRIANGLE_MAXED_cwv,
                              Resources::SQUARE_MAXED_cwv, Resources::SAW_MAXED_cwv})
    {
        // Word 2 x node holds a node's x and the word after it holds y, so word 0 is the first x,
        // which must be 0.
        EXPECT_EQ(floatAt(curve, 0), 0.0f);
        // Each of the 15 later x values must be strictly greater than the one before.
        for (int node = 1; node < 16; ++node)
            EXPECT_GT(floatAt(curve, 2 * node), floatAt(curve, 2 * node - 2)) << "x rises along the cycle";
    }

    // Row 17 picks the algorithm: Normal the second, Dark the third, the others the first.
    const struct
    {
        const char* tone;
        float algorithmWord;
    } tones[] = {{Resources::normal_drp, 0.5f}, {Resources::dark_drp, 1.0f}, {Resources::bright_drp, 0.0f},
                 {Resources::cold_drp, 0.0f},   {Resources::warm_drp, 0.0f}, {Resources::boomy_drp, 0.0f}};
    for (const auto& t : tones)
    {
        EXPECT_EQ(floatAt(t.tone, 17), t.algorithmWord);
        // All 27 words of a 108-byte tone must lie in [0, 1].
        for (int word = 0; word < 27; ++word)
        {
            EXPECT_GE(floatAt(t.tone, word), 0.0f);
            EXPECT_LE(floatAt(t.tone, word), 1.0f);
        }
    }
}

// Decodes four preset manager images to their expected pixel sizes and checks that both fonts
// carry a TrueType header.
TEST(PresetManagerResources, ImagesAndFontsAreEmbeddedWithoutNames)
{
    const struct
    {
        const char* data;
        int size;
        int width;
        int height;
    } images[] = {
        {PresetManagerResources::pm_icon_trash_png, PresetManagerResources::pm_icon_trash_pngSize, 36, 36},
        {PresetManagerResources::pm_label_category_png, PresetManagerResources::pm_label_category_pngSize, 82,
         14},
        {PresetManagerResources::pm_btn_saveas_png, PresetManagerResources::pm_btn_saveas_pngSize, 144, 48},
        {PresetManagerResources::pm_frame_C_png, PresetManagerResources::pm_frame_C_pngSize, 32, 32},
    };
    for (const auto& image : images)
    {
        const juce::Image decoded = decode(image.data, image.size);
        EXPECT_EQ(decoded.getWidth(), image.width);
        EXPECT_EQ(decoded.getHeight(), image.height);
    }

    // TrueType outlines: the sfnt version 1.0.
    for (const char* font :
         {PresetManagerResources::overpass_semibold_ttf, PresetManagerResources::overpass_regular_ttf})
        EXPECT_EQ(std::memcmp(font, "\x00\x01\x00\x00", 4), 0);

    int size = 0;
    // This preset manager image is not found by name, even though its constant exists.
    EXPECT_EQ(Resources::getNamedResource("pm_icon_trash_png", size), nullptr);
}
