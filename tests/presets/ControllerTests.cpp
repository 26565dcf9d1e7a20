#include "tests/presets/PresetManagerTestSupport.h"
#include "tests/support/OpenWatch.h"
#include "tests/support/UniqueTempFolder.h"

#include <functional>
#include <optional>
#include <string>
#include <type_traits>

using namespace preset_test;

namespace
{
// The host saves the current preset's name, so a view delegate or a data provider that does not pass
// on a change of current preset loses the host's notice: neither can be made without saying what it
// does with it.
struct DelegateWithoutPresetChange : PresetManagerView::Delegate
{
    bool loadPreset(int, int) override { return false; }
    std::unique_ptr<juce::MemoryBlock> getStateBlock() override { return nullptr; }
    void importPreset() override {}
    void exportPreset() override {}
    void deletePreset(int, int) override {}
};
static_assert(std::is_abstract_v<DelegateWithoutPresetChange>);

struct ProviderWithoutPresetChange : PresetManagerController::PresetDataProvider
{
    std::unique_ptr<juce::MemoryBlock> getStateBlock() override { return nullptr; }
    void setStateBlock(const void*, int) override {}
    juce::Component& getOwnerComponent() override { return owner; }
    juce::Component owner;
};
static_assert(std::is_abstract_v<ProviderWithoutPresetChange>);

class ControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(elsewhere.isDirectory());
        rig.layOutLibrary();
        rig.build(PresetManagerRig::userPresets, 1); // Pad
        rig.open();
    }

    // A file outside the data folder, as the user would pick it.
    juce::File outside(const juce::String& name, const juce::MemoryBlock& bytes)
    {
        const auto file = elsewhere.getChildFile(name);
        file.replaceWithData(bytes.getData(), bytes.getSize());
        return file;
    }

    void clickImport() { rig.click(rig.view().getPanel().getLoadButton()); }
    void clickExport() { rig.click(rig.view().getPanel().getExportButton()); }

    void TearDown() override
    {
        if (elsewhere != juce::File{})
            elsewhere.deleteRecursively();
    }

    PresetManagerRig rig;
    // A folder of the user's own, outside the data folder.
    juce::File elsewhere = createUniqueTempFolder("tovi-presets-elsewhere-");
};
} // namespace

TEST_F(ControllerTest, ImportAppliesAnAcceptedFileUnderItsNameAndAlwaysCloses)
{
    const auto legacy = makeState(40, 312);

    clickImport();
    EXPECT_EQ(rig.chooser->pendingTitle, "Import Preset");
    rig.chooser->answer(outside("My.Pad.tovipreset", legacy));

    ASSERT_EQ(rig.provider.applied.size(), 1u);
    EXPECT_EQ(rig.provider.applied[0], legacy);
    EXPECT_FALSE(rig.view().isOpen());
    EXPECT_FALSE(rig.store->getCurrentPreset().valid);
    EXPECT_EQ(rig.bar().getShownRecord().name, "MyPad");
    EXPECT_FALSE(rig.bar().getShownRecord().valid);
    for (int i = 0; i < rig.view().getPresetList().getNumItems(); ++i)
        EXPECT_FALSE(rig.presetRow(i).isSelected());

    // Refused files apply nothing, yet close the manager.
    auto wrongLength = makePresetFile(makeState(41));
    wrongLength[12] = (char)(wrongLength[12] + 1);
    juce::MemoryBlock oversized(PresetFile::maxFileSize + 1, true);
    oversized.copyFrom(makePresetFile(makeState(42)).getData(), 0, 316);

    for (const auto& refused :
         {outside("Wrong.tovipreset", wrongLength), outside("Huge.tovipreset", oversized),
          elsewhere.getChildFile("Gone.tovipreset")})
    {
        rig.open();
        clickImport();
        rig.chooser->answer(refused);
        EXPECT_EQ(rig.provider.applied.size(), 1u) << refused.getFileName();
        EXPECT_FALSE(rig.view().isOpen()) << refused.getFileName();
        EXPECT_EQ(rig.bar().getShownRecord().name, "MyPad");
    }
}

