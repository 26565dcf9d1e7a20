/*
 * Tests the Save As panel and the manager's Save button through a PresetManagerRig, which lays out
 * a preset library, builds the store and view, and opens the manager. Most tests open the panel
 * with its Save As button, type a name and pump messages so the panel plans the save again. They
 * then check which of Save or Overwrite is shown, the reason line, the files in User Presets, and
 * which preset is current. The rig's calls keep an order: layOutLibrary, then build, then open,
 * and a pump after each text change before buttons are read. FailingWrites makes writes fail only
 * while its scope lasts.
 */
#include "tests/presets/PresetManagerTestSupport.h"
#include "tests/support/FolderContents.h"
#include "tests/support/ListedPreset.h"

using namespace preset_test;

namespace
{
class SaveAsTest : public ::testing::Test
{
protected:
    // The defaults open Save As over preset 1 of the general category; the library has to be laid
    // out before build, and the view opened before its Save As button can be clicked.
    void openSaveAs(int category = PresetManagerRig::general, int preset = 1)
    {
        rig.layOutLibrary();
        rig.build(category, preset);
        rig.open();
        rig.click(rig.view().getPanel().getSaveAsButton());
    }

    PMSaveAs& panel() { return rig.view().getSaveAsPanel(); }
    // The panel counts as shown only while the view is its parent; a closed panel has no parent,
    // as the table test checks with nullptr.
    bool panelShown() { return panel().getParentComponent() == &rig.view(); }

    void type(const juce::String& name)
    {
        // Passing true sends the field's change notification, and the pump lets whatever that
        // posts run, so the buttons and the reason line match the new name before anything reads
        // them.
        panel().getNameField().setText(name, true);
        PresetManagerRig::pumpMessages();
    }

    // One rig per test; the table-driven tests below build a fresh rig per case instead, so no
    // case sees another's files.
    PresetManagerRig rig;
};
} // namespace

TEST_F(SaveAsTest, OpensWithTheCurrentNameAndTargetsTheLastCategory)
{
    // In the laid-out library Leads preset 1 is Duo; the target is User Presets even though the
    // source category is Leads, the panel already holds the state it will write, and the field is
    // not focused on opening.
    openSaveAs(PresetManagerRig::leads, 1);
    ASSERT_TRUE(panelShown());
    EXPECT_EQ(panel().getNameField().getText(), "Duo");
    EXPECT_EQ(panel().getTargetCategory(), PresetManagerRig::userPresets);
    EXPECT_TRUE(panel().holdsState());
    EXPECT_FALSE(panel().getNameField().hasKeyboardFocus(true));

    // A current preset that is not valid still lends its name.
    rig.click(panel().getCancelButton());
    // After Cancel the current name is set to a file name that no listed preset matches; the field
    // still takes it, with the .tovipreset suffix stripped.
    rig.store->setCurrentPresetName("Kept Name.tovipreset");
    rig.click(rig.view().getPanel().getSaveAsButton());
    EXPECT_EQ(panel().getNameField().getText(), "Kept Name");
}

