/*
 * Checks how PresetStore builds its library from the data folder and chooses the current preset. A
 * store built by scan() lists factory category folders first, then user sub-folders, then "User
 * Presets" itself, and it derives the names it shows from file and folder names. Tests select
 * presets by index, by shown name or by name hashes, rescan one category or the whole library, and
 * delete rows. Throughout, the current preset must follow its own file, and when that file is gone
 * it must become invalid rather than be taken for another file. referenceHash recomputes the name
 * hash apart from JUCE so that hashName can be checked against it.
 */
#include "storage/PresetStore.h"
#include "tests/storage/StorageTestSupport.h"
#include "tests/support/ListedPreset.h"
#include "tests/support/OpenWatch.h"

#include <gtest/gtest.h>

#include <memory>

using storage_test::TempDataFolder;

namespace
{
// Pairs a temporary data folder with a store that is rebuilt by scan().
class PresetStoreTest : public ::testing::Test
{
protected:
    // The seed varies the state stored in the file.
    void addPreset(const juce::String& relativePath, std::uint8_t seed = 1)
    {
        temp.put(relativePath, storage_test::makePresetFile(seed));
    }

    // Two files shown as "Unknown name" in the sub-folder Mine, the hash twins "Pad Aa" and "Pad BB", and
    // "Zed", whose hashes no other preset shares.
    void addPresetsSharingHashes()
    {
        addPreset("User Presets/Mine/Bright.tovipreset");
        addPreset("User Presets/Mine/Dark.tovipreset");
        addPreset("User Presets/Pad Aa.tovipreset");
        addPreset("User Presets/Pad BB.tovipreset");
        addPreset("User Presets/Zed.tovipreset");
        // Both names share "Pad ", and their last two characters add 31·65+97 = 2112 for "Aa" and
        // 31·66+66 = 2112 for "BB", so their hashes are equal.
        ASSERT_EQ(PresetStore::hashName("Pad Aa"), PresetStore::hashName("Pad BB"));
    }

    // Rebuilds the store so it lists the folder as it is now.
    PresetStore& scan()
    {
        store = std::make_unique<PresetStore>("Factory Presets", "User Presets", temp.getDataFolder());
        return *store;
    }

    juce::StringArray categoryNames() const
    {
        juce::StringArray names;

        for (const auto& category : store->getCategories())
            names.add(category.name);

        return names;
    }

    juce::StringArray presetNames(int categoryIndex) const
    {
        juce::StringArray names;

        // An index outside the library reads as the empty category, so this returns an empty list
        // rather than failing.
        const auto category = store->getCategories()[categoryIndex];

        for (const auto& preset : category.presets)
            names.add(preset.name);

        return names;
    }

    TempDataFolder temp;
    std::unique_ptr<PresetStore> store;
};

// The host state's hash, computed here from the code points independently of JUCE.
juce::int32 referenceHash(const std::u32string& text)
{
    // Unsigned arithmetic wraps modulo 2^32, and the final cast reads the same bits as the signed
    // value hashName returns.
    juce::uint32 h = 0;

    for (const auto c : text)
        h = 31u * h + (juce::uint32)c;

    return (juce::int32)h;
}
} // namespace

// Neither scanning nor a failed selection creates the data folder.
TEST_F(PresetStoreTest, EmptyDataFolderHoldsOnlyAnEmptyUserPresetsCategory)
{
    auto& presets = scan();

    const auto categories = presets.getCategories();
    ASSERT_EQ(categories.size(), 1);
    EXPECT_EQ(categories[0].name, "User Presets");
    EXPECT_EQ(categories[0].folder, "User Presets");
    EXPECT_TRUE(categories[0].writable);
    EXPECT_TRUE(categories[0].presets.isEmpty());

    EXPECT_FALSE(presets.getCurrentPreset().valid);
    // With nothing selected, the current preset is named "missing preset".
    EXPECT_EQ(presets.getCurrentPreset().name, "missing preset");

    // The processor's start-up selection then fails and names the wanted preset.
    EXPECT_FALSE(presets.selectPresetByName("General", "Mixed Voices"));
    EXPECT_FALSE(presets.getCurrentPreset().valid);
    EXPECT_EQ(presets.getCurrentPreset().name, "Mixed Voices");
    EXPECT_FALSE(temp.getDataFolder().exists());
}