TEST_F(ControllerTest, CancelledChoosersKeepTheManagerOpen)
{
    clickImport();
    rig.chooser->answer({});
    clickExport();
    EXPECT_EQ(rig.chooser->pendingTitle, "Export Preset");
    rig.chooser->answer({});

    EXPECT_TRUE(rig.view().isOpen());
    EXPECT_TRUE(rig.provider.applied.empty());
    EXPECT_TRUE(rig.view().getFailure().isEmpty());
    EXPECT_EQ(elsewhere.getNumberOfChildFiles(juce::File::findFilesAndDirectories), 0);
}

TEST(NativePresetFileChooserTest, ExportLeavesTheOverwriteQuestionToTheManager)
{
    EXPECT_EQ(NativePresetFileChooser::exportFlags & juce::FileBrowserComponent::warnAboutOverwriting, 0);
}

TEST_F(ControllerTest, ExportReplacesAnExistingFileWithExactlyThePreset)
{
    const auto longer = juce::MemoryBlock(1000, true);
    const auto target = outside("Longer.tovipreset", longer);
    rig.provider.state = makeState(60);

    // The file's full name, as typed or picked in the browser: the manager asks before replacing it.
    clickExport();
    rig.chooser->answer(target);
    ASSERT_EQ(rig.view().getReplaceDialogue().getParentComponent(), &rig.view());
    EXPECT_EQ(readFile(target), longer);
    rig.click(rig.view().getReplaceDialogue().getConfirmButton());

    const auto written = readFile(target);
    EXPECT_EQ(written.getSize(), 316u);
    EXPECT_EQ(written, makePresetFile(makeState(60)));
    EXPECT_TRUE(rig.view().isOpen());
    EXPECT_TRUE(rig.view().getFailure().isEmpty());
    EXPECT_EQ(elsewhere.getNumberOfChildFiles(juce::File::findFiles), 1);
    // Neither the library nor the current preset changes.
    EXPECT_TRUE(rig.store->getCurrentPreset().valid);
    EXPECT_EQ(rig.store->getCurrentPreset().name, "Pad");
}

TEST_F(ControllerTest, ExportAddsTheExtensionSoTheFileImportsAgain)
{
    rig.provider.state = makeState(62);

    // A file browser that leaves the extension off: the file is written with it, and imports again.
    clickExport();
    rig.chooser->answer(elsewhere.getChildFile("my choir"));

    const auto written = elsewhere.getChildFile("my choir.tovipreset");
    EXPECT_EQ(readFile(written), makePresetFile(makeState(62)));
    EXPECT_FALSE(elsewhere.getChildFile("my choir").exists());
    EXPECT_EQ(rig.view().getReplaceDialogue().getParentComponent(), nullptr);
    EXPECT_TRUE(written.getFileName().matchesWildcard(PresetFile::wildcard(), false));

    clickImport();
    rig.chooser->answer(written);
    ASSERT_EQ(rig.provider.applied.size(), 1u);
    EXPECT_EQ(rig.provider.applied[0], makeState(62));
    EXPECT_EQ(rig.store->getCurrentPreset().name, "my choir");
}