TEST_F(SaveAsTest, NamesDecideBetweenSaveOverwriteAndAHint)
{
    enum Outcome
    {
        refused,   // Save shown but disabled, a line says why
        saves,     // Save enabled: a new file
        overwrites // Overwrite shown: the file that exists takes the state
    };

    // Names that differ from a listed file only in case or dots reach that file: "pad", ".Pad" and
    // "P.a.d" all overwrite Pad.tovipreset, while "Pad " with a trailing space is refused.
    const struct
    {
        const char* name;
        Outcome outcome;
        const char* file; // the file that holds the state afterwards
    } cases[] = {
        {"", refused, nullptr},
        {"A", refused, nullptr},
        {"Pad", overwrites, "Pad.tovipreset"},
        {"pad", overwrites, "Pad.tovipreset"},
        {".Pad", overwrites, "Pad.tovipreset"},
        {"P.a.d", overwrites, "Pad.tovipreset"},
        {"Dr. Who", overwrites, "Dr. Who.tovipreset"},
        {"dr. who", overwrites, "Dr. Who.tovipreset"},
        {"Later", refused, nullptr}, // a preset file the store does not list
        {"Pad ", refused, nullptr},
        {"a/b", refused, nullptr},
        {"..", refused, nullptr},
        {"** Imported **", refused, nullptr},
        {"Lead", saves, "Lead.tovipreset"},
    };

    for (const auto& c : cases)
    {
        PresetManagerRig caseRig;
        caseRig.layOutLibrary();
        // Written beside the laid-out presets; the table marks it as a file the store does not
        // list, so "Later" is refused rather than overwritten.
        caseRig.put("User Presets/Later.tovipreset", makeState(1, 400));
        caseRig.build();
        caseRig.open();
        // State 77 is what the provider hands over when Save As opens, and every file saved in
        // this test is compared with a preset file made from it.
        caseRig.provider.state = makeState(77);
        caseRig.click(caseRig.view().getPanel().getSaveAsButton());
        auto& saveAs = caseRig.view().getSaveAsPanel();
        saveAs.getNameField().setText(c.name, true);
        PresetManagerRig::pumpMessages();

        auto& save = saveAs.getSaveButton();
        auto& overwrite = saveAs.getOverwriteButton();
        // For a refused name Save stays visible but disabled, and Overwrite takes Save's place
        // only when the name reaches a listed preset.
        EXPECT_EQ(save.isVisible(), c.outcome != overwrites) << c.name;
        EXPECT_EQ(save.isButtonEnabled(), c.outcome == saves) << c.name;
        EXPECT_EQ(overwrite.isVisible(), c.outcome == overwrites) << c.name;
        EXPECT_EQ(saveAs.getMessage().isNotEmpty(), c.outcome == refused) << c.name;
        // The panel's line must equal the text for the store's own plan of the same name, so panel
        // and store agree on each refusal, and both are empty when the name is accepted.
        EXPECT_EQ(
            saveAs.getMessage(),
            PMSaveAs::describeRefusal(caseRig.store->planSave(c.name, PresetManagerRig::userPresets).refusal))
            << c.name;

        // Counted before the click so a refusal can be shown to leave the folder as it was and a
        // new save to add exactly one file.
        const auto before = caseRig.file("User Presets").findChildFiles(juce::File::findFiles, false).size();
        // The click goes through the router to the centre of whichever button is visible; clicking
        // the disabled Save is how a refusal is exercised.
        caseRig.router.click(caseRig.centreOf(c.outcome == overwrites ? (juce::Component&)overwrite : save));

        if (c.outcome == refused)
        {
            // A refusal keeps the panel in the view with its held state, and no file is added.
            EXPECT_TRUE(saveAs.holdsState()) << c.name;
            EXPECT_EQ(saveAs.getParentComponent(), &caseRig.view()) << c.name;
            EXPECT_EQ(caseRig.file("User Presets").findChildFiles(juce::File::findFiles, false).size(),
                      before);
            continue;
        }

        // On success the panel lets go of its state and is taken out of the view.
        EXPECT_FALSE(saveAs.holdsState()) << c.name;
        EXPECT_EQ(saveAs.getParentComponent(), nullptr) << c.name;
        EXPECT_EQ(readFile(caseRig.file(juce::String("User Presets/") + c.file)),
                  makePresetFile(makeState(77)))
            << c.name;
        // Overwrite replaces a file that exists, so the count grows by one only for a new save.
        EXPECT_EQ(caseRig.file("User Presets").findChildFiles(juce::File::findFiles, false).size(),
                  before + (c.outcome == saves ? 1 : 0))
            << c.name;
        // After either kind of save the view shows User Presets, the new preset is current, and
        // the bar shows its record.
        EXPECT_EQ(caseRig.view().getShownCategory(), PresetManagerRig::userPresets) << c.name;
        EXPECT_TRUE(caseRig.store->getCurrentPreset().valid) << c.name;
        EXPECT_EQ(caseRig.bar().getShownRecord().path, caseRig.store->getCurrentPreset().path) << c.name;
    }
}

