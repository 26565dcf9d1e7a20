/*
 * Checks PresetStore's rules for preset files. They decide which byte layouts count as presets,
 * how a 16-byte header is added and stripped, which names a save accepts, which file a save writes
 * or replaces, and what deletion does to the current preset. Each fixture test puts files into a
 * fresh TempDataFolder and then builds a store through scan(). It then calls the store and
 * compares its answers and the folder's bytes with what each case expects. The listing is taken
 * when the store is built or rescanned. LoadJudgesTheFileAsItIsNow shows that the listing does not
 * follow later file changes on its own.
 */
#include "storage/PresetStore.h"
#include "tests/storage/StorageTestSupport.h"
#include "tests/support/FolderContents.h"

#include <gtest/gtest.h>

#include <memory>

#if JUCE_LINUX || JUCE_MAC
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>
#endif

using storage_test::makeHeaderedFile;
using storage_test::makePresetFile;
using storage_test::makeState;
using storage_test::TempDataFolder;

namespace
{
// Pairs a temporary data folder with a store that is rebuilt on each scan().
class PresetFileTest : public ::testing::Test
{
protected:
    // Replaces any earlier store, so the new one lists the folder as it is now. Call it after
    // putting files, and again to relist.
    PresetStore& scan()
    {
        store = std::make_unique<PresetStore>("Factory Presets", "User Presets", temp.getDataFolder());
        return *store;
    }

    // "User Presets" is listed after the factory and user sub-folder categories, so its index is
    // the category count minus one. scan() must have run first.
    int userPresetsIndex() const { return store->getCategories().size() - 1; }

    // Reads a file back as raw bytes, so a test can compare it with what a save wrote.
    juce::MemoryBlock fileContents(const juce::String& relativePath) const
    {
        juce::MemoryBlock block;
        temp.file(relativePath).loadFileAsData(block);
        return block;
    }

    TempDataFolder temp;
    std::unique_ptr<PresetStore> store;
};

// Holds one file layout and the verdict the scan, load and import must all give: whether it is
// accepted, and for accepted bytes the state they yield once any header is gone.
struct AcceptanceCase
{
    const char* description;
    juce::MemoryBlock bytes;
    bool accepted;
    juce::MemoryBlock payload;
};

// The length stored in a header must equal the real file size, which is the payload plus 16. A
// 300-byte state makes a 316-byte file, so a stated 315 or 317 is refused. Headerless bytes pass
// only at exactly 312. The foreign code and version case shows that those header fields do not
// decide acceptance.
std::vector<AcceptanceCase> acceptanceCases()
{
    const auto state300 = makeState(300);
    const auto legacy = makeState(312);

    auto magicLegacy = makeState(312);
    // Overwrites the first four bytes of a 312-byte state with a header's opening bytes. The
    // result has the headerless size but starts like a headered file, and the cases expect it to
    // be refused.
    makeHeaderedFile({}, 0).copyTo(magicLegacy.getData(), 0, 4);

    return {
        {"three bytes", makeState(3), false, {}},
        {"four bytes", makeState(4), false, {}},
        {"headerless 311", makeState(311), false, {}},
        {"headerless 312", legacy, true, legacy},
        {"headerless 313", makeState(313), false, {}},
        {"header only", makeHeaderedFile({}, 16), false, {}},
        {"magic alone", juce::MemoryBlock(makeHeaderedFile({}, 4).getData(), 4), false, {}},
        {"one payload byte", makeHeaderedFile(makeState(1), 17), true, makeState(1)},
        {"saved state", makeHeaderedFile(state300, 316), true, state300},
        {"total one short", makeHeaderedFile(state300, 315), false, {}},
        {"total one long", makeHeaderedFile(state300, 317), false, {}},
        {"foreign plug-in code and version", makeHeaderedFile(state300, 316, 0x41424344, 0x02000000), true,
         state300},
        {"312 bytes that begin with the magic", magicLegacy, false, {}},
        {"far too long", makeHeaderedFile(makeState(70000), 70016), false, {}},
    };
}
} // namespace

