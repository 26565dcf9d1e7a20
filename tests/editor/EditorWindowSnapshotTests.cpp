#include "tests/editor/EditorWindowTestSupport.h"

// Snapshots of the whole window for a person to look at: every page, every list and popup open, the
// preset manager, MIDI learn armed and the value read-out.
namespace
{
const char* const area = "editor";
}

TEST_F(EditorWindowTest, SnapshotsOfEveryPage)
{
    auto& e = open();
    const char* const names[] = {"page_gain", "page_pitch", "page_dynamics", "page_vowel"};
    for (int page = 0; page < FennorAudioProcessorEditor::numPages; ++page)
    {
        e.getTabs().tabSelected(page);
        tick();
        EXPECT_TRUE(Snapshots::write(e, area, names[page]));
    }
}

TEST_F(EditorWindowTest, SnapshotsOfOpenListsAndPopups)
{
    auto& e = open();
    auto openList = [&](THList& list, const char* name)
    {
        list.revealButtonClicked();
        ASSERT_TRUE(list.isOpen()) << name;
        EXPECT_TRUE(Snapshots::write(e, area, name));
        list.closePopup();
        list.backgroundClicked();
    };
    const char* const listNames[] = {"list_wavelets", "list_spatial", "list_reverb_tone", "list_room"};
    for (int i = 0; i < FennorAudioProcessorEditor::numMainLists; ++i)
        openList(e.getMainList(i), listNames[i]);
    openList(e.getLfoShapeList(0), "list_lfo_shape");

    const char* const popupNames[] = {"popup_vowel", "popup_dynamics", "popup_master"};
    for (int type = 0; type < FennorAudioProcessorEditor::numPopups; ++type)
    {
        auto& popup = e.getModulationPopup(type);
        popup.buttonClicked(&popup.getButton(), 0, 0);
        EXPECT_TRUE(Snapshots::write(e, area, popupNames[type]));
        popup.backgroundClicked();
    }

    auto& settings = e.getSettingsPopup();
    settings.buttonClicked(&settings.getSettingsButton(), 0, 0);
    EXPECT_TRUE(Snapshots::write(e, area, "popup_settings"));
    settings.switchChanged(&settings.getLearnSwitch(0), true);
    settings.getLearnSwitch(0).setOn(true);
    EXPECT_TRUE(Snapshots::write(e, area, "popup_settings_learn_armed"));
    openList(settings.getSourceList(0), "list_controller_source");
    settings.backgroundClicked();

    e.getPresetManager().getView().revealButtonClicked();
    EXPECT_TRUE(Snapshots::write(e, area, "preset_manager"));
}

TEST_F(EditorWindowTest, SnapshotOfTheReadOut)
{
    auto& e = open();
    e.dragStarted(&e.getMainControl(8), 51, {});
    tick(14);
    EXPECT_TRUE(Snapshots::write(e, area, "readout_knob"));
    e.dragEnded(&e.getMainControl(8), 51);
    e.dragStarted(&e.getEnvelopeView().getView(0), 13, {});
    tick(14);
    EXPECT_TRUE(Snapshots::write(e, area, "readout_envelope"));
}
