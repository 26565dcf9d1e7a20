/*
 * Tests the preset manager's view through PresetManagerRig: which preset rows carry a trash
 * button, when the previous and next arrows are enabled and what they load at the edges of
 * categories, what category and preset row clicks do, when the two scrolling lists keep or lose
 * their position, how a click on the margin or the dimmed area closes the manager along with any
 * open panel, how the background is sized, and how delete asks before it acts. Most tests lay out
 * a library, build the view, optionally at a given category and preset, then act through rig.click
 * or the mouse router. The provider's applied list records each state that is loaded, so its size
 * counts loads.
 */
#include "tests/presets/PresetManagerTestSupport.h"

using namespace preset_test;

namespace
{
// Gives each test a fresh rig. A test that needs a different library for each case builds its own
// PresetManagerRig inside its loop instead.
class PresetManagerViewTest : public ::testing::Test
{
protected:
    PresetManagerRig rig;
};
} // namespace

TEST_F(PresetManagerViewTest, TrashButtonsOnlyForPresetsInUserSubFolders)
{
    rig.layOutLibrary();
    rig.build();

    // Only presets in the user's sub-folder Mine may be deleted from the list, so it is the one
    // category that expects trash buttons.
    const struct
    {
        int category;
        bool trash;
    } cases[] = {{PresetManagerRig::general, false},
                 {PresetManagerRig::mine, true},
                 {PresetManagerRig::userPresets, false}};

    for (const auto& c : cases)
    {
        rig.view().selectCategory(c.category);
        // General holds one more preset than the other two, and the comparison adds 1 only for it:
        // General expects 2 + 1 = 3 rows, Mine and User Presets expect 2.
        ASSERT_EQ(rig.view().getPresetList().getNumItems(), 2 + (c.category == PresetManagerRig::general));

        for (int i = 0; i < rig.view().getPresetList().getNumItems(); ++i)
        {
            auto& row = rig.presetRow(i);
            EXPECT_EQ(row.hasTrashButton(), c.trash) << "category " << c.category << " row " << i;
            // The flag alone is not enough: the button must also be a child of the row, or absent
            // from it, so that it is drawn and clicked only where it is allowed.
            EXPECT_EQ(row.getTrashButton().getParentComponent() == &row, c.trash);
        }
    }
}

TEST_F(PresetManagerViewTest, ArrowsFollowTheStoresEdges)
{
    const struct
    {
        const char* what;
        bool userPresetFiles;
        // A category of -1 builds the view with no valid current preset, so neither arrow has
        // anywhere to step from.
        int category, preset; // -1: no valid current preset
        bool previous, next;
    } cases[] = {
        {"first of first", true, PresetManagerRig::general, 0, false, true},
        {"not valid", true, -1, 0, false, false},
        {"last of last", true, PresetManagerRig::userPresets, 1, true, false},
        {"last before an empty User Presets", false, PresetManagerRig::mine, 1, true, false},
        {"last before an empty category", true, PresetManagerRig::general, 2, true, true},
    };

    for (const auto& c : cases)
    {
        // Cases differ in whether User Presets holds files, so each one needs its own rig rather
        // than the fixture's.
        PresetManagerRig caseRig;
        caseRig.layOutLibrary(c.userPresetFiles);
        caseRig.build(c.category, c.preset);

        EXPECT_EQ(caseRig.bar().getPreviousArrow().isButtonEnabled(), c.previous) << c.what;
        EXPECT_EQ(caseRig.bar().getNextArrow().isButtonEnabled(), c.next) << c.what;

        // A disabled arrow keeps its face under the mouse and loads nothing.
        for (auto* arrow : {&caseRig.bar().getPreviousArrow(), &caseRig.bar().getNextArrow()})
        {
            // Only disabled arrows are pressed here, because a press on an enabled arrow would
            // load a preset and break the empty check below.
            if (arrow->isButtonEnabled())
                continue;
            caseRig.router.press(caseRig.centreOf(*arrow));
            EXPECT_FALSE(arrow->isPressed()) << c.what;
            caseRig.router.release(caseRig.centreOf(*arrow));
        }
        // Building the view and pressing disabled arrows must not apply any state.
        EXPECT_TRUE(caseRig.provider.applied.empty()) << c.what;
    }
}