// Writes every case into "User Presets" under a two-digit name, which that category shows whole.
// It then checks that the scan's listing, loadPresetData and checkPresetData agree on every case.
TEST_F(PresetFileTest, OneAcceptanceRuleForScanLoadAndImport)
{
    const auto cases = acceptanceCases();

    // The zero-padded index gives each case a name its listed row can be found by below.
    for (size_t i = 0; i < cases.size(); ++i)
        temp.put("User Presets/" + juce::String::formatted("%02d", (int)i) + ".tovipreset", cases[i].bytes);

    scan();
    const auto listed = store->getCategories()[userPresetsIndex()].presets;

    for (size_t i = 0; i < cases.size(); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE(c.description);
        const auto fileName = juce::String::formatted("%02d", (int)i);

        const PresetRecord* record = nullptr;

        // Searches by name rather than by row, since refused files leave no row and accepted ones
        // need not sit at their case's position.
        for (const auto& preset : listed)
            if (preset.name == fileName)
                record = &preset;

        EXPECT_EQ(record != nullptr, c.accepted);

        if (record != nullptr)
        {
            // Loading reads the file again, and accepted bytes must come back as the state without
            // its header.
            const auto loaded = store->loadPresetData(record->categoryIndex, record->presetIndex);
            ASSERT_NE(loaded, nullptr);
            EXPECT_EQ(*loaded, c.payload);
        }

        // checkPresetData judges bytes held in memory, as an import does, and must reach the same
        // verdict as the scan.
        const auto imported = store->checkPresetData(c.bytes.getData(), (int)c.bytes.getSize());
        EXPECT_EQ(imported != nullptr, c.accepted);

        if (imported != nullptr)
        {
            EXPECT_EQ(*imported, c.payload);
        }
    }

    // A null pointer is refused whether its size is zero or negative.
    EXPECT_EQ(store->checkPresetData(nullptr, 0), nullptr);
    EXPECT_EQ(store->checkPresetData(nullptr, -5), nullptr);
}

// Lists two presets and then changes their files behind the store's back. Each load must judge the
// file as it is when loaded, not as it was when listed.
TEST_F(PresetFileTest, LoadJudgesTheFileAsItIsNow)
{
    temp.put("User Presets/A.tovipreset", makePresetFile(1));
    temp.put("User Presets/B.tovipreset", makePresetFile(2));
    scan();
    const auto user = userPresetsIndex();

    // A headerless 200-byte state no longer passes the rules, and B's file is gone. Neither change
    // is relisted without a rescan.
    temp.put("User Presets/A.tovipreset", makeState(200));
    temp.file("User Presets/B.tovipreset").deleteFile();

    EXPECT_EQ(store->loadPresetData(user, 0), nullptr);
    EXPECT_EQ(store->loadPresetData(user, 1), nullptr);
    // Row 2 is past the two listed rows and category -1 does not exist, so both give null.
    EXPECT_EQ(store->loadPresetData(user, 2), nullptr);
    EXPECT_EQ(store->readPresetFile(-1, 0), nullptr);
    // A failed load does not relist the category, so both rows stay.
    EXPECT_EQ(store->getCategories()[user].presets.size(), 2);
}

TEST(PresetFileHeaderBytes, AddAndStripHeader)
{
    // Adding the header grows the block in place from 300 to 316 bytes. Stripping it gives back
    // the same 300 bytes.
    auto block = makeState(300);
    const auto state = block;

    PresetStore::addPresetHeader(block);
    ASSERT_EQ(block.getSize(), 316u);

    const std::uint8_t expectedHeader[] = {'n', 'r', 'a', 'T', '7',  'e',  'q', 'Z',
                                           0,   0,   0,   1,   0x3c, 0x01, 0,   0};
    EXPECT_EQ(juce::MemoryBlock(block.getData(), 16),
              juce::MemoryBlock(expectedHeader, sizeof(expectedHeader)));
    // The state must follow the 16 header bytes unchanged.
    EXPECT_EQ(juce::MemoryBlock(block.begin() + 16, 300), state);

    PresetStore::stripPresetHeader(block);
    EXPECT_EQ(block, state);

    // Headerless bytes are left as they are.
    PresetStore::stripPresetHeader(block);
    // A second strip finds no header and must not cut the state.
    EXPECT_EQ(block, state);
}