// The browser never asks about replacing a file, whether the name it gives carries the extension or
// the added extension makes it an existing file's: the manager asks in its own dialogue, on top of
// everything in it, before anything is written. Only Overwrite writes; a question left open when the
// manager closes or goes is gone when it opens again, and never writes, not even on a late click.
TEST_F(ControllerTest, ExportAsksInTheManagerBeforeReplacingAnExistingFile)
{
    struct Case
    {
        const char* what;
        std::function<void(PresetManagerRig&)> answer;
        bool replaces;
    };

    const auto clickConfirm = [](PresetManagerRig& r)
    { r.click(r.view().getReplaceDialogue().getConfirmButton()); };
    const Case cases[] = {
        {"Overwrite", clickConfirm, true},
        {"Cancel", [](PresetManagerRig& r) { r.click(r.view().getReplaceDialogue().getCancelButton()); },
         false},
        {"manager closed",
         [](PresetManagerRig& r)
         {
             r.router.click({20, 20}); // the dimmed area
             ASSERT_FALSE(r.view().isOpen());
             r.open();
             EXPECT_EQ(r.view().getReplaceDialogue().getParentComponent(), nullptr);
             r.view().getReplaceDialogue().simpleButtonClicked(
                 &r.view().getReplaceDialogue().getConfirmButton());
         },
         false},
        {"manager destroyed",
         [](PresetManagerRig& r)
         {
             r.controller.reset();
             PresetManagerRig::pumpMessages();
             EXPECT_EQ(r.owner.getNumChildComponents(), 0);
         },
         false},
    };

    const auto old = makePresetFile(makeState(65));
    const auto replaced = makePresetFile(makeState(66));

    for (const auto& c : cases)
    {
        for (const bool fullName : {false, true})
        {
            SCOPED_TRACE(juce::String(c.what) + (fullName ? ", full name" : ", no extension"));
            PresetManagerRig fresh;
            fresh.layOutLibrary();
            fresh.build(PresetManagerRig::userPresets, 1);
            fresh.open();
            fresh.provider.state = makeState(66);
            const auto bare = elsewhere.getChildFile(c.what);
            const auto existing = outside(juce::String(c.what) + ".tovipreset", old);

            fresh.click(fresh.view().getPanel().getExportButton());
            fresh.chooser->answer(fullName ? existing : bare);

            auto& question = fresh.view().getReplaceDialogue();
            ASSERT_EQ(question.getParentComponent(), &fresh.view());
            EXPECT_EQ(question.getTitle().getText(), PresetManagerView::replaceTitle);
            EXPECT_EQ(question.getMessage().getText(), existing.getFileName());
            EXPECT_EQ(readFile(existing), old);

            c.answer(fresh);

            EXPECT_EQ(readFile(existing), c.replaces ? replaced : old);
            EXPECT_FALSE(bare.exists());
            if (fresh.controller != nullptr)
            {
                EXPECT_EQ(question.getParentComponent(), nullptr);
                EXPECT_TRUE(fresh.view().getFailure().isEmpty());
            }
        }
    }

    // The browser may answer after the manager closed: the manager opens to ask.
    const auto existing = outside("late.tovipreset", old);
    clickExport();
    rig.router.click({20, 20});
    ASSERT_FALSE(rig.view().isOpen());
    rig.chooser->answer(existing);
    EXPECT_TRUE(rig.view().isOpen());
    rig.click(rig.view().getReplaceDialogue().getConfirmButton());
    EXPECT_EQ(readFile(existing), makePresetFile(rig.provider.state));
}

TEST_F(ControllerTest, ImportRefusesAFilePastTheSizeBoundWithoutReadingIt)
{
    // Well-formed in every other way: its header's length is its size.
    const auto size = 65 * 1024;
    auto past = makePresetFile(makeState(50, (size_t)size - 16));
    ASSERT_EQ(past.getSize(), (size_t)size);
    const auto file = outside("Past.tovipreset", past);

#if JUCE_LINUX
    OpenWatch watch(elsewhere);
    ASSERT_TRUE(watch.isWatching());
#endif

    clickImport();
    rig.chooser->answer(file);

    EXPECT_TRUE(rig.provider.applied.empty());
    EXPECT_FALSE(rig.view().isOpen());
    EXPECT_TRUE(rig.store->getCurrentPreset().valid);
    EXPECT_EQ(rig.bar().getShownRecord().name, "Pad");
#if JUCE_LINUX
    EXPECT_FALSE(watch.namesOpened().contains("Past.tovipreset"));
#endif
}

TEST_F(ControllerTest, AnExportThatCannotBeWrittenKeepsTheOldFileAndSaysSo)
{
    const auto old = makePresetFile(makeState(61));
    const auto target = outside("Old.tovipreset", old);

    clickExport();
    rig.chooser->answer(target);
    {
        FailingWrites failing;
        rig.click(rig.view().getReplaceDialogue().getConfirmButton());
    }

    EXPECT_EQ(readFile(target), old);
    EXPECT_EQ(elsewhere.getNumberOfChildFiles(juce::File::findFiles), 1);
    EXPECT_TRUE(rig.view().isOpen());
    EXPECT_EQ(rig.view().getFailure(), PresetManagerView::exportFailed);

    // A folder in the target's place cannot be replaced either.
    const auto folder = elsewhere.getChildFile("Folder.tovipreset");
    ASSERT_TRUE(folder.createDirectory().wasOk());
    clickExport();
    rig.chooser->answer(folder);
    rig.click(rig.view().getReplaceDialogue().getConfirmButton());
    EXPECT_EQ(rig.view().getFailure(), PresetManagerView::exportFailed);

    // The next action clears the line.
    rig.click(rig.categoryRow(PresetManagerRig::general));
    EXPECT_TRUE(rig.view().getFailure().isEmpty());
}

