/*
 * Checks the factory preset library written into the test data folder against the preset states
 * embedded in Resources. The library is six numbered category folders of 316-byte files: a 16-byte
 * header followed by a 300-byte payload. decodeState and embeddedState turn a 312-byte embedded
 * state into plain parameter values plus the integer words stored after them, so the design test
 * can check each named state by value. The last test opens the same folder through PresetStore. It
 * expects the store to list every file and hand back the start-up payload.
 */
#include "processor/ParameterTable.h"
#include "resources/Resources.h"
#include "storage/PresetStore.h"
#include "tests/support/TestDataFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <string>

namespace
{
// Twelve bytes of magic, plug-in code and store version, then a 4-byte total length, then the
// payload: 12 + 4 + 300 = 316.
constexpr int presetFileBytes = 316;
// The payload starts at byte 16 of every file, so the tests read from data + 16. This is also the
// size PresetStore::loadPresetData must return.
constexpr int payloadBytes = 300;

// What a 312-byte state holds, with the parameters turned into the plain values a voice reads.
struct State
{
    // One plain value per parameter index, converted from the stored normalised float by
    // plainValueFromNormalised.
    float plain[numParameters];
    // The ten 32-bit words stored after the parameter floats, in stored order: legato, reverb
    // tone, four LFO shapes, wavelet set, two controllers, room.
    int32_t legato, reverbTone, lfoShapes[4], waveletSet, controller1, controller2, room;
};

// Reads a 4-byte float at offset 4*i for each parameter, then copies the ten words in one block
// and spreads them into fields. memcpy is used so the byte buffer is never read through a float or
// int pointer. The data must hold at least 4*numParameters + 40 bytes.
State decodeState(const char* data)
{
    State state;
    for (int i = 0; i < numParameters; ++i)
    {
        float normalised;
        std::memcpy(&normalised, data + 4 * i, 4);
        state.plain[i] = plainValueFromNormalised(i, normalised);
    }
    int32_t words[10];
    std::memcpy(words, data + 4 * numParameters, sizeof(words));
    state.legato = words[0];
    state.reverbTone = words[1];
    // Words 2 to 5 are the four LFO shapes, copied as one 16-byte block.
    std::memcpy(state.lfoShapes, words + 2, sizeof(state.lfoShapes));
    state.waveletSet = words[6];
    state.controller1 = words[7];
    state.controller2 = words[8];
    state.room = words[9];
    return state;
}

// Looks up "<name>_tovi". getNamedResource reports the resource size through its reference
// argument, and that size must be 312 bytes.
State embeddedState(const std::string& name)
{
    int size = 0;
    const char* data = Resources::getNamedResource((name + "_tovi").c_str(), size);
    EXPECT_EQ(size, 312) << name;
    return decodeState(data);
}

// TestDataFolder supplies the generated data root; every test here except the last walks this
// folder directly.
juce::File factoryFolder()
{
    return TestDataFolder::getGeneratedDataFolder().getChildFile("Factory Presets");
}

// Envelope stage times as the voice forms them from a plain stage value p: 5 p^2 seconds.
double stageSeconds(float p)
{
    // Example: p = 0.5 gives 1.25 s. The church organ's 2 s minimum needs p of about 0.632 or
    // more; kick1's 0.05 s limit needs p below 0.1.
    return 5.0 * (double)p * (double)p;
}
} // namespace