// A save adds the header to the caller's own block, so afterwards the block equals the file's
// bytes. The little-endian value at offset 12 is the whole file size, 316 for a 300-byte state.
TEST_F(PresetFileTest, SavedPresetIsListedCurrentAndLoadsBack)
{
    scan();
    auto state = makeState(300, 7);
    const auto original = state;

    ASSERT_TRUE(store->savePreset(state, "New", userPresetsIndex()));

    EXPECT_EQ(state.getSize(), 316u);
    const auto file = fileContents("User Presets/New.tovipreset");
    EXPECT_EQ(file, state);
    EXPECT_EQ(juce::ByteOrder::littleEndianInt(file.begin() + 12), 316u);

    // After a save the preset is current, valid and writable without any rescan.
    const auto current = store->getCurrentPreset();
    EXPECT_TRUE(current.valid);
    EXPECT_EQ(current.name, "New");
    EXPECT_TRUE(current.writable);
    EXPECT_EQ(current.categoryIndex, userPresetsIndex());

    // Rebuilding the store shows the file is listed from disk, and loading it strips the header
    // back to the original state.
    scan();
    ASSERT_TRUE(store->selectPresetByName("User Presets", "New"));
    const auto loaded = store->loadPresetData(userPresetsIndex(), 0);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(*loaded, original);
}

// Saving under a name that is already listed replaces that file's contents and does not add a
// second file.
TEST_F(PresetFileTest, SavingTwiceUnderOneNameKeepsOneFileWithTheSecondState)
{
    scan();
    auto first = makeState(300, 1);
    auto second = makeState(300, 2);

    ASSERT_TRUE(store->savePreset(first, "Twice", userPresetsIndex()));
    ASSERT_TRUE(store->savePreset(second, "Twice", userPresetsIndex()));
    // A name differing only in case is the same preset on every system.
    auto third = makeState(300, 3);
    ASSERT_TRUE(store->savePreset(third, "TWICE", userPresetsIndex()));

    // "TWICE" replaced Twice.tovipreset instead of adding a file, and the preset keeps its first
    // spelling, as the current name shows.
    EXPECT_EQ(temp.allFiles().size(), 1);
    EXPECT_EQ(fileContents("User Presets/Twice.tovipreset"), third);
    EXPECT_EQ(store->getCategories()[userPresetsIndex()].presets.size(), 1);
    EXPECT_EQ(store->getCurrentPreset().name, "Twice");
}

TEST_F(PresetFileTest, NamesThatAreNotPlainFileNamesAreRefused)
{
    temp.put("User Presets/Keep.tovipreset", makePresetFile());
    scan();
    ASSERT_TRUE(store->selectPreset(userPresetsIndex(), 0));
    const auto before = temp.allFiles();

    // These names hold path separators, relative and absolute parts, control characters,
    // characters some file systems forbid, and device names with or without an extension.
    // "Up..Down" shows that a double dot is refused anywhere in a name.
    const char* refused[] = {
        "a/b",          "a\\b",    "..",    "../Evil",   "..\\Evil",    "Up..Down",    "/tmp/Absolute",
        "C:\\Absolute", "C:Drive", "",      "Tab\tName", "Line\nBreak", "a*b",         "What?",
        "x|y",          "<x>",     "\"q\"", "CON",       "nul",         "Com1.Backup", "lpt9"};

    for (const auto* name : refused)
    {
        SCOPED_TRACE(name);
        auto state = makeState(300);
        EXPECT_FALSE(store->savePreset(state, name, userPresetsIndex()));
        // A refused save leaves the caller's block without a header at 300 bytes.
        EXPECT_EQ(state.getSize(), 300u);
    }

    auto state = makeState(300);
    // 250 bytes is past the 244-byte name limit tested below.
    EXPECT_FALSE(store->savePreset(state, juce::String::repeatedString("x", 250), userPresetsIndex()));

    // No file was written and the earlier selection stays current.
    EXPECT_EQ(temp.allFiles(), before);
    EXPECT_TRUE(store->getCurrentPreset().valid);
    EXPECT_EQ(store->getCurrentPreset().name, "Keep");
}