TEST_F(ControllerTest, MessagesReloadRelistOrApplyAPresetFile)
{
    // "p" keeps the current preset when its file is still there...
    rig.controller->presetMessageReceived("p");
    EXPECT_TRUE(rig.store->getCurrentPreset().valid);
    EXPECT_EQ(rig.store->getCurrentPreset().name, "Pad");
    EXPECT_EQ(rig.view().getCategoryList().getNumItems(), 5);

    // ...and keeps its name, not valid, when the file was renamed on disk.
    ASSERT_TRUE(rig.file("User Presets/Pad.tovipreset").moveFileTo(rig.file("User Presets/Pads.tovipreset")));
    rig.controller->presetMessageReceived("p");
    EXPECT_FALSE(rig.store->getCurrentPreset().valid);
    EXPECT_EQ(rig.bar().getShownRecord().name, "Pad");
    EXPECT_EQ(rig.presetRowTexts(), juce::StringArray({"Dr Who", "Pads"}));

    // "r" relists "User Presets" and shows it.
    rig.view().selectCategory(PresetManagerRig::general);
    rig.putPreset("User Presets/Zither.tovipreset", 70);
    rig.controller->presetMessageReceived("r");
    EXPECT_EQ(rig.view().getShownCategory(), PresetManagerRig::userPresets);
    EXPECT_EQ(rig.presetRowTexts(), juce::StringArray({"Dr Who", "Pads", "Zither"}));

    // A preset file in Base64 is applied as an import, the manager left as it is.
    const auto saved = makePresetFile(makeState(71));
    rig.controller->presetMessageReceived(
        juce::Base64::toBase64(saved.getData(), saved.getSize()).toRawUTF8());
    ASSERT_EQ(rig.provider.applied.size(), 1u);
    EXPECT_EQ(rig.provider.applied[0], makeState(71));
    EXPECT_EQ(rig.bar().getShownRecord().name, "** Imported **");
    EXPECT_FALSE(rig.bar().getShownRecord().valid);
    EXPECT_TRUE(rig.view().isOpen());

    // Anything else changes nothing.
    const auto shortFile = makeState(72, 311);
    const juce::String garbage[] = {"pp",   "R",
                                    "",     "not base64!",
                                    "nraT", juce::Base64::toBase64(shortFile.getData(), shortFile.getSize())};
    for (const auto& text : garbage)
        rig.controller->presetMessageReceived(text.toRawUTF8());
    rig.controller->presetMessageReceived(nullptr);

    EXPECT_EQ(rig.provider.applied.size(), 1u);
    EXPECT_EQ(rig.bar().getShownRecord().name, "** Imported **");
    EXPECT_EQ(rig.view().getCategoryList().getNumItems(), 5);
}

namespace
{
std::string base64Of(const juce::MemoryBlock& bytes)
{
    return juce::Base64::toBase64(bytes.getData(), bytes.getSize()).toStdString();
}

// The text with its first character (ASCII) written as an overlong two-byte sequence, which JUCE decodes
// to that same character.
std::string withOverlongFirstCharacter(const std::string& text)
{
    const auto c = (unsigned char)text[0];
    return std::string{(char)(0xc0 | (c >> 6)), (char)(0x80 | (c & 0x3f))} + text.substr(1);
}

std::string printable(const std::string& bytes)
{
    std::string shown;
    for (const auto c : bytes.substr(0, 40))
        shown += (unsigned char)c < 0x80 ? std::string(1, c)
                                         : juce::String::formatted("\\x%02x", (unsigned char)c).toStdString();
    return bytes.size() > 40 ? shown + "... (" + std::to_string(bytes.size()) + " bytes)" : shown;
}
} // namespace