TEST_F(PresetManagerViewTest, StepsAcrossCategoriesAndReloadsOverAnEmptyOne)
{
    rig.layOutLibrary();
    rig.build(PresetManagerRig::general, 2);

    // Next from the last preset before the empty category asks for a preset the store refuses: the same
    // preset is loaded again.
    rig.click(rig.bar().getNextArrow());
    // The refused step still counts as exactly one load, and it is the current preset's state 3
    // that is applied again.
    ASSERT_EQ(rig.provider.applied.size(), 1u);
    EXPECT_EQ(rig.provider.applied.back(), makeState(3));
    EXPECT_EQ(rig.bar().getShownRecord().name, "Dark");

    // Previous from the first preset after it does the same.
    rig.store->selectPreset(PresetManagerRig::leads, 0);
    // The store was moved directly, so the view is told to show the current category again before
    // the arrow is used.
    rig.controller->showCurrentCategory();
    rig.click(rig.bar().getPreviousArrow());
    EXPECT_EQ(rig.provider.applied.back(), makeState(4));
    EXPECT_EQ(rig.bar().getShownRecord().name, "Solo");

    // Next from the last of Leads moves into Mine and lists it.
    rig.store->selectPreset(PresetManagerRig::leads, 1);
    rig.click(rig.bar().getNextArrow());
    EXPECT_EQ(rig.provider.applied.back(), makeState(6));
    // Stepping into another category must also switch the listed category and select both the
    // category row and the new preset's row.
    EXPECT_EQ(rig.view().getShownCategory(), PresetManagerRig::mine);
    EXPECT_TRUE(rig.categoryRow(PresetManagerRig::mine).isSelected());
    EXPECT_TRUE(rig.presetRow(0).isSelected());
    EXPECT_EQ(rig.bar().getShownRecord().name, "Choir");

    // Previous from there goes back to the last of Leads.
    rig.click(rig.bar().getPreviousArrow());
    EXPECT_EQ(rig.provider.applied.back(), makeState(5));
    EXPECT_EQ(rig.view().getShownCategory(), PresetManagerRig::leads);
    EXPECT_EQ(rig.bar().getShownRecord().name, "Duo");
}

TEST_F(PresetManagerViewTest, RowClicksLoadAndSelectCategoryClicksList)
{
    rig.layOutLibrary();
    rig.build();
    rig.open();

    // A category click only lists that category's presets and loads nothing.
    rig.click(rig.categoryRow(PresetManagerRig::leads));
    EXPECT_EQ(rig.presetRowTexts(), juce::StringArray({"Solo", "Duo"}));
    EXPECT_TRUE(rig.provider.applied.empty());

    rig.click(rig.presetRow(1));
    ASSERT_EQ(rig.provider.applied.size(), 1u);
    EXPECT_EQ(rig.provider.applied[0], makeState(5));
    EXPECT_EQ(rig.store->getCurrentPreset().name, "Duo");
    EXPECT_EQ(rig.bar().getShownRecord().name, "Duo");
    // Loading a preset from its row leaves the manager open.
    EXPECT_TRUE(rig.view().isOpen());

    // The selected row is no click; a row whose file has gone stays marked and changes nothing else.
    rig.click(rig.presetRow(1));
    EXPECT_EQ(rig.provider.applied.size(), 1u);
    // The row for Solo stays listed after its file is gone, so clicking it tests a load that
    // fails.
    ASSERT_TRUE(rig.file("Factory Presets/03_Leads/01_Solo.tovipreset").deleteFile());
    rig.click(rig.presetRow(0));
    EXPECT_EQ(rig.provider.applied.size(), 1u);
    // The failed row is still marked selected, while the store and the bar keep Duo.
    EXPECT_TRUE(rig.presetRow(0).isSelected());
    EXPECT_EQ(rig.store->getCurrentPreset().name, "Duo");
    EXPECT_EQ(rig.bar().getShownRecord().name, "Duo");
}