TEST_F(PresetFileTest, OrdinaryUnusualNamesAreSaved)
{
    scan();

    // Each name is saved as given, and listedAs is the name shown, which drops dots ("Dr. Who"
    // becomes "Dr Who"). "Console" is accepted although it begins with a device name, and a tilde
    // is an ordinary character.
    const struct
    {
        const char* name;
        const char* listedAs;
    } cases[] = {
        {"~Home", "~Home"}, {"Dr. Who", "Dr Who"}, {"Console", "Console"}, {"Ch\xc5\x93ur", "Ch\xc5\x93ur"}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto state = makeState(300);
        const auto name = juce::String(juce::CharPointer_UTF8(c.name));
        ASSERT_TRUE(store->savePreset(state, name, userPresetsIndex()));
        // The file must sit inside User Presets under the name exactly as given.
        EXPECT_TRUE(AppFolders::directChild(temp.file("User Presets"), name + ".tovipreset").existsAsFile());
        EXPECT_EQ(store->getCurrentPreset().name, juce::String(juce::CharPointer_UTF8(c.listedAs)));
    }
}

TEST_F(PresetFileTest, NamesAreTakenOnlyAsLongAsTheirFilesCanBeWritten)
{
    scan();
    // é takes two bytes in UTF-8.
    const auto eAcute = juce::String(juce::CharPointer_UTF8("\xc3\xa9"));

    // Lengths in UTF-8 bytes: the file name adds ".tovipreset" and may have 255.
    const struct
    {
        juce::String name;
        bool accepted;
    } cases[] = {
        {juce::String::repeatedString("x", 239), true},
        {juce::String::repeatedString("x", 244), true},
        {juce::String::repeatedString(eAcute, 122), true},
        {juce::String::repeatedString("x", 245), false},
        {juce::String::repeatedString(eAcute, 122) + "x", false},
        {juce::String::repeatedString("x", 256), false},
    };

    for (const auto& c : cases)
    {
        // 244 x's plus ".tovipreset" (11 bytes) make 255 bytes, the limit. 122 é's are also 244
        // bytes. Adding one x, or using 245 x's, goes past the limit and is refused. The 239 case
        // stays well inside.
        SCOPED_TRACE(juce::String(c.name.getNumBytesAsUTF8()) + " bytes");
        // checkName on its own must agree with the full save and with whether the file exists
        // afterwards.
        EXPECT_EQ(PresetFile::checkName(c.name) == SaveRefusal::none, c.accepted);

        auto state = makeState(300);
        EXPECT_EQ(store->savePreset(state, c.name, userPresetsIndex()), c.accepted);
        // A refused name must leave no file under the name fileNameFor gives.
        EXPECT_EQ(AppFolders::directChild(temp.file("User Presets"), PresetFile::fileNameFor(c.name))
                      .existsAsFile(),
                  c.accepted);
    }
}

#if JUCE_LINUX || JUCE_MAC
// Plants a dangling link named "~Home.tovipreset.part" in a working directory. Any write that
// resolved the name against the working directory would go through that link, yet the save must
// still land in User Presets.
TEST_F(PresetFileTest, NameStartingWithTildeIsWrittenInItsOwnFolderWhateverTheWorkingDirectory)
{
    scan();

    // A working directory in which a name beside the preset's file leads nowhere.
    const auto workingDirectory = temp.getRoot().getChildFile("Working");
    ASSERT_TRUE(workingDirectory.createDirectory().wasOk());
    ASSERT_EQ(::symlink("/nonexistent/tovi/folder",
                        (workingDirectory.getFullPathName() + "/~Home.tovipreset.part").toRawUTF8()),
              0);

    // The working directory belongs to the whole process, so it is restored straight after the
    // save, before any check below can end the test.
    const auto previousWorkingDirectory = juce::File::getCurrentWorkingDirectory();
    ASSERT_TRUE(workingDirectory.setAsCurrentWorkingDirectory());
    auto state = makeState(300, 3);
    const auto saved = store->savePreset(state, "~Home", userPresetsIndex());
    previousWorkingDirectory.setAsCurrentWorkingDirectory();

    EXPECT_TRUE(saved);
    EXPECT_EQ(fileContents("User Presets/~Home.tovipreset"), state);
    EXPECT_EQ(store->getCurrentPreset().name, "~Home");
}
#endif