// Factory categories follow their folder order, as "01_General" is listed before "02_Leads"
// although it was written second. User sub-folders come next and User Presets last. An empty
// numbered folder still becomes a category, and "Mine", which has no prefix, is shown as "Unknown
// name".
TEST_F(PresetStoreTest, CategoriesComeInThreeRunsInFolderOrder)
{
    addPreset("Factory Presets/02_Leads/01_Lead.tovipreset");
    addPreset("Factory Presets/01_General/01_Mixed Voices.tovipreset");
    addPreset("Factory Presets/Loose.tovipreset");
    addPreset("User Presets/Mine/01_Pad.tovipreset");
    temp.makeFolder("User Presets/10_Extra");
    addPreset("User Presets/My_Pad.tovipreset");
    scan();

    EXPECT_EQ(categoryNames(),
              juce::StringArray({"General", "Leads", "Extra", "Unknown name", "User Presets"}));

    const auto categories = store->getCategories();
    // Factory categories are read-only and user ones writable. Factory folder strings are relative
    // to Factory Presets, while user ones start with "User Presets".
    const bool writable[] = {false, false, true, true, true};
    const char* folders[] = {"01_General", "02_Leads", "User Presets/10_Extra", "User Presets/Mine",
                             "User Presets"};

    for (int i = 0; i < categories.size(); ++i)
    {
        SCOPED_TRACE(i);
        const auto& category = categories.getReference(i);
        EXPECT_EQ(category.index, i);
        EXPECT_EQ(category.writable, writable[i]);
        EXPECT_EQ(category.folder, folders[i]);

        for (int p = 0; p < category.presets.size(); ++p)
        {
            const auto& preset = category.presets.getReference(p);
            EXPECT_TRUE(preset.valid);
            EXPECT_EQ(preset.presetIndex, p);
            EXPECT_EQ(preset.categoryIndex, i);
            EXPECT_EQ(preset.writable, writable[i]);
            EXPECT_TRUE(juce::File(preset.path).existsAsFile());
        }
    }

    // The file directly in "Factory Presets" belongs to no category.
    EXPECT_EQ(presetNames(0), juce::StringArray({"Mixed Voices"}));
    // A user sub-folder loses its prefixes in a full scan; "User Presets" keeps names whole.
    EXPECT_EQ(presetNames(3), juce::StringArray({"Pad"}));
    EXPECT_EQ(presetNames(4), juce::StringArray({"My_Pad"}));

    // An index outside the library reads as the empty category.
    EXPECT_EQ(categories[7].name, "");
    // Index 7 and index -1 are both outside the five categories.
    EXPECT_FALSE(categories[7].writable);
    EXPECT_TRUE(categories[-1].presets.isEmpty());
}

TEST_F(PresetStoreTest, UserSubFolderRescannedAloneKeepsItsPrefixes)
{
    addPreset("User Presets/Mine/03_Pad.tovipreset");
    addPreset("Factory Presets/01_General/03_Pad.tovipreset");
    scan();

    ASSERT_EQ(presetNames(1), juce::StringArray({"Pad"}));
    // With false, a user sub-folder keeps its prefixes, and true strips them again. The factory
    // category is stripped even with false.
    ASSERT_TRUE(store->rescanCategory(1, false));
    EXPECT_EQ(presetNames(1), juce::StringArray({"03_Pad"}));
    ASSERT_TRUE(store->rescanCategory(1, true));
    EXPECT_EQ(presetNames(1), juce::StringArray({"Pad"}));

    ASSERT_TRUE(store->rescanCategory(0, false));
    EXPECT_EQ(presetNames(0), juce::StringArray({"Pad"}));

    // Rescanning index 9, or a folder that has gone, fails and keeps the old listing.
    EXPECT_FALSE(store->rescanCategory(9, false));
    temp.file("User Presets/Mine").deleteRecursively();
    EXPECT_FALSE(store->rescanCategory(1, false));
    EXPECT_EQ(presetNames(1), juce::StringArray({"Pad"}));
}