TEST_F(PresetManagerViewTest, ScrollingKeepsOrResetsTheListsAsTheUserExpects)
{
    // More categories and presets than the lists show at once.
    for (int c = 0; c < 14; ++c)
        for (int p = 0; p < 20; ++p)
            rig.putPreset(
                juce::String::formatted("Factory Presets/%02d_Cat %d/%02d_P%d.tovipreset", c, c, p, p),
                (std::uint8_t)(c * 20 + p));
    // Opens on the last of 20 presets in category 3. With 14 categories and 20 presets each, both
    // lists are longer than their viewports.
    rig.build(3, 19);
    rig.open();

    auto& categories = rig.view().getCategoryScroller();
    auto& presets = rig.view().getPresetScroller();
    ASSERT_TRUE(categories.getVerticalScrollBar().isVisible());
    // The list component is as tall as all 20 rows. Only its viewport scrolls, which is what the
    // positions below measure.
    ASSERT_EQ(rig.view().getPresetList().getHeight(), 20 * PMList::rowHeight);

    // A category click keeps the category list where it is.
    categories.setViewPosition(0, 100);
    // Item 6 is taken as a row that is still inside the category viewport after scrolling down by
    // 100.
    auto* visibleRow = rig.view().getCategoryList().getItem(6);
    rig.click(*visibleRow);
    EXPECT_EQ(rig.view().getShownCategory(), 6);
    EXPECT_EQ(categories.getViewPositionY(), 100);

    // Re-selecting the shown category keeps the preset list where it is.
    presets.setViewPosition(0, 120);
    rig.view().selectCategory(6);
    EXPECT_EQ(presets.getViewPositionY(), 120);

    // Another category sends both lists to the top.
    rig.router.click({5, 5}); // the dimmed area closes the manager
    ASSERT_FALSE(rig.view().isOpen());
    // The last preset of category 6 is made current, so Next moves into category 7, a category
    // other than the one shown.
    rig.store->selectPreset(6, 19);
    categories.setViewPosition(0, 100);
    presets.setViewPosition(0, 120);
    rig.click(rig.bar().getNextArrow());
    EXPECT_EQ(rig.view().getShownCategory(), 7);
    EXPECT_EQ(categories.getViewPositionY(), 0);
    EXPECT_EQ(presets.getViewPositionY(), 0);
}

TEST_F(PresetManagerViewTest, MarginOrDimmedClickClosesAndDropsAnOpenPanel)
{
    rig.layOutLibrary();
    rig.build(PresetManagerRig::mine, 0);

    const auto view = PresetManagerRig::viewBounds;
    // A point 5 pixels inside the view's left edge lies in its shadow margin and belongs to the
    // background, not to the manager.
    const juce::Point<int> margin{view.getX() + 5, view.getCentreY()};
    const juce::Point<int> dimmed{20, 20};

    enum class Overlay
    {
        none,
        saveAs,
        dialogue
    };

    // Each of the two points is tried with each of the three overlays, 6 runs in all, and the
    // manager is reopened at the start of each run.
    for (const auto where : {margin, dimmed})
    {
        for (const auto overlay : {Overlay::none, Overlay::saveAs, Overlay::dialogue})
        {
            rig.open();

            if (overlay == Overlay::saveAs)
                rig.click(rig.view().getPanel().getSaveAsButton());
            if (overlay == Overlay::dialogue)
                rig.click(rig.presetRow(0).getTrashButton());

            ASSERT_EQ(rig.view().getSaveAsPanel().holdsState(), overlay == Overlay::saveAs);
            ASSERT_EQ(rig.view().getDialogue().getParentComponent() != nullptr, overlay == Overlay::dialogue);
            // Checks before the click that the point reaches the background, so a pass below
            // cannot come from some other component.
            ASSERT_EQ(rig.router.componentAt(where), &rig.view().getBackground());

            rig.router.click(where);

            EXPECT_FALSE(rig.view().isOpen());
            EXPECT_EQ(rig.view().getBackground().getParentComponent(), nullptr);
            EXPECT_FALSE(rig.view().getSaveAsPanel().holdsState());
            EXPECT_EQ(rig.view().getSaveAsPanel().getParentComponent(), nullptr);
            EXPECT_EQ(rig.view().getDialogue().getParentComponent(), nullptr);
        }
    }

    // The first pixel inside the margin belongs to the manager.
    rig.open();
    // At exactly shadowMargin pixels in, the point already hits the view itself.
    EXPECT_EQ(rig.router.componentAt({view.getX() + PresetManagerView::shadowMargin, view.getCentreY()}),
              &rig.view());
    // Closing the manager leaves the current preset valid.
    EXPECT_TRUE(rig.store->getCurrentPreset().valid);
}