// Tries category 0 (a factory category), -1, and 2, which is past the two categories General and
// User Presets. Each save is refused, leaving the state without a header and nothing written.
TEST_F(PresetFileTest, FactoryCategoriesAreNeverWritten)
{
    temp.put("Factory Presets/01_General/01_Mixed Voices.tovipreset", makePresetFile());
    scan();
    ASSERT_TRUE(store->selectPresetByName("General", "Mixed Voices"));
    const auto before = temp.allFiles();

    for (const int category : {0, -1, 2})
    {
        SCOPED_TRACE(category);
        auto state = makeState(300);
        EXPECT_FALSE(store->savePreset(state, "Mixed Voices", category));
        EXPECT_EQ(state, makeState(300));
    }

    // Deleting a factory preset is refused as well.
    EXPECT_FALSE(store->deletePreset(0, 0));
    EXPECT_EQ(temp.allFiles(), before);
    EXPECT_TRUE(store->getCurrentPreset().valid);
}

TEST_F(PresetFileTest, PresetOfAUserSubFolderIsSavedBackIntoItsOwnFileUnderItsName)
{
    temp.put("User Presets/Mine/03_Pad.tovipreset", makePresetFile(1));
    scan();
    // With no factory presets, the user sub-folder is the first category.
    const int mine = 0;
    // "Mine" has no number prefix, so its category is shown as "Unknown name". Its file 03_Pad is
    // shown as "Pad".
    ASSERT_TRUE(store->selectPresetByName("Unknown name", "Pad"));
    // These hashes are taken before the save, so the test can check afterwards that they still
    // identify the same preset.
    const auto hashes = store->getCurrentPresetHashes();

    auto state = makeState(300, 9);
    // Saving under the shown name writes into the existing prefixed file, not into a new
    // Pad.tovipreset.
    ASSERT_TRUE(store->savePreset(state, "Pad", mine));

    EXPECT_EQ(fileContents("User Presets/Mine/03_Pad.tovipreset"), state);
    EXPECT_EQ(temp.allFiles().size(), 1);
    // Relisted with the rule it was first listed with: the name, and the hash a host keeps, stay.
    EXPECT_EQ(store->getCurrentPreset().name, "Pad");
    EXPECT_EQ(store->getCurrentPreset().categoryIndex, mine);
    EXPECT_EQ(store->getCurrentPresetHashes().preset, hashes.preset);
    EXPECT_EQ(store->getCurrentPresetHashes().category, hashes.category);

    // A file name without a prefix is shown in this folder as "Unknown name", so a new name makes such a
    // preset; another new name then stands for that one preset, and with two such presets for neither.
    auto lead = makeState(300, 4);
    ASSERT_TRUE(store->savePreset(lead, "Lead", mine));
    EXPECT_EQ(fileContents("User Presets/Mine/Lead.tovipreset"), lead);
    // The new file goes into the sub-folder, not into User Presets itself.
    EXPECT_FALSE(temp.file("User Presets/Lead.tovipreset").exists());
    EXPECT_EQ(store->getCurrentPreset().name, "Unknown name");

    // planSave only plans: it writes nothing and reports the file a save would replace.
    const auto solo = store->planSave("Solo", mine);
    EXPECT_EQ(solo.action, SavePlan::Action::replace);
    EXPECT_EQ(solo.target, temp.file("User Presets/Mine/Lead.tovipreset"));

    temp.put("User Presets/Mine/Other.tovipreset", makePresetFile(6));
    // After the relist two presets are shown as "Unknown name", so a new name no longer stands for
    // one preset.
    ASSERT_TRUE(store->rescanCategory(mine));
    auto state2 = makeState(300, 5);
    EXPECT_EQ(store->planSave("Solo", mine).refusal, SaveRefusal::nameShared);
    EXPECT_FALSE(store->savePreset(state2, "Solo", mine));
    EXPECT_FALSE(temp.file("User Presets/Mine/Solo.tovipreset").exists());
    EXPECT_EQ(fileContents("User Presets/Mine/Lead.tovipreset"), lead);
}