TEST_F(ControllerTest, OnlyWellFormedMessagesInPaddedBase64UpToTheLargestPresetFileApply)
{
    const auto state = makeState(73);
    const auto file = makePresetFile(state); // 316 bytes: the Base64 ends in "=="
    const auto encoded = base64Of(file);
    ASSERT_EQ(encoded.substr(encoded.size() - 2), "==");

    // Every byte in a group of its own, so that padding stands inside the text.
    std::string groupPerByte;
    for (size_t i = 0; i < file.getSize(); ++i)
        groupPerByte += base64Of(juce::MemoryBlock(file.begin() + i, 1));

    const auto oneEqualsState = makeState(74, 301); // a 317-byte file ends in one "="
    const auto largestState = makeState(75, PresetFile::maxFileSize - PresetFileHeader::size);
    // The first size whose Base64 is longer than that of the largest file.
    const auto tooLongState = makeState(76, PresetFile::maxFileSize - PresetFileHeader::size + 3);
    ASSERT_GT(base64Of(makePresetFile(tooLongState)).size(), base64Of(makePresetFile(largestState)).size());

    const struct
    {
        const char* description;
        std::string message;
        std::optional<juce::MemoryBlock> applied;
    } cases[] = {
        {"a stray continuation byte in front", "\x80" + std::string(10, 'A'), std::nullopt},
        {"a stray continuation byte before a preset", "\x80" + encoded, std::nullopt},
        {"an overlong \"p\"", "\xc1\xb0", std::nullopt},
        {"an overlong \"r\"", "\xc1\xb2", std::nullopt},
        {"a preset with one letter written overlong", withOverlongFirstCharacter(encoded), std::nullopt},
        {"a preset followed by a cut sequence", encoded + "\xe2\x82", std::nullopt},
        {"a surrogate", "\xed\xa0\x80", std::nullopt},
        {"padding inside the text", groupPerByte, std::nullopt},
        {"padding followed by a letter", encoded.substr(0, encoded.size() - 1) + "A", std::nullopt},
        {"a last group cut short", encoded.substr(0, encoded.size() - 2), std::nullopt},
        {"longer than the largest preset file in Base64", base64Of(makePresetFile(tooLongState)),
         std::nullopt},
        {"no padding (a legacy state)", base64Of(makeState(77, PresetFile::legacyStateSize)),
         makeState(77, PresetFile::legacyStateSize)},
        {"one \"=\"", base64Of(makePresetFile(oneEqualsState)), oneEqualsState},
        {"\"==\"", encoded, state},
        {"the largest preset file", base64Of(makePresetFile(largestState)), largestState},
    };

    int numLate = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.description + std::string(": ") + printable(c.message));
        rig.view().selectCategory(PresetManagerRig::general);
        const auto numApplied = rig.provider.applied.size();
        const auto shownName = rig.bar().getShownRecord().name;
        // A preset only a reload or a relist would list.
        rig.putPreset("User Presets/Late " + juce::String(++numLate) + ".tovipreset", 78);
        const auto numUserPresets = rig.store->getCategories().getLast().presets.size();

        rig.controller->presetMessageReceived(c.message.c_str());

        if (c.applied.has_value())
        {
            ASSERT_EQ(rig.provider.applied.size(), numApplied + 1);
            EXPECT_EQ(rig.provider.applied.back(), *c.applied);
            EXPECT_EQ(rig.bar().getShownRecord().name, PresetManagerController::importedName);
        }
        else
        {
            EXPECT_EQ(rig.provider.applied.size(), numApplied);
            EXPECT_EQ(rig.bar().getShownRecord().name, shownName);
            // Neither reloaded nor relisted.
            EXPECT_EQ(rig.store->getCategories().getLast().presets.size(), numUserPresets);
            EXPECT_EQ(rig.view().getShownCategory(), PresetManagerRig::general);
        }
    }
}

TEST_F(ControllerTest, LoadingAPresetWhoseFileWentAppliesNothing)
{
    ASSERT_TRUE(rig.file("Factory Presets/01_General/02_Bright.tovipreset").deleteFile());
    EXPECT_FALSE(rig.controller->loadPreset(PresetManagerRig::general, 1));
    EXPECT_TRUE(rig.controller->loadPreset(PresetManagerRig::general, 2));
    ASSERT_EQ(rig.provider.applied.size(), 1u);
    EXPECT_EQ(rig.provider.applied[0], makeState(3));
}