TEST(FactoryPresets, AreSixCategoriesOfHeaderedStates)
{
    const juce::StringArray expectedCategories{"01_General", "02_Choirs",          "03_Pads",
                                               "04_Leads",   "05_Keys and Organs", "06_Bass and Percussion"};
    // Only directories one level down are listed, then sorted, so the comparison is on names and
    // not on iteration order.
    juce::StringArray categories;
    for (const auto& entry :
         juce::RangedDirectoryIterator(factoryFolder(), false, "*", juce::File::findDirectories))
        categories.add(entry.getFile().getFileName());
    categories.sort(true);
    EXPECT_EQ(categories, expectedCategories);

    // Every file is a header (magic, plug-in code, store version, total length) and 300 bytes of state.
    const unsigned char header[12] = {'n', 'r', 'a', 'T', '7', 'e', 'q', 'Z', 0, 0, 0, 1};
    int files = 0;
    // Recursive walk over every file. Each one must have the extension, a three-character prefix
    // of digits or underscores, the exact size, the header bytes and a matching length field.
    for (const auto& entry : juce::RangedDirectoryIterator(factoryFolder(), true, "*", juce::File::findFiles))
    {
        const juce::File file = entry.getFile();
        EXPECT_TRUE(file.hasFileExtension("tovipreset")) << file.getFullPathName();
        EXPECT_TRUE(file.getFileName().substring(0, 3).containsOnly("0123456789_"))
            << "the number prefix gives the listing order: " << file.getFileName();
        juce::MemoryBlock bytes;
        ASSERT_TRUE(file.loadFileAsData(bytes));
        ASSERT_EQ(bytes.getSize(), (size_t)presetFileBytes) << file.getFullPathName();
        EXPECT_EQ(std::memcmp(bytes.getData(), header, sizeof(header)), 0) << file.getFullPathName();
        uint32_t totalLength;
        // The total length sits at bytes 12 to 15 and is read in the machine's byte order, then
        // compared with the whole file size.
        std::memcpy(&totalLength, static_cast<const char*>(bytes.getData()) + 12, 4);
        EXPECT_EQ(totalLength, (uint32_t)presetFileBytes);
        ++files;
    }
    // The library size; the store test below expects the same count.
    EXPECT_EQ(files, 57);
}

TEST(FactoryPresets, EachPresetCarriesOneOfTheEmbeddedStates)
{
    // The first 300 bytes of each embedded state are the payload of exactly one factory preset.
    std::map<std::string, int> statesByPayload;
    for (const auto& entry : juce::RangedDirectoryIterator(factoryFolder(), true, "*.tovipreset"))
    {
        juce::MemoryBlock bytes;
        entry.getFile().loadFileAsData(bytes);
        // Each key is the 300 payload bytes as a std::string, so the count tallies files with
        // identical payloads.
        statesByPayload[std::string(static_cast<const char*>(bytes.getData()) + 16, payloadBytes)]++;
    }
    for (const char* name : {"default", "male_a", "church_organ", "kick1", "velocity_chior", "yes_chords"})
    {
        int size = 0;
        const char* state = Resources::getNamedResource((std::string(name) + "_tovi").c_str(), size);
        ASSERT_NE(state, nullptr);
        // operator[] inserts a zero count for a payload no file carries, and that entry also
        // raises the map size checked below.
        EXPECT_EQ(statesByPayload[std::string(state, payloadBytes)], 1) << name;
    }
    // Fifty-seven distinct keys over the 57 files counted in the first test means every payload is
    // different.
    EXPECT_EQ(statesByPayload.size(), 57u) << "no two presets share a state";
}

TEST(FactoryPresets, StartUpPresetIsMixedVoicesInGeneralWithTheFallbackState)
{
    const juce::File file =
        factoryFolder().getChildFile("01_General").getChildFile("01_Mixed Voices.tovipreset");
    juce::MemoryBlock bytes;
    ASSERT_TRUE(file.loadFileAsData(bytes));
    ASSERT_EQ(bytes.getSize(), (size_t)presetFileBytes);
    // The start-up file must carry the first 300 bytes of default_tovi, the fallback state.
    EXPECT_EQ(
        std::memcmp(static_cast<const char*>(bytes.getData()) + 16, Resources::default_tovi, payloadBytes),
        0);
}