#if JUCE_LINUX || JUCE_MAC
// Makes the write of a replacement fail partway. The old file must keep its bytes, no leftover
// file may remain, and the save must answer false.
TEST_F(PresetFileTest, FailedWriteKeepsTheOldPresetAndAnswersFalse)
{
    const auto old = makePresetFile(5);
    temp.put("User Presets/Keep.tovipreset", old);
    scan();
    ASSERT_TRUE(store->selectPreset(userPresetsIndex(), 0));

    // Limit the size of files this process may write, so the new file cannot be written whole.
    rlimit saved{};
    // RLIMIT_FSIZE caps how large a file this process may write. Going past the cap raises
    // SIGXFSZ, which by default ends the process, so the signal is ignored and the write fails
    // with an error instead. 100 bytes is below the 316 a save writes.
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto savedHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    limited.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);

    auto state = makeState(300, 6);
    const auto answer = store->savePreset(state, "Keep", userPresetsIndex());

    // The limit and the handler are put back before the checks run.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, savedHandler);

    // Keep.tovipreset keeps its old bytes, no second file exists, and Keep is still the valid
    // current preset.
    EXPECT_FALSE(answer);
    EXPECT_EQ(fileContents("User Presets/Keep.tovipreset"), old);
    EXPECT_EQ(temp.allFiles().size(), 1);
    EXPECT_TRUE(store->getCurrentPreset().valid);
    EXPECT_EQ(store->getCurrentPreset().name, "Keep");
}
#endif

namespace
{
// "User Presets" as a user's may look: presets shown as Pad, Dr Who and Chœur, two presets both shown as
// Duo, and entries that bear a preset's file name without being listed presets: a preset from a later
// version (its header's length is not its size), a file past the size bound, a folder and,
// where the system has them, a FIFO, a link that leads nowhere and a link to a preset elsewhere.
void layOutCrowdedUserPresets(const TempDataFolder& temp)
{
    temp.put("User Presets/Pad.tovipreset", makePresetFile(1));
    temp.put("User Presets/Dr. Who.tovipreset", makePresetFile(2));
    temp.put(juce::String(juce::CharPointer_UTF8("User Presets/Ch\xc5\x93ur.tovipreset")), makePresetFile(3));
    temp.put("User Presets/Duo.tovipreset", makePresetFile(4));
    temp.put("User Presets/D.uo.tovipreset", makePresetFile(5));
    // The header states 400 bytes for a file that is 316 bytes long.
    temp.put("User Presets/Later.tovipreset", makeHeaderedFile(makeState(300, 6), 400));
    // A 70 KiB payload puts this file past the size bound while its header still matches its size.
    temp.put("User Presets/Huge.tovipreset", makeHeaderedFile(makeState(70 * 1024, 7), 70 * 1024 + 16));
    temp.makeFolder("User Presets/Folder.tovipreset");

#if JUCE_LINUX || JUCE_MAC
    const auto userPresets = temp.file("User Presets");
    storage_test::makeRawEntry(userPresets, "Pipe.tovipreset", storage_test::EntryKind::fifo);
    ::symlink("/nonexistent/tovi/Pad.tovipreset",
              (userPresets.getFullPathName() + "/Dangling.tovipreset").toRawUTF8());
    const auto elsewhere = temp.getRoot().getChildFile("Elsewhere.tovipreset");
    // Writes 316 bytes of a preset file outside User Presets. Link.tovipreset then points to that
    // file.
    elsewhere.replaceWithData(makePresetFile(9).getData(), 316);
    ::symlink(elsewhere.getFullPathName().toRawUTF8(),
              (userPresets.getFullPathName() + "/Link.tovipreset").toRawUTF8());
#endif
}

// CharPointer_UTF32 reads up to a zero, so one is appended. This lets a test build strings holding
// lone surrogates, which a UTF-8 literal cannot express.
juce::String fromUtf32(std::initializer_list<juce::juce_wchar> characters)
{
    std::vector<juce::juce_wchar> text(characters);
    text.push_back(0);
    return juce::String(juce::CharPointer_UTF32(text.data()));
}
} // namespace