// The table shows the rule. The ".tovipreset" extension and every dot are dropped. Unless the name
// is kept whole, everything up to and including the first underscore goes too. A name with no
// underscore becomes "Unknown name", and one with a trailing underscore becomes empty. For
// example, "x.y_z" loses its dot to become "xy_z", then loses its prefix, leaving "z".
TEST(PresetStoreNames, MakeDisplayNameTable)
{
    const struct
    {
        const char* text;
        bool keepWhole;
        const char* expected;
    } cases[] = {
        {"03_Warm Pad.tovipreset", false, "Warm Pad"},
        {"03_Dark_Choir.tovipreset", false, "Dark_Choir"},
        {"Solo.tovipreset", false, "Unknown name"},
        {"05_Dr. Who.tovipreset", false, "Dr Who"},
        {"01_General", false, "General"},
        {"A_B_C", false, "B_C"},
        {"x.y_z", false, "z"},
        {"_Pads", false, "Pads"},
        {"Pads_", false, ""},
        {"", false, "Unknown name"},
        {"My_Pad.tovipreset", true, "My_Pad"},
        {"01_Warm Pad.tovipreset", true, "01_Warm Pad"},
        {"Plain", true, "Plain"},
        {"a.b.c.tovipreset", true, "abc"},
        {"", true, ""},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.text) + (c.keepWhole ? " (whole)" : ""));
        EXPECT_EQ(PresetStore::makeDisplayName(c.text, c.keepWhole), c.expected);
    }
}

TEST_F(PresetStoreTest, CollidingDisplayNamesAreBothListedAndRescanKeepsTheCurrentFile)
{
    addPreset("Factory Presets/01_Pads/01_Pad.tovipreset");
    addPreset("Factory Presets/01_Pads/02_Pad.tovipreset");
    scan();

    // Both files are shown as "Pad". Selection by name takes the first row, and a rescan keeps
    // that same file current by its path.
    EXPECT_EQ(presetNames(0), juce::StringArray({"Pad", "Pad"}));
    ASSERT_TRUE(store->selectPresetByName("Pads", "Pad"));
    EXPECT_EQ(store->getCurrentPreset().presetIndex, 0);

    ASSERT_TRUE(store->rescanCategory(0, false));
    EXPECT_TRUE(store->getCurrentPreset().valid);
    EXPECT_EQ(store->getCurrentPreset().presetIndex, 0);
    EXPECT_TRUE(store->getCurrentPreset().path.endsWith("01_Pad.tovipreset"));

    // Names are compared exactly when selecting.
    EXPECT_FALSE(store->selectPresetByName("pads", "Pad"));
    // The failed, case-sensitive selection leaves no valid preset but keeps the name that was
    // asked for.
    EXPECT_FALSE(store->getCurrentPreset().valid);
    EXPECT_EQ(store->getCurrentPreset().name, "Pad");
}