TEST(FactoryPresets, EveryStateStaysWithinTheParameterRanges)
{
    for (const auto& entry : juce::RangedDirectoryIterator(factoryFolder(), true, "*.tovipreset"))
    {
        juce::MemoryBlock bytes;
        entry.getFile().loadFileAsData(bytes);
        const char* payload = static_cast<const char*>(bytes.getData()) + 16;
        const std::string name = entry.getFile().getFileName().toStdString();
        for (int i = 0; i < numParameters; ++i)
        {
            float normalised;
            std::memcpy(&normalised, payload + 4 * i, 4);
            // Stored parameter values are normalised, so each must lie in [0, 1] before
            // plainValueFromNormalised maps it.
            EXPECT_TRUE(normalised >= 0.0f && normalised <= 1.0f) << name << " parameter " << i;
        }
        int32_t words[10];
        std::memcpy(words, payload + 4 * numParameters, sizeof(words));
        // Word indices follow State: 0 legato, 1 reverb tone, 2 to 5 LFO shapes, 6 wavelet set, 9
        // room. Controller words 7 and 8 have no range check here; the default state stores -1 in
        // word 8.
        EXPECT_TRUE(words[0] == 0 || words[0] == 1) << name;
        EXPECT_TRUE(words[1] >= 0 && words[1] <= 5) << name;
        for (int lane = 0; lane < 4; ++lane)
            EXPECT_TRUE(words[2 + lane] >= 0 && words[2 + lane] <= 3) << name;
        EXPECT_TRUE(words[6] >= 0 && words[6] <= 2) << name;
        EXPECT_TRUE(words[9] >= 0 && words[9] <= 4) << name;
    }
}

TEST(FactoryPresets, DesignsAreWhatTheirNamesSay)
{
    using namespace ParameterIndex;
    // Wavelet-set numbers as stored in word 6, inside its 0 to 2 range.
    constexpr int mixed = 0, male = 1, female = 2;
    // Plain vowel positions for the a and o states. The comparisons are exact, so a stored
    // normalised value must decode to exactly these floats.
    const float a = 0.5f, o = 0.25f;
    const struct
    {
        const char* name;
        std::function<bool(const State&)> holds;
        const char* what;
    } cases[] = {
        {"male_a",
         [&](const State& s)
         { return s.waveletSet == male && s.plain[vowel] == a && s.plain[vowelAdsrWeight] == 0.0f; },
         "the male singer holding a"},
        {"male_o", [&](const State& s) { return s.waveletSet == male && s.plain[vowel] == o; },
         "the male singer on o"},
        {"female_a", [&](const State& s) { return s.waveletSet == female && s.plain[vowel] == a; },
         "the female singer on a"},
        {"female_o", [&](const State& s) { return s.waveletSet == female && s.plain[vowel] == o; },
         "the female singer on o"},
        {"male_au",
         [&](const State& s) {
             // The vowel envelope's end point is taken as vowel plus its weight. For example, 0.5
             // with a weight of -0.45 ends at 0.05, which is below 0.1.
             return s.waveletSet == male && s.plain[vowel] == a &&
                    s.plain[vowel] + s.plain[vowelAdsrWeight] < 0.1f;
         },
         "a gliding to u"},
        {"female_ou",
         [&](const State& s) {
             return s.waveletSet == female && s.plain[vowel] == o &&
                    s.plain[vowel] + s.plain[vowelAdsrWeight] < 0.1f;
         },
         "o gliding to u"},
        {"male_voices", [&](const State& s) { return s.waveletSet == male && s.plain[numVoices] > 1.5f; },
         "a male choir"},
        {"female_voices", [&](const State& s) { return s.waveletSet == female && s.plain[numVoices] > 1.5f; },
         "a female choir"},
        {"church_organ",
         [&](const State& s)
         {
             return s.plain[voiceFluctuation] == 0.0f && s.plain[pitchLfoRange] == 0.0f &&
                    s.plain[gainSustain] == 1.0f && s.plain[vowelAdsrWeight] != 0.0f &&
                    stageSeconds(s.plain[vowelAttack]) >= 2.0 && s.plain[velocityGainMod] == 0.0f;
         },
         "steady pipes under a slow vowel"},
        {"organ",
         [&](const State& s) { return s.plain[voiceFluctuation] == 0.0f && s.plain[gainSustain] == 1.0f; },
         "steady pipes"},
        {"kick1",
         [&](const State& s)
         {
             // A pitch envelope weight of at least 2, an attack under 0.05 s (stage value under
             // 0.1) and zero sustain.
             return s.plain[pitchAdsrWeight] >= 2.0f && stageSeconds(s.plain[pitchAttack]) < 0.05 &&
                    s.plain[gainSustain] == 0.0f;
         },
         "a fast pitch drop that dies away"},
        {"pianovoice",
         [&](const State& s)
         {
             // An attack under 0.005 s needs a stage value below about 0.032.
             return stageSeconds(s.plain[gainAttack]) < 0.005 && s.plain[gainSustain] == 0.0f &&
                    s.plain[velocityGainMod] > 0.5f;
         },
         "struck, decaying and touch-sensitive"},
        {"folk_lead", [&](const State& s) { return s.legato == 1 && s.plain[numVoices] < 1.5f; },
         "a single legato voice"},
        {"kulning",
         [&](const State& s)
         { return s.waveletSet == female && s.plain[dynamics] > 0.9f && s.plain[pitchAdsrWeight] < 0.0f; },
         "a loud, high call sliding up"},
        {"hahaha",
         [&](const State& s)
         { return s.plain[gainLfoRange] >= 0.4f && s.plain[gainLfoRate] > 4.0f && s.lfoShapes[3] == 2; },
         "pulsing laughter"},
        {"woah",
         [&](const State& s)
         { return s.plain[vowel] < 0.1f && s.plain[vowel] + s.plain[vowelAdsrWeight] >= 0.45f; },
         "w opening to a"},
        {"plain_oscillator",
         [&](const State& s)
         {
             return s.plain[voiceRandomness] == 0.0f && s.plain[voiceFluctuation] == 0.0f &&
                    s.plain[pitchLfoRange] == 0.0f && s.plain[reverbLevel] == 0.0f &&
                    s.plain[roomLevel] == 0.0f;
         },
         "the recordings without movement or space"},
        {"default",
         [&](const State& s)
         { return s.waveletSet == mixed && s.controller1 == 1 && s.controller2 == -1 && s.room == 2; },
         "the mixed set with the fallback selections"},
    };
    // Each predicate runs on the embedded resource state, not on a preset file. On failure the
    // message names the state and the sound it should have.
    for (const auto& c : cases)
        EXPECT_TRUE(c.holds(embeddedState(c.name))) << c.name << " should be " << c.what;
}

