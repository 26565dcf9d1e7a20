/*
 * Renders the preset bar, the open manager, a scrolled manager, the Save As panel and the delete
 * and replace dialogues through the rig, and writes each as a snapshot image under the "presets"
 * area over the editor's ground colour. Some tests also probe pixels: the bar's brightest pixel
 * between its arrows gives the name's colour, a point at each row's left edge gives its fill, and
 * a dialogue's confirm button is compared with its art drawn alone at 1x and 2x. Colours are
 * compared by display string without alpha.
 */
#include "tests/presets/PresetManagerTestSupport.h"

#include <cstdlib>

using namespace preset_test;

namespace
{
// The snapshot area and the colours that probes compare against.
const juce::String area = "presets";
const juce::Colour editorGround{0xff1e2024};
const juce::Colour listGround{0xff2b2b2b};
const juce::Colour markedRow{0xff555555};
// The preset bar's names: a library preset's, and that of a state no preset matches.
const juce::Colour libraryName{0xffffffff};
const juce::Colour unmatchedName{0xffd3d3d3};

// The dialogue's box, around its buttons.
const juce::Colour dialogueBox{0xff333333};

// A dialogue's confirm button as drawn in the owner shows the art whole, at half its pixel size and
// centred on the button, with nothing but the box around it: compared at 1x and 2x with the art drawn
// alone over the box.
void expectConfirmFace(PresetManagerRig& rig, PMModalDialogue& dialogue, const juce::Image& art)
{
    // The face is half the art's pixel size centred on the button, e.g. 64×40 art gives a 32×20
    // face, and the probe reaches 4 pixels further into the box.
    const auto face = juce::Rectangle<float>((float)art.getWidth() / 2.0f, (float)art.getHeight() / 2.0f)
                          .withCentre(rig.centreOf(dialogue.getConfirmButton()).toFloat());
    const auto probed = face.expanded(4.0f);

    for (const float scale : {1.0f, 2.0f})
    {
        SCOPED_TRACE(scale);
        const auto shown = Snapshots::render(rig.owner, scale, editorGround);
        // The expected image starts clear, then gets the box colour over the probe and the art
        // stretched into the face, under the same scale as the render.
        juce::Image expected(juce::Image::ARGB, shown.getWidth(), shown.getHeight(), true);
        {
            juce::Graphics g(expected);
            g.addTransform(juce::AffineTransform::scale(scale));
            g.setColour(dialogueBox);
            g.fillRect(probed);
            g.drawImage(art, face, juce::RectanglePlacement::stretchToFit);
        }

        // Only the probe is compared, scaled to the render; each channel may differ by up to 2,
        // and alpha is not compared.
        const auto area = (probed * scale).getSmallestIntegerContainer();
        int differing = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto a = shown.getPixelAt(x, y), b = expected.getPixelAt(x, y);
                if (std::abs(a.getRed() - b.getRed()) > 2 || std::abs(a.getGreen() - b.getGreen()) > 2 ||
                    std::abs(a.getBlue() - b.getBlue()) > 2)
                    ++differing;
            }
        EXPECT_EQ(differing, 0) << "of " << area.getWidth() * area.getHeight() << " pixels";
    }
}

class PresetSnapshotTest : public ::testing::Test
{
protected:
    // The defaults make Mine's first preset current.
    void build(int category = PresetManagerRig::mine, int preset = 0)
    {
        rig.layOutLibrary();
        rig.build(category, preset);
    }

    void snapshotOwner(const juce::String& name)
    {
        EXPECT_TRUE(Snapshots::write(rig.owner, area, name, editorGround)) << name;
    }

    PresetManagerRig rig;
};
} // namespace

TEST_F(PresetSnapshotTest, Bar)
{
    build();
    auto& bar = rig.bar();
    // The brightest pixel between the arrows is the name's colour.
    const auto nameColour = [&bar]
    {
        const auto image = Snapshots::render(bar, 1.0f, editorGround);
        auto brightest = editorGround;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = bar.getHeight(); x < image.getWidth() - bar.getHeight(); ++x)
                if (const auto pixel = image.getPixelAt(x, y);
                    pixel.getBrightness() > brightest.getBrightness())
                    brightest = pixel;
        return brightest.toDisplayString(false);
    };
    EXPECT_TRUE(Snapshots::write(bar, area, "bar_valid", editorGround));
    EXPECT_EQ(nameColour(), libraryName.toDisplayString(false));

    // A name that no preset matches, shown after refreshAfterImport, must draw in the unmatched
    // colour.
    rig.store->setCurrentPresetName("Imported Choir.tovipreset");
    rig.view().refreshAfterImport();
    EXPECT_TRUE(Snapshots::write(bar, area, "bar_not_valid", editorGround));
    EXPECT_EQ(nameColour(), unmatchedName.toDisplayString(false));

    // A record made by hand, marked valid, whose name is longer than the bar can fit.
    PresetRecord longName;
    longName.valid = true;
    longName.name = "A Very Long Preset Name That Cannot Fit The Bar";
    rig.view().showPreset(longName);
    EXPECT_TRUE(Snapshots::write(bar, area, "bar_long_name", editorGround));
}