TEST_F(SaveAsTest, ReturnSavesButNeverOverwritesAndEscapeFreesTheState)
{
    openSaveAs();
    auto& field = panel().getNameField();

    // Pad is listed, so Return must not overwrite it: Pad.tovipreset keeps the laid-out state 8
    // and the panel stays open.
    type("Pad");
    field.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    PresetManagerRig::pumpMessages();
    EXPECT_TRUE(panelShown());
    EXPECT_EQ(readFile(rig.file("User Presets/Pad.tovipreset")), makePresetFile(makeState(8)));

    // A one-letter name is refused, as in the table, so Return again leaves the panel open.
    type("x");
    field.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    PresetManagerRig::pumpMessages();
    EXPECT_TRUE(panelShown());

    // Escape closes the panel and drops its held state but leaves the manager open.
    field.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    PresetManagerRig::pumpMessages();
    EXPECT_FALSE(panelShown());
    EXPECT_FALSE(panel().holdsState());
    EXPECT_TRUE(rig.view().isOpen());

    // Reopened, a new name saves on Return, which closes the panel.
    rig.click(rig.view().getPanel().getSaveAsButton());
    type("New One");
    field.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    PresetManagerRig::pumpMessages();
    EXPECT_FALSE(panelShown());
    EXPECT_EQ(readFile(rig.file("User Presets/New One.tovipreset")), makePresetFile(rig.provider.state));
}

TEST_F(SaveAsTest, AFailedWriteKeepsThePanelAndItsStateForAnotherTry)
{
    openSaveAs();
    type("Fresh");

    {
        // The write fails only while this scope lasts; closing the block lets the retry below
        // succeed.
        FailingWrites failing;
        rig.click(panel().getSaveButton());
    }

    // The failed write keeps the panel, its state and a reason, makes no file, and leaves Bright
    // current.
    EXPECT_TRUE(panelShown());
    EXPECT_TRUE(panel().holdsState());
    EXPECT_FALSE(panel().getMessage().isEmpty());
    EXPECT_FALSE(rig.file("User Presets/Fresh.tovipreset").exists());
    EXPECT_EQ(rig.store->getCurrentPreset().name, "Bright");

    // The kept state is still bare: the next try writes exactly one header in front of it.
    rig.click(panel().getSaveButton());
    EXPECT_FALSE(panelShown());
    EXPECT_EQ(readFile(rig.file("User Presets/Fresh.tovipreset")), makePresetFile(rig.provider.state));
    // Only the successful write makes the saved preset current.
    EXPECT_EQ(rig.store->getCurrentPreset().name, "Fresh");
}

TEST_F(SaveAsTest, TheManagersSaveWritesBackOrSaysItFailed)
{
    rig.layOutLibrary();
    rig.build(PresetManagerRig::userPresets, 0); // Dr Who
    rig.open();
    // State 55 differs from the file's laid-out state 9, so whether a write happened shows in the
    // file's bytes.
    rig.provider.state = makeState(55);
    auto& save = rig.view().getPanel().getSaveButton();
    ASSERT_TRUE(save.isButtonEnabled());

    {
        // Save fails inside this scope only.
        FailingWrites failing;
        rig.click(save);
    }

    EXPECT_TRUE(rig.view().isOpen());
    // A failed Save keeps the manager open and shows saveFailed, while the file keeps its old
    // bytes.
    EXPECT_EQ(rig.view().getFailure(), PresetManagerView::saveFailed);
    EXPECT_EQ(readFile(rig.file("User Presets/Dr. Who.tovipreset")), makePresetFile(makeState(9)));

    // Retried outside the scope, Save clears the failure line and writes over the same file; the
    // folder still holds two files, so no new one was made.
    rig.click(save);
    EXPECT_TRUE(rig.view().getFailure().isEmpty());
    EXPECT_EQ(readFile(rig.file("User Presets/Dr. Who.tovipreset")), makePresetFile(makeState(55)));
    EXPECT_EQ(rig.file("User Presets").findChildFiles(juce::File::findFiles, false).size(), 2);
    // The current name stays "Dr Who" although its file is "Dr. Who.tovipreset".
    EXPECT_EQ(rig.store->getCurrentPreset().name, "Dr Who");

    // Factory presets cannot be saved over.
    rig.click(rig.categoryRow(PresetManagerRig::general));
    rig.click(rig.presetRow(0));
    // On a factory preset the manager's Save is disabled.
    EXPECT_FALSE(save.isButtonEnabled());
}