TEST_F(PresetManagerViewTest, BackgroundCoversTheWholeOwnerWhereverTheOwnerSits)
{
    rig.layOutLibrary();
    juce::Component window;
    window.setBounds(0, 0, 1200, 500);
    // The owner is offset inside a larger window, so a background sized from the window or from
    // the narrowed view would fail the comparison.
    rig.owner.setTopLeftPosition(90, 70);
    window.addAndMakeVisible(rig.owner);
    rig.build();
    rig.open();
    rig.view().setBounds(PresetManagerRig::viewBounds.withWidth(380));

    EXPECT_EQ(rig.view().getBackground().getBounds(), rig.owner.getLocalBounds());
}

TEST_F(PresetManagerViewTest, DeleteAsksFirstAndRelistsTheCategory)
{
    rig.layOutLibrary();
    rig.build(PresetManagerRig::mine, 0);
    rig.open();
    auto& dialogue = rig.view().getDialogue();
    // The dialogue counts as shown exactly while it has a parent component.
    const auto shown = [&dialogue] { return dialogue.getParentComponent() != nullptr; };

    // Cancel changes nothing.
    rig.click(rig.presetRow(1).getTrashButton());
    ASSERT_TRUE(shown());
    EXPECT_EQ(dialogue.getTitle().getText(), "Delete preset?");
    EXPECT_EQ(dialogue.getMessage().getText(), "Keys");
    // Mine's first preset, Choir, is current, and clicking the trash on row 1 must not change that
    // selection.
    EXPECT_TRUE(rig.presetRow(0).isSelected()); // the trash button does not select its row
    rig.click(dialogue.getCancelButton());
    EXPECT_FALSE(shown());
    EXPECT_TRUE(rig.file("User Presets/01_Mine/02_Keys.tovipreset").exists());
    EXPECT_EQ(rig.presetRowTexts(), juce::StringArray({"Choir", "Keys"}));

    // Delete removes the file and relists the category.
    rig.click(rig.presetRow(1).getTrashButton());
    rig.click(dialogue.getConfirmButton());
    EXPECT_FALSE(shown());
    EXPECT_FALSE(rig.file("User Presets/01_Mine/02_Keys.tovipreset").exists());
    // After Keys is deleted, Mine lists only Choir, still selected and still current.
    ASSERT_EQ(rig.view().getPresetList().getNumItems(), 1);
    EXPECT_TRUE(rig.presetRow(0).isSelected());
    EXPECT_TRUE(rig.store->getCurrentPreset().valid);

    // Deleting the current preset leaves its name on the bar, dimmed, with no previous step and no Save.
    rig.click(rig.presetRow(0).getTrashButton());
    rig.click(dialogue.getConfirmButton());
    EXPECT_EQ(rig.view().getPresetList().getNumItems(), 0);
    // The bar keeps the deleted preset's name but marks it not valid, which disables the previous
    // arrow and Save.
    EXPECT_FALSE(rig.bar().getShownRecord().valid);
    EXPECT_EQ(rig.bar().getShownRecord().name, "Choir");
    EXPECT_FALSE(rig.bar().getPreviousArrow().isButtonEnabled());
    EXPECT_FALSE(rig.view().getPanel().getSaveButton().isButtonEnabled());
    EXPECT_TRUE(rig.view().isOpen());
}
