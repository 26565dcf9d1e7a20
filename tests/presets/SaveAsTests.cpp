#include "tests/presets/PresetManagerTestSupport.h"

using namespace preset_test;

namespace
{
class SaveAsTest : public ::testing::Test
{
protected:
    void openSaveAs(int category = PresetManagerRig::general, int preset = 1)
    {
        rig.layOutLibrary();
        rig.build(category, preset);
        rig.open();
        rig.click(rig.view().getPanel().getSaveAsButton());
    }

    PMSaveAs& panel() { return rig.view().getSaveAsPanel(); }
    bool panelShown() { return panel().getParentComponent() == &rig.view(); }

    void type(const juce::String& name)
    {
        panel().getNameField().setText(name, true);
        PresetManagerRig::pumpMessages();
    }

    PresetManagerRig rig;
};
} // namespace

TEST_F(SaveAsTest, OpensWithTheCurrentNameAndTargetsTheLastCategory)
{
    openSaveAs(PresetManagerRig::leads, 1);
    ASSERT_TRUE(panelShown());
    EXPECT_EQ(panel().getNameField().getText(), "Duo");
    EXPECT_EQ(panel().getTargetCategory(), PresetManagerRig::userPresets);
    EXPECT_TRUE(panel().holdsState());
    EXPECT_FALSE(panel().getNameField().hasKeyboardFocus(true));

    // A current preset that is not valid still lends its name.
    rig.click(panel().getCancelButton());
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
        {"Dr. Who", overwrites, "Dr. Who.tovipreset"},
        {"a/b", refused, nullptr},
        {"..", refused, nullptr},
        {"** Imported **", refused, nullptr},
        {"Lead", saves, "Lead.tovipreset"},
    };

    for (const auto& c : cases)
    {
        PresetManagerRig caseRig;
        caseRig.layOutLibrary();
        caseRig.build();
        caseRig.open();
        caseRig.provider.state = makeState(77);
        caseRig.click(caseRig.view().getPanel().getSaveAsButton());
        auto& saveAs = caseRig.view().getSaveAsPanel();
        saveAs.getNameField().setText(c.name, true);
        PresetManagerRig::pumpMessages();

        auto& save = saveAs.getSaveButton();
        auto& overwrite = saveAs.getOverwriteButton();
        EXPECT_EQ(save.isVisible(), c.outcome != overwrites) << c.name;
        EXPECT_EQ(save.isButtonEnabled(), c.outcome == saves) << c.name;
        EXPECT_EQ(overwrite.isVisible(), c.outcome == overwrites) << c.name;
        EXPECT_EQ(saveAs.getMessage().isNotEmpty(), c.outcome == refused) << c.name;

        const auto before = caseRig.file("User Presets").findChildFiles(juce::File::findFiles, false).size();
        caseRig.router.click(caseRig.centreOf(c.outcome == overwrites ? (juce::Component&)overwrite : save));

        if (c.outcome == refused)
        {
            EXPECT_TRUE(saveAs.holdsState()) << c.name;
            EXPECT_EQ(saveAs.getParentComponent(), &caseRig.view()) << c.name;
            EXPECT_EQ(caseRig.file("User Presets").findChildFiles(juce::File::findFiles, false).size(),
                      before);
            continue;
        }

        EXPECT_FALSE(saveAs.holdsState()) << c.name;
        EXPECT_EQ(saveAs.getParentComponent(), nullptr) << c.name;
        EXPECT_EQ(readFile(caseRig.file(juce::String("User Presets/") + c.file)),
                  makePresetFile(makeState(77)))
            << c.name;
        EXPECT_EQ(caseRig.file("User Presets").findChildFiles(juce::File::findFiles, false).size(),
                  before + (c.outcome == saves ? 1 : 0))
            << c.name;
        EXPECT_EQ(caseRig.view().getShownCategory(), PresetManagerRig::userPresets) << c.name;
        EXPECT_TRUE(caseRig.store->getCurrentPreset().valid) << c.name;
        EXPECT_EQ(caseRig.bar().getShownRecord().path, caseRig.store->getCurrentPreset().path) << c.name;
    }
}

TEST_F(SaveAsTest, ReturnSavesButNeverOverwritesAndEscapeFreesTheState)
{
    openSaveAs();
    auto& field = panel().getNameField();

    type("Pad");
    field.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    PresetManagerRig::pumpMessages();
    EXPECT_TRUE(panelShown());
    EXPECT_EQ(readFile(rig.file("User Presets/Pad.tovipreset")), makePresetFile(makeState(8)));

    type("x");
    field.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    PresetManagerRig::pumpMessages();
    EXPECT_TRUE(panelShown());

    field.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    PresetManagerRig::pumpMessages();
    EXPECT_FALSE(panelShown());
    EXPECT_FALSE(panel().holdsState());
    EXPECT_TRUE(rig.view().isOpen());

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
        FailingWrites failing;
        rig.click(panel().getSaveButton());
    }

    EXPECT_TRUE(panelShown());
    EXPECT_TRUE(panel().holdsState());
    EXPECT_FALSE(panel().getMessage().isEmpty());
    EXPECT_FALSE(rig.file("User Presets/Fresh.tovipreset").exists());
    EXPECT_EQ(rig.store->getCurrentPreset().name, "Bright");

    // The kept state is still bare: the next try writes exactly one header in front of it.
    rig.click(panel().getSaveButton());
    EXPECT_FALSE(panelShown());
    EXPECT_EQ(readFile(rig.file("User Presets/Fresh.tovipreset")), makePresetFile(rig.provider.state));
    EXPECT_EQ(rig.store->getCurrentPreset().name, "Fresh");
}

TEST_F(SaveAsTest, TheManagersSaveWritesBackOrSaysItFailed)
{
    rig.layOutLibrary();
    rig.build(PresetManagerRig::userPresets, 0); // Dr Who
    rig.open();
    rig.provider.state = makeState(55);
    auto& save = rig.view().getPanel().getSaveButton();
    ASSERT_TRUE(save.isButtonEnabled());

    {
        FailingWrites failing;
        rig.click(save);
    }

    EXPECT_TRUE(rig.view().isOpen());
    EXPECT_EQ(rig.view().getFailure(), PresetManagerView::saveFailed);
    EXPECT_EQ(readFile(rig.file("User Presets/Dr. Who.tovipreset")), makePresetFile(makeState(9)));

    rig.click(save);
    EXPECT_TRUE(rig.view().getFailure().isEmpty());
    EXPECT_EQ(readFile(rig.file("User Presets/Dr. Who.tovipreset")), makePresetFile(makeState(55)));
    EXPECT_EQ(rig.file("User Presets").findChildFiles(juce::File::findFiles, false).size(), 2);
    EXPECT_EQ(rig.store->getCurrentPreset().name, "Dr Who");

    // Factory presets cannot be saved over.
    rig.click(rig.categoryRow(PresetManagerRig::general));
    rig.click(rig.presetRow(0));
    EXPECT_FALSE(save.isButtonEnabled());
}