TEST_F(SaveAsTest, TheManagersSaveReplacesOnlyTheCurrentPresetsOwnFile)
{
    // Each layout holds presets whose shown names say nothing about which file is which; Save is made on
    // the preset whose file is current.
    const struct
    {
        const char* what;
        std::vector<const char*> files;
        const char* current;
        const char* shownName;
        const char* categoryName;
    } layouts[] = {
        {"two files both shown as Pad",
         {"User Presets/Pa.d.tovipreset", "User Presets/Pad.tovipreset"},
         "User Presets/Pad.tovipreset",
         "Pad",
         "User Presets"},
        {"the same name in two cases",
         {"User Presets/pad.tovipreset", "User Presets/Pad.tovipreset"},
         "User Presets/Pad.tovipreset",
         "Pad",
         "User Presets"},
        {"a sub-folder of files without a number prefix",
         {"User Presets/02_Loose/Alpha.tovipreset", "User Presets/02_Loose/Beta.tovipreset"},
         "User Presets/02_Loose/Beta.tovipreset",
         "Unknown name",
         "Loose"},
        {"a numbered preset in a sub-folder",
         {"User Presets/01_Mine/01_Choir.tovipreset", "User Presets/01_Mine/02_Keys.tovipreset"},
         "User Presets/01_Mine/01_Choir.tovipreset",
         "Choir",
         "Mine"},
    };

    // Each layout gets a fresh rig holding only its own files, written with seeds 10, 11 and so
    // on, so no two files have the same bytes.
    for (const auto& layout : layouts)
    {
        SCOPED_TRACE(layout.what);
        PresetManagerRig caseRig;
        std::uint8_t seed = 10;

        for (const auto* file : layout.files)
            caseRig.putPreset(file, seed++);

        caseRig.build(-1);
        const auto currentFile = caseRig.file(layout.current);
        // The current preset is found by its exact file rather than by shown name, since two files
        // in a layout may share a shown name.
        const auto listed = listedPreset(*caseRig.store, currentFile);
        ASSERT_TRUE(listed.valid);
        caseRig.store->selectPreset(listed.categoryIndex, listed.presetIndex);

        const auto current = caseRig.store->getCurrentPreset();
        ASSERT_TRUE(current.valid);
        ASSERT_EQ(current.name, layout.shownName);
        ASSERT_EQ(caseRig.store->getCategoryName(current.categoryIndex), layout.categoryName);
        // Hashes, row texts and the whole folder are taken before Save, so afterwards the test can
        // show that only the current file's bytes changed.
        const auto hashes = caseRig.store->getCurrentPresetHashes();
        caseRig.controller->showCurrentCategory();
        caseRig.open();
        const auto rowTexts = caseRig.presetRowTexts();

        auto expected = folderContents(caseRig.data.getRoot());
        caseRig.provider.state = makeState(77);
        const auto saved = makePresetFile(makeState(77));
        // The expected folder is the one before, with only the current file's entry replaced by
        // the description of state 77's preset file.
        expected[juce::String(layout.current).toStdString()] = describeFile(saved);

        caseRig.click(caseRig.view().getPanel().getSaveButton());

        // Only the current preset's bytes changed, and it is still the same preset under the same name.
        EXPECT_EQ(folderContents(caseRig.data.getRoot()), expected);
        EXPECT_TRUE(caseRig.view().getFailure().isEmpty());
        const auto after = caseRig.store->getCurrentPreset();
        EXPECT_TRUE(after.valid);
        EXPECT_EQ(juce::File(after.path), currentFile);
        EXPECT_EQ(after.name, layout.shownName);
        // Unchanged hashes mean the store still identifies the same preset and category after the
        // rewrite.
        EXPECT_EQ(caseRig.store->getCurrentPresetHashes().preset, hashes.preset);
        EXPECT_EQ(caseRig.store->getCurrentPresetHashes().category, hashes.category);
        EXPECT_EQ(caseRig.bar().getShownRecord().name, layout.shownName);
        EXPECT_EQ(caseRig.presetRowTexts(), rowTexts);
        EXPECT_TRUE(caseRig.presetRow(after.presetIndex).isSelected());
    }
}

