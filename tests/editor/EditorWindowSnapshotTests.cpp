#include "tests/editor/EditorWindowTestSupport.h"

#include <algorithm>
#include <utility>

// Snapshots of the whole window for a person to look at: every page, every list and popup open, the
// preset manager, MIDI learn armed and the value read-out. With the settings open, the list faces'
// text is probed against the faces on both grounds.
namespace
{
const char* const area = "editor";

// The least and the greatest brightness of the pixels in an area of an image.
std::pair<float, float> brightnessRange(const juce::Image& image, juce::Rectangle<int> region)
{
    float least = 1.0f, greatest = 0.0f;
    for (int y = region.getY(); y < region.getBottom(); ++y)
        for (int x = region.getX(); x < region.getRight(); ++x)
        {
            const auto brightness = image.getPixelAt(x, y).getBrightness();
            least = std::min(least, brightness);
            greatest = std::max(greatest, brightness);
        }
    return {least, greatest};
}
} // namespace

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
    // Each list face's text stands out from the face it sits on: dark on the window's light faces, light
    // on the settings panel's dark ones. The arrow at the right end is left out.
    struct Face
    {
        const char* what;
        THList& list;
        bool darkText;
    };
    const Face faces[] = {{"singers", e.getMainList(0), true},
                          {"room type", e.getMainList(3), true},
                          {"controller 1", settings.getSourceList(0), false},
                          {"controller 2", settings.getSourceList(1), false}};
    const auto withSettings = Snapshots::render(e);
    for (const auto& face : faces)
    {
        const auto text = boundsInEditor(face.list.getFace()).reduced(4, 2).withTrimmedRight(20);
        const auto [darkest, brightest] = brightnessRange(withSettings, text);
        if (face.darkText)
            EXPECT_LT(darkest, 0.3f) << face.what << ": no dark text";
        else
            EXPECT_GT(brightest, 0.7f) << face.what << ": no light text";
    }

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