TEST_F(PresetStoreTest, ACurrentPresetWhoseFileWentIsNeverTakenForAnotherFile)
{
    // The current preset is 02_Pad in a sub-folder beside 01_Pad and 03_Air, all listed without prefixes.
    const struct
    {
        const char* what;
        const char* renamedTo; // where its file goes; nothing: it stays; empty: it stops being a preset
        bool deleted;
        const char* added; // a preset file that comes meanwhile, or nothing
        bool stillCurrent;
    } cases[] = {
        {"left alone as a file of its name comes", nullptr, false, "04_Pad", true},
        {"renamed keeping its shown name", "04_Pad", false, nullptr, false},
        {"renamed to another shown name", "04_Pads", false, nullptr, false},
        {"deleted beside a preset of its name", nullptr, true, nullptr, false},
        {"deleted as another file of its name comes", nullptr, true, "07_Pad", false},
        {"no longer a preset as a copy of its name comes", "", false, "04_Pad", false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        TempDataFolder folder;
        for (const auto* name : {"01_Pad", "02_Pad", "03_Air"})
            folder.put(juce::String("User Presets/Mine/") + name + ".tovipreset",
                       storage_test::makePresetFile());
        PresetStore caseStore("Factory Presets", "User Presets", folder.getDataFolder());
        ASSERT_TRUE(caseStore.selectPreset(0, 1));
        const auto path = caseStore.getCurrentPreset().path;

        const auto file = folder.file("User Presets/Mine/02_Pad.tovipreset");
        // The current preset stays current only while its own file remains a preset at its path.
        // Renaming, deleting or spoiling the file leaves it invalid, even when another file is now
        // shown as "Pad".
        if (c.deleted)
        {
            ASSERT_TRUE(file.deleteFile());
        }
        else if (c.renamedTo != nullptr && juce::String(c.renamedTo).isEmpty())
        {
            // Text content makes the file fail the preset rules while its path stays the same.
            ASSERT_TRUE(file.replaceWithText("not a preset"));
        }
        else if (c.renamedTo != nullptr)
        {
            ASSERT_TRUE(file.moveFileTo(file.getSiblingFile(juce::String(c.renamedTo) + ".tovipreset")));
        }
        if (c.added != nullptr)
            folder.put(juce::String("User Presets/Mine/") + c.added + ".tovipreset",
                       storage_test::makePresetFile());

        // A relisting of the category alone and one of the whole library find it the same way.
        for (const bool wholeLibrary : {false, true})
        {
            // Relisting one category and relisting the whole library must reach the same verdict.
            if (wholeLibrary)
                caseStore.rescanAllKeepingCurrent();
            else
                ASSERT_TRUE(caseStore.rescanCategory(0));

            const auto current = caseStore.getCurrentPreset();
            EXPECT_EQ(current.valid, c.stillCurrent) << (wholeLibrary ? "library" : "category");
            // The name stays "Pad" whether or not the preset is still valid.
            EXPECT_EQ(current.name, "Pad");
            if (c.stillCurrent)
            {
                EXPECT_EQ(current.path, path);
            }
        }
    }
}

// Selection by hash succeeds only on exactly one match. Mine's two presets share both hashes, so
// the name is shown but the preset is not valid. "Pad BB" collides with "Pad Aa". "Gone", and Zed
// in the wrong category, match nothing.
TEST_F(PresetStoreTest, SelectionByHashPicksNoneOfPresetsItCannotTellApart)
{
    addPresetsSharingHashes();
    scan();
    const auto mine = PresetStore::hashName("Unknown name");
    const auto userPresets = PresetStore::hashName("User Presets");

    const struct
    {
        juce::int32 category, preset;
        bool selected;
        const char* shownName;
    } cases[] = {
        {userPresets, PresetStore::hashName("Zed"), true, "Zed"},
        // One shown name: it is shown, not valid.
        {mine, PresetStore::hashName("Unknown name"), false, "Unknown name"},
        // Two names, or none at all: the name the store gives a preset it cannot find, not valid.
        {userPresets, PresetStore::hashName("Pad BB"), false, "missing preset"},
        {userPresets, PresetStore::hashName("Gone"), false, "missing preset"},
        {mine, PresetStore::hashName("Zed"), false, "missing preset"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.shownName);
        // Selecting Zed first gives every case the same valid starting point.
        ASSERT_TRUE(store->selectPresetByName("User Presets", "Zed"));
        EXPECT_EQ(store->selectPresetByHash(c.category, c.preset), c.selected);
        EXPECT_EQ(store->getCurrentPreset().valid, c.selected);
        EXPECT_EQ(store->getCurrentPreset().name, c.shownName);
    }
}

// Hashes are offered only when selecting by them would pick the current preset and no other. The
// factory and user "Pads" categories each hold a "Warm", so both files are withheld.
TEST_F(PresetStoreTest, AHostStateNamesTheCurrentPresetOnlyByHashesThatSelectItAlone)
{
    addPreset("Factory Presets/01_Pads/01_Warm.tovipreset");
    addPreset("Factory Presets/01_Pads/02_Soft.tovipreset");
    addPreset("User Presets/05_Pads/01_Warm.tovipreset"); // another "Pads" category, another "Warm"
    addPreset("User Presets/Mine/02_Pad.tovipreset");
    addPresetsSharingHashes();
    scan();

    const struct
    {
        const char* file;
        bool named; // whether the state names it
    } cases[] = {
        {"User Presets/Zed.tovipreset", true},
        {"Factory Presets/01_Pads/02_Soft.tovipreset", true},
        {"User Presets/Mine/02_Pad.tovipreset", true},
        {"User Presets/Pad Aa.tovipreset", false}, // "Pad BB" has the same hash
        {"User Presets/Pad BB.tovipreset", false},
        {"User Presets/Mine/Bright.tovipreset", false}, // both shown as "Unknown name"
        {"Factory Presets/01_Pads/01_Warm.tovipreset", false},
        {"User Presets/05_Pads/01_Warm.tovipreset", false},
    };

    // Finds the listed row for a file and then selects that row by index.
    const auto select = [this](const juce::File& file)
    {
        const auto listed = listedPreset(*store, file);
        return listed.valid && store->selectPreset(listed.categoryIndex, listed.presetIndex);
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(select(temp.file(c.file)));
        const auto hashes = store->getHashesNamingCurrentPreset();
        ASSERT_EQ(hashes.has_value(), c.named);

        // What a host state holding them selects when it is read back.
        const auto read = hashes.value_or(store->getCurrentPresetHashes());
        ASSERT_TRUE(store->selectPresetByName("User Presets", "Zed"));
        EXPECT_EQ(store->selectPresetByHash(read.category, read.preset), c.named);
        EXPECT_EQ(store->getCurrentPreset().valid, c.named);
        if (c.named)
        {
            EXPECT_EQ(juce::File(store->getCurrentPreset().path), temp.file(c.file));
        }
    }

    // A current preset that is not a file of the library is never named.
    store->setCurrentPresetName("Brought.tovipreset");
    // A name set with setCurrentPresetName is not a listed file, so it gets no hashes.
    EXPECT_FALSE(store->getHashesNamingCurrentPreset().has_value());
    ASSERT_TRUE(select(temp.file("User Presets/Zed.tovipreset")));
    ASSERT_TRUE(temp.file("User Presets/Zed.tovipreset").deleteFile());
    // Once its file is deleted and the category relisted, the current preset is no longer a file
    // of the library.
    store->rescanCategory(store->getCurrentPreset().categoryIndex);
    EXPECT_FALSE(store->getHashesNamingCurrentPreset().has_value());
}

// Each pair is out of range on one side. A refused selection leaves the current preset unchanged,
// and these names read as empty.
TEST_F(PresetStoreTest, SelectionRejectsIndicesOutsideTheLibrary)
{
    addPreset("User Presets/A.tovipreset");
    scan();
    ASSERT_TRUE(store->selectPreset(0, 0));
    const auto selected = store->getCurrentPreset();

    for (const auto& indices : {std::pair{-1, 0}, std::pair{0, -1}, std::pair{1, 0}, std::pair{0, 1}})
    {
        EXPECT_FALSE(store->selectPreset(indices.first, indices.second));
        EXPECT_EQ(store->getPresetName(indices.first, indices.second), "");
    }

    EXPECT_TRUE(store->getCurrentPreset().valid);
    EXPECT_EQ(store->getCurrentPreset().path, selected.path);
    EXPECT_EQ(store->getPresetName(0, 0), "A");
}

// With categories of 3, 0 and 2 presets followed by an empty one, only the last row of the last
// non-empty category (2/1) has no next preset. The empty category 1 does not stop 0/2 from having
// one.
TEST_F(PresetStoreTest, HasNextPresetLooksOnlyAtTheLastTwoCategories)
{
    // Factory categories of 3, 0 and 2 presets, then an empty "User Presets".
    for (const auto* name : {"01_a", "02_b", "03_c"})
        addPreset(juce::String("Factory Presets/01_A/") + name + ".tovipreset");

    temp.makeFolder("Factory Presets/02_B");
    addPreset("Factory Presets/03_C/01_a.tovipreset");
    addPreset("Factory Presets/03_C/02_b.tovipreset");
    scan();
    ASSERT_EQ(store->getCategories().size(), 4);

    const struct
    {
        int category;
        int preset;
        bool expected;
    } emptyUserPresets[] = {{0, 0, true}, {0, 2, true}, {2, 0, true}, {2, 1, false}};

    for (const auto& c : emptyUserPresets)
    {
        SCOPED_TRACE(juce::String(c.category) + "/" + juce::String(c.preset));
        ASSERT_TRUE(store->selectPreset(c.category, c.preset));
        EXPECT_EQ(store->hasNextPreset(), c.expected);
    }

    // Categories of 3, 0 and 2 presets, the last being "User Presets".
    temp.file("Factory Presets/03_C").moveFileTo(temp.file("User Presets"));
    // Moving 03_C into place as User Presets leaves three categories, the last one holding its two
    // files.
    scan();
    ASSERT_EQ(store->getCategories().size(), 3);

    const struct
    {
        int category;
        int preset;
        bool expected;
    } filledUserPresets[] = {{0, 2, true}, {2, 0, true}, {2, 1, false}};

    for (const auto& c : filledUserPresets)
    {
        SCOPED_TRACE(juce::String(c.category) + "/" + juce::String(c.preset));
        ASSERT_TRUE(store->selectPreset(c.category, c.preset));
        EXPECT_EQ(store->hasNextPreset(), c.expected);
    }

    // A preset made current by name sits outside the listing, so it has no next preset, and its
    // name loses the extension.
    store->setCurrentPresetName("Imported.tovipreset");
    EXPECT_FALSE(store->hasNextPreset());
    EXPECT_EQ(store->getCurrentPreset().name, "Imported");
}

// The first "Pads" category has no "Warm", so the search goes on to the second. "Pad" appears
// under both Choir and Solo, and the category hash picks Solo.
TEST_F(PresetStoreTest, SelectionByHashWalksOnPastCategoriesWithoutAMatch)
{
    // Two categories sharing one name, and two categories sharing one preset name.
    addPreset("Factory Presets/01_Pads/01_Soft.tovipreset");
    addPreset("Factory Presets/02_Pads/01_Warm.tovipreset");
    addPreset("Factory Presets/03_Choir/01_Pad.tovipreset");
    addPreset("Factory Presets/04_Solo/01_Pad.tovipreset");
    scan();

    ASSERT_TRUE(store->selectPresetByHash(PresetStore::hashName("Pads"), PresetStore::hashName("Warm")));
    EXPECT_EQ(store->getCurrentPreset().categoryIndex, 1);
    EXPECT_EQ(store->getCurrentPreset().name, "Warm");

    ASSERT_TRUE(store->selectPresetByHash(PresetStore::hashName("Solo"), PresetStore::hashName("Pad")));
    EXPECT_EQ(store->getCurrentPreset().categoryIndex, 3);

    // The hashes read back equal the ones it was selected with.
    const auto hashes = store->getCurrentPresetHashes();
    EXPECT_EQ(hashes.category, PresetStore::hashName("Solo"));
    EXPECT_EQ(hashes.preset, PresetStore::hashName("Pad"));

    // A miss leaves no preset current: the one before has nothing to do with the state that missed.
    EXPECT_FALSE(store->selectPresetByHash(PresetStore::hashName("Pads"), PresetStore::hashName("Pad")));
    EXPECT_FALSE(store->getCurrentPreset().valid);
    EXPECT_EQ(store->getCurrentPreset().name, "missing preset");
}

TEST(PresetStoreNames, NameHashIsThe31MultiplierOverCodePoints)
{
    // The empty string hashes to 0.
    EXPECT_EQ(PresetStore::hashName(""), 0);
    EXPECT_EQ(PresetStore::hashName("General"), referenceHash(U"General"));
    EXPECT_EQ(PresetStore::hashName("Mixed Voices"), referenceHash(U"Mixed Voices"));
    // Long enough to wrap, and with code points beyond one byte.
    EXPECT_EQ(
        PresetStore::hashName(juce::CharPointer_UTF8("Ch\xc5\x93ur des \xc3\xa9l\xc3\xa8ves \xe2\x99\xaa")),
        referenceHash(U"Ch\u0153ur des \u00e9l\u00e8ves \u266a"));
}

#if JUCE_LINUX || JUCE_MAC
// Entry names that are not valid UTF-8, and a FIFO, are left out. The odd category folder yields
// no category at all.
TEST_F(PresetStoreTest, ScanPassesOverEntriesThatAreNotUtf8OrNotRegularFiles)
{
    using storage_test::EntryKind;
    using storage_test::makeRawEntry;

    addPreset("Factory Presets/01_General/01_Mixed Voices.tovipreset");
    addPreset("User Presets/Mine.tovipreset");
    const auto general = temp.file("Factory Presets/01_General");
    const auto userPresets = temp.file("User Presets");

    // An empty file and a category folder named in Windows-1252, and a FIFO with a preset's name.
    ASSERT_TRUE(makeRawEntry(general, "\x80.tovipreset", EntryKind::emptyFile));
    ASSERT_TRUE(makeRawEntry(temp.file("Factory Presets"), "02_\x80", EntryKind::folder));
    ASSERT_TRUE(makeRawEntry(userPresets, "Pipe.tovipreset", EntryKind::fifo));

    scan();

    EXPECT_EQ(categoryNames(), juce::StringArray({"General", "User Presets"}));
    EXPECT_EQ(presetNames(0), juce::StringArray({"Mixed Voices"}));
    EXPECT_EQ(presetNames(1), juce::StringArray({"Mine"}));
}
#endif

// Deleting row 0 relists the sub-folder with its stripped names, and the current preset follows
// its file from index 2 to index 1.
TEST_F(PresetStoreTest, DeletingTheRowBeforeTheCurrentPresetInASubFolderFollowsItsFile)
{
    addPreset("User Presets/01_Mine/01_Air.tovipreset", 1);
    addPreset("User Presets/01_Mine/02_Breath.tovipreset", 2);
    addPreset("User Presets/01_Mine/03_Choir.tovipreset", 3);
    scan();
    ASSERT_EQ(presetNames(0), juce::StringArray({"Air", "Breath", "Choir"}));
    ASSERT_TRUE(store->selectPreset(0, 2));

    // Relisted with the rule it was listed with, the sub-folder keeps its names.
    ASSERT_TRUE(store->deletePreset(0, 0));
    EXPECT_EQ(presetNames(0), juce::StringArray({"Breath", "Choir"}));
    const auto current = store->getCurrentPreset();
    EXPECT_TRUE(current.valid);
    EXPECT_EQ(current.name, "Choir");
    EXPECT_EQ(current.presetIndex, 1);
    EXPECT_TRUE(current.path.endsWith("03_Choir.tovipreset"));
}

TEST_F(PresetStoreTest, ACurrentPresetWhoseFileIsGoneAfterARescanIsNoLongerValid)
{
    addPreset("User Presets/01_Mine/01_Air.tovipreset", 1);
    addPreset("User Presets/01_Mine/02_Breath.tovipreset", 2);
    scan();
    ASSERT_TRUE(store->selectPreset(0, 1));

    // Its old index would now point past the end.
    ASSERT_TRUE(temp.file("User Presets/01_Mine/02_Breath.tovipreset").deleteFile());
    // Only Air remains, and the stale index 1 must not be kept as valid.
    ASSERT_TRUE(store->rescanCategory(0, true));
    EXPECT_EQ(presetNames(0), juce::StringArray({"Air"}));
    EXPECT_FALSE(store->getCurrentPreset().valid);
}

// Both files are well formed, and only the size bound tells them apart.
TEST_F(PresetStoreTest, AScanNeitherListsNorReadsAFilePastTheSizeBound)
{
    // Both well-formed: their headers' lengths are their sizes. Only the bound tells them apart.
    const auto wellFormed = [](size_t size)
    { return storage_test::makeHeaderedFile(storage_test::makeState(size - 16, 3), (std::uint32_t)size); };

    // A file exactly at maxFileSize is listed, while the 70 KiB one is not.
    temp.put("User Presets/01_Mine/01_At Bound.tovipreset", wellFormed(PresetFile::maxFileSize));
    temp.put("User Presets/01_Mine/02_Past Bound.tovipreset", wellFormed(70 * 1024));

#if JUCE_LINUX
    // On Linux, OpenWatch records which files in the folder get opened. Only the file at the bound
    // may be opened, so the larger one must be passed over by its size alone.
    OpenWatch watch(temp.file("User Presets/01_Mine"));
    ASSERT_TRUE(watch.isWatching());
#endif

    scan();
    EXPECT_EQ(presetNames(0), juce::StringArray({"At Bound"}));
#if JUCE_LINUX
    EXPECT_EQ(watch.namesOpened(), juce::StringArray({"01_At Bound.tovipreset"}));
#endif
}