TEST_F(PresetSnapshotTest, OpenManager)
{
    build();
    rig.open();
    snapshotOwner("manager_full");

    // The current category and preset, and no other row, are filled; probed left of the rows' text.
    struct Row
    {
        const char* what;
        PMList::Item& row;
        bool marked;
    };
    const Row rows[] = {{"General", rig.categoryRow(PresetManagerRig::general), false},
                        {"Empty", rig.categoryRow(PresetManagerRig::empty), false},
                        {"Leads", rig.categoryRow(PresetManagerRig::leads), false},
                        {"Mine", rig.categoryRow(PresetManagerRig::mine), true},
                        {"User Presets", rig.categoryRow(PresetManagerRig::userPresets), false},
                        {"Choir", rig.presetRow(0), true},
                        {"Keys", rig.presetRow(1), false}};
    const auto image = Snapshots::render(rig.owner, 1.0f, editorGround);
    for (const auto& row : rows)
    {
        // The probe is 2 pixels in from the row's left edge, at half its height.
        const auto at = rig.pointIn(row.row, {2, row.row.getHeight() / 2});
        EXPECT_EQ(image.getPixelAt(at.x, at.y).toDisplayString(false),
                  (row.marked ? markedRow : listGround).toDisplayString(false))
            << row.what;
    }

    // The empty category leaves the preset list with no rows.
    rig.click(rig.categoryRow(PresetManagerRig::empty));
    ASSERT_EQ(rig.view().getPresetList().getNumItems(), 0);
    snapshotOwner("manager_empty");

    rig.view().showFailure(PresetManagerView::exportFailed);
    snapshotOwner("manager_failure_line");
}

TEST_F(PresetSnapshotTest, ScrolledManager)
{
    // 14 categories of 20 presets each give both lists enough rows to scroll; each preset's seed
    // is its number.
    for (int c = 0; c < 14; ++c)
        for (int p = 0; p < 20; ++p)
            rig.putPreset(
                juce::String::formatted("Factory Presets/%02d_Category %d/%02d_Preset number %d.tovipreset",
                                        c, c, p, p),
                (std::uint8_t)p);
    // Category 5, preset 12 is current, then both lists are scrolled to fixed offsets before the
    // snapshot.
    rig.build(5, 12);
    rig.open();
    rig.view().getCategoryScroller().setViewPosition(0, 60);
    rig.view().getPresetScroller().setViewPosition(0, 200);
    snapshotOwner("manager_scrolled");
}

TEST_F(PresetSnapshotTest, SaveAsPanel)
{
    // Two presets shown as Duo, and a preset file the store does not list.
    rig.putPreset("User Presets/Duo.tovipreset", 20);
    rig.putPreset("User Presets/D.uo.tovipreset", 21);
    rig.put("User Presets/Later.tovipreset", makeState(22, 400));
    // Built after the files are put, so the two Duo files are there when the store is built.
    build(PresetManagerRig::general, 1);
    rig.open();
    rig.click(rig.view().getPanel().getSaveAsButton());
    auto& field = rig.view().getSaveAsPanel().getNameField();

    // An empty field, as Save As opens with no preset current: Save waits for a name.
    field.setText({}, true);
    PresetManagerRig::pumpMessages();
    snapshotOwner("saveas_no_name");

    field.setText("Bright Layers", true);
    PresetManagerRig::pumpMessages();
    snapshotOwner("saveas_save");

    field.setText("Pads/Strings", true);
    PresetManagerRig::pumpMessages();
    snapshotOwner("saveas_refused_name");

    // Pad is a listed preset, so the panel shows Overwrite.
    field.setText("Pad", true);
    PresetManagerRig::pumpMessages();
    snapshotOwner("saveas_overwrite");

    // The longest reason lines.
    field.setText("Duo", true);
    PresetManagerRig::pumpMessages();
    snapshotOwner("saveas_name_shared");

    field.setText("Later", true);
    PresetManagerRig::pumpMessages();
    snapshotOwner("saveas_file_in_the_way");
}

TEST_F(PresetSnapshotTest, DeleteDialogue)
{
    build();
    rig.open();
    // The trash button on the second preset row opens the delete dialogue.
    rig.click(rig.presetRow(1).getTrashButton());
    snapshotOwner("dialogue");
    expectConfirmFace(rig, rig.view().getDialogue(), TOVI_PM_IMAGE(pm_btn_delete));
}

TEST_F(PresetSnapshotTest, ReplaceDialogue)
{
    build();
    rig.open();
    const auto folder = juce::File::getSpecialLocation(juce::File::tempDirectory);
    // The callback does nothing; only the dialogue's drawing is checked.
    rig.view().askToReplace(folder.getChildFile("My Choir.tovipreset"), [] {});
    snapshotOwner("replace_dialogue");
    expectConfirmFace(rig, rig.view().getReplaceDialogue(), TOVI_PM_IMAGE(pm_btn_overwrite));

    // The longest name a file system takes.
    rig.view().askToReplace(folder.getChildFile(juce::String::repeatedString("Wide ", 49) + "W.tovipreset"),
                            [] {});
    snapshotOwner("replace_dialogue_long_name");
}