TEST_F(SaveAsTest, AnAnswerThatChangedWhileThePanelWasOpenOnlyChangesTheButtons)
{
    openSaveAs();
    type("Zither");
    ASSERT_TRUE(panel().getSaveButton().isButtonEnabled());

    // The library is relisted under the open panel and now holds a preset of that name.
    const auto zither = rig.putPreset("User Presets/Zither.tovipreset", 70);
    ASSERT_TRUE(rig.store->rescanCategory(PresetManagerRig::userPresets));
    // Save clicked on the stale plan does not write: the Zither file keeps state 70, and the panel
    // turns to Overwrite to ask first.
    rig.click(panel().getSaveButton());

    EXPECT_EQ(readFile(zither), makePresetFile(makeState(70)));
    EXPECT_TRUE(panelShown());
    EXPECT_TRUE(panel().getOverwriteButton().isVisible());
    EXPECT_FALSE(panel().getSaveButton().isVisible());

    // Asked now, the user can overwrite it.
    rig.click(panel().getOverwriteButton());
    EXPECT_FALSE(panelShown());
    EXPECT_EQ(readFile(zither), makePresetFile(rig.provider.state));
    EXPECT_EQ(rig.store->getCurrentPreset().name, "Zither");
}

TEST_F(SaveAsTest, TheReasonLineFitsInsideTheBoxAtEveryScale)
{
    openSaveAs();
    auto& saveAs = panel();
    const auto box = saveAs.getBoxArea();
    const auto area = saveAs.getMessageArea();

    EXPECT_TRUE(box.contains(area)) << box.toString() << " / " << area.toString();
    EXPECT_TRUE(saveAs.getLocalBounds().toFloat().contains(box));

    // Every line the panel can show fits in one line (fitted text squeezes to no less than 80 %).
    for (int i = (int)SaveRefusal::tooShort; i <= (int)SaveRefusal::fileChanged; ++i)
    {
        const auto text = PMSaveAs::describeRefusal((SaveRefusal)i);
        EXPECT_TRUE(text.isNotEmpty()) << i;
        // The width is checked after the 80 % squeeze: a 300-pixel text passes in a 240-pixel
        // area, since 300 × 0.8 = 240.
        EXPECT_LE(saveAs.getMessageFont().getStringWidthFloat(text) * 0.8f, area.getWidth()) << text;
    }

    // Drawn: a name refused and one that is not differ only in the field, the buttons and the line's
    // area; nothing is painted over the dimmed lists below the box.
    for (const float scale : {1.0f, 2.0f})
    {
        SCOPED_TRACE(scale);
        // "Pads/Strings" is refused and "Pads_Strings" accepted, so the two renders differ in the
        // line, the field's text and the Save button.
        type("Pads/Strings");
        ASSERT_TRUE(saveAs.getMessage().isNotEmpty());
        const auto withLine = Snapshots::render(saveAs, scale, juce::Colours::black);
        type("Pads_Strings");
        ASSERT_TRUE(saveAs.getMessage().isEmpty());
        const auto withoutLine = Snapshots::render(saveAs, scale, juce::Colours::black);

        const auto scaled = [scale](juce::Rectangle<int> r)
        { return (r.toFloat() * scale).getSmallestIntegerContainer(); };
        // The message area grown by one pixel on each side, then scaled: at 2x a 100-wide area
        // becomes (100 + 2) × 2 = 204 wide, so the text's soft edges fall inside.
        const auto inArea = scaled(area.expanded(1.0f).getSmallestIntegerContainer());
        const juce::Rectangle<int> expectedChanges[] = {scaled(saveAs.getNameField().getBounds()),
                                                        scaled(saveAs.getSaveButton().getBounds())};
        int changedInArea = 0, changedElsewhere = 0;

        for (int y = 0; y < withLine.getHeight(); ++y)
        {
            for (int x = 0; x < withLine.getWidth(); ++x)
            {
                // A changed pixel inside the area counts for the line; one in the name field or
                // Save button is expected and ignored; any other counts as elsewhere.
                if (withLine.getPixelAt(x, y) == withoutLine.getPixelAt(x, y))
                    continue;

                if (inArea.contains(x, y))
                    ++changedInArea;
                else if (!expectedChanges[0].contains(x, y) && !expectedChanges[1].contains(x, y))
                    ++changedElsewhere;
            }
        }

        EXPECT_GT(changedInArea, 0);
        EXPECT_EQ(changedElsewhere, 0);
    }
}