TEST(FactoryPresets, PresetStoreListsTheLibraryAndLoadsTheStartUpPreset)
{
    TestDataFolder folder;
    ASSERT_TRUE(folder.isComplete());
    // The factory and user category folder names are resolved under the test data root.
    PresetStore store("Factory Presets", "User Presets", folder.getRoot());

    const juce::Array<PresetCategory> categories = store.getCategories();
    ASSERT_EQ(categories.size(), 7); // six factory categories and the empty "User Presets"
    const char* names[] = {"General",     "Choirs", "Pads", "Leads", "Keys and Organs", "Bass and Percussion",
                           "User Presets"};
    int presets = 0;
    for (int i = 0; i < categories.size(); ++i)
    {
        // Names appear without the folders' number prefixes, in the order those prefixes give.
        EXPECT_EQ(categories[i].name, juce::String(names[i]));
        // Only the last category, the user one, is writable.
        EXPECT_EQ(categories[i].writable, i == 6);
        presets += categories[i].presets.size();
    }
    EXPECT_EQ(presets, 57) << "every factory file passes the store's acceptance rule";

    ASSERT_TRUE(store.selectPresetByName("General", "Mixed Voices"));
    const PresetRecord current = store.getCurrentPreset();
    // loadPresetData returns the payload without the 16-byte header, so it is 300 bytes and
    // compares directly with default_tovi.
    const auto state = store.loadPresetData(current.categoryIndex, current.presetIndex);
    ASSERT_NE(state, nullptr);
    ASSERT_EQ(state->getSize(), (size_t)payloadBytes);
    EXPECT_EQ(std::memcmp(state->getData(), Resources::default_tovi, payloadBytes), 0);

    // Selection by display name must also succeed in other categories, for presets whose files
    // carry number prefixes.
    EXPECT_TRUE(store.selectPresetByName("Keys and Organs", "Church Organ"));
    EXPECT_TRUE(store.selectPresetByName("Choirs", "Male A"));
}