// Plans and saves each name against the crowded layout. The plan's action, refusal and target must
// match what the save does, and only the target file may change.
TEST_F(PresetFileTest, OneRuleDecidesWhichFileANameWritesAndWhichItReplaces)
{
    using Action = SavePlan::Action;
    const auto utf8 = [](const char* text) { return juce::String(juce::CharPointer_UTF8(text)); };

    const struct
    {
        juce::String name;
        Action action;
        SaveRefusal refusal;
        juce::String file; // the file written, for a name that is saved
        // Cases that need links or FIFOs are skipped on systems where the test does not make them.
        bool needsLinksAndFifos = false;
    } cases[] = {
        // Case variants, and names shown as the same preset once their dots are gone, replace that preset.
        {"Pad", Action::replace, SaveRefusal::none, "Pad.tovipreset"},
        {"pAD", Action::replace, SaveRefusal::none, "Pad.tovipreset"},
        {"Pad.", Action::replace, SaveRefusal::none, "Pad.tovipreset"},
        {".Pad", Action::replace, SaveRefusal::none, "Pad.tovipreset"},
        {"P.a.d", Action::replace, SaveRefusal::none, "Pad.tovipreset"},
        {"dr. who", Action::replace, SaveRefusal::none, "Dr. Who.tovipreset"},
        {"Dr Who", Action::replace, SaveRefusal::none, "Dr. Who.tovipreset"},
        // Two presets are already shown under this name: which one would be meant is unknown.
        {"Duo", Action::refuse, SaveRefusal::nameShared, {}},
        {"d.UO", Action::refuse, SaveRefusal::nameShared, {}},
        // Dots and spaces.
        {".", Action::refuse, SaveRefusal::tooShort, {}},
        {"..", Action::refuse, SaveRefusal::doubleDot, {}},
        {"...", Action::refuse, SaveRefusal::doubleDot, {}},
        {". .", Action::refuse, SaveRefusal::blankName, {}},
        {"Pad ", Action::refuse, SaveRefusal::spaceAtEnd, {}},
        {" Pad", Action::refuse, SaveRefusal::spaceAtEnd, {}},
        {"Pad .", Action::refuse, SaveRefusal::spaceAtEnd, {}},
        {"Two  Spaces", Action::create, SaveRefusal::none, "Two  Spaces.tovipreset"},
        // Letters beyond ASCII, and text that is not Unicode.
        {utf8("ch\xc5\x93ur"), Action::replace, SaveRefusal::none, utf8("Ch\xc5\x93ur.tovipreset")},
        {utf8("\xc3\x91"
              "and\xc3\xba"),
         Action::create, SaveRefusal::none,
         utf8("\xc3\x91"
              "and\xc3\xba.tovipreset")},
        {fromUtf32({'P', 'a', 0xd800, 'd'}), Action::refuse, SaveRefusal::notText, {}},
        {fromUtf32({0xdc00, 'P', 'a', 'd'}), Action::refuse, SaveRefusal::notText, {}},
        // The longest name, and one character more.
        {juce::String::repeatedString("x", 244), Action::create, SaveRefusal::none,
         juce::String::repeatedString("x", 244) + ".tovipreset"},
        {juce::String::repeatedString("x", 245), Action::refuse, SaveRefusal::tooLong, {}},
        // What bears the file name without being a listed preset is never replaced.
        {"Later", Action::refuse, SaveRefusal::fileInTheWay, {}},
        {"Huge", Action::refuse, SaveRefusal::fileInTheWay, {}},
        {"Folder", Action::refuse, SaveRefusal::fileInTheWay, {}},
        {"Pipe", Action::refuse, SaveRefusal::fileInTheWay, {}, true},
        {"Dangling", Action::refuse, SaveRefusal::fileInTheWay, {}, true},
        // A listed preset that is a link: replacing the link would not save into the preset it shows.
        {"Link", Action::refuse, SaveRefusal::fileChanged, {}, true},
        // Ordinary and forbidden names.
        {"New One", Action::create, SaveRefusal::none, "New One.tovipreset"},
        {"a/b", Action::refuse, SaveRefusal::forbiddenCharacter, {}},
        {"Com1", Action::refuse, SaveRefusal::reservedName, {}},
    };

    for (const auto& c : cases)
    {
#if !(JUCE_LINUX || JUCE_MAC)
        if (c.needsLinksAndFifos)
            continue;
#endif
        // Long names are cut to 40 characters in the trace, followed by their full length.
        SCOPED_TRACE(c.name.substring(0, 40) + " (" + juce::String(c.name.length()) + " characters)");

        // Each case gets a fresh folder, so a save in one case cannot change the layout the next
        // case sees.
        TempDataFolder folder;
        layOutCrowdedUserPresets(folder);
        PresetStore crowded("Factory Presets", "User Presets", folder.getDataFolder());
        // User Presets is the last category.
        const auto user = crowded.getCategories().size() - 1;
        // Pad is made current so the test can see that a refusal keeps it current.
        ASSERT_TRUE(crowded.selectPresetByName("User Presets", "Pad"));
        const auto before = folderContents(folder.getRoot());
        const auto currentBefore = crowded.getCurrentPreset();

        const auto plan = crowded.planSave(c.name, user);
        EXPECT_EQ(plan.action, c.action);
        EXPECT_EQ(plan.refusal, c.refusal);

        auto state = makeState(300, 99);
        const auto saved = crowded.savePreset(state, c.name, user);
        // A save answers true exactly when its plan did not refuse.
        EXPECT_EQ(saved, c.action != Action::refuse);
        auto expected = before;

        if (c.action == Action::refuse)
        {
            // A refusal leaves everything as it was.
            EXPECT_EQ(state, makeState(300, 99));
            EXPECT_EQ(crowded.getCurrentPreset().path, currentBefore.path);
            EXPECT_TRUE(crowded.getCurrentPreset().valid);
        }
        else
        {
            EXPECT_EQ(plan.target.getFileName(), c.file);
            const auto file = makePresetFile(99);
            // The written file must equal makePresetFile(99), which is the saved state's bytes
            // with the header added. The map is keyed by the file's path under the temporary root.
            expected["Tarnholme/Tovi/User Presets/" + c.file.toStdString()] = describeFile(file);

            // Success: the saved preset is listed and current.
            const auto current = crowded.getCurrentPreset();
            EXPECT_TRUE(current.valid);
            EXPECT_EQ(juce::File(current.path).getFileName(), c.file);
            // The current preset must be the listed row of the file that was saved.
            EXPECT_EQ(crowded.getCategories()[user].presets[current.presetIndex].path, current.path);
        }

        // Only the file the plan named has changed.
        EXPECT_EQ(folderContents(folder.getRoot()), expected);
    }
}

// After the current preset is deleted it stays named but becomes invalid, and the rows after it
// move up one.
TEST_F(PresetFileTest, DeletingTheCurrentPresetLeavesItInvalidUnderItsName)
{
    for (const auto* name : {"A", "B", "C"})
        temp.put(juce::String("User Presets/") + name + ".tovipreset", makePresetFile());

    scan();
    const auto user = userPresetsIndex();
    ASSERT_TRUE(store->selectPreset(user, 1));

    // Deleting the current row B leaves C at index 1.
    ASSERT_TRUE(store->deletePreset(user, 1));
    EXPECT_FALSE(temp.file("User Presets/B.tovipreset").exists());
    EXPECT_FALSE(store->getCurrentPreset().valid);
    EXPECT_EQ(store->getCurrentPreset().name, "B");
    EXPECT_EQ(store->getPresetName(user, 0), "A");
    EXPECT_EQ(store->getPresetName(user, 1), "C");

    // A file already gone counts as deleted; an index outside the category does not.
    temp.file("User Presets/C.tovipreset").deleteFile();
    EXPECT_TRUE(store->deletePreset(user, 1));
    // The vanished row is dropped all the same, leaving only A.
    EXPECT_EQ(store->getCategories()[user].presets.size(), 1);
    EXPECT_FALSE(store->deletePreset(user, 5));
}
