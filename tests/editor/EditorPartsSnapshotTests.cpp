// Snapshots of the editor's parts at 1x and 2x under <build>/snapshots/editor-parts/, for a person
// to look at: every envelope page with handles held and not, the three modulation popups, the
// settings popup in its states, and the settings panel image alone. Each also checks that
// something was drawn where it belongs.

#include "editor/EnvelopeView.h"
#include "editor/ModulationPopup.h"
#include "editor/SettingsPopup.h"
#include "tests/editor/EditorPartsTestSupport.h"
#include "widgets/ImageResources.h"

namespace
{
namespace Mouse = MouseSimulation;
const juce::String area = "editor-parts";
const juce::Colour editorGround{0xff141518};

// The design-size editor background behind the envelope area, so the faint copies show as they will.
class EnvelopeStage : public juce::Component
{
public:
    void paint(juce::Graphics& g) override
    {
        g.fillAll(juce::Colour(0xff0e0f11));
        g.setColour(juce::Colours::white.withAlpha(0.045f));
        for (int i = 1; i < 8; ++i)
            g.fillRect((float)getWidth() * (float)i / 8.0f, 0.0f, 0.5f, (float)getHeight());
    }
};

bool hasInk(const juce::Image& image, juce::Rectangle<int> region, juce::Colour ground)
{
    for (int y = region.getY(); y < region.getBottom(); ++y)
        for (int x = region.getX(); x < region.getRight(); ++x)
            if (image.getPixelAt(x, y) != ground)
                return true;
    return false;
}

class EditorPartsSnapshotTest : public EditorPartsTest
{
};

TEST_F(EditorPartsSnapshotTest, EnvelopePagesWithHandlesHeldAndNot)
{
    const char* names[] = {"gain", "pitch", "dynamics", "vowel"};
    const juce::Colour colours[] = {juce::Colour(0xffd0021b), juce::Colour(0xff4a90e2),
                                    juce::Colour(0xff79b03d), juce::Colour(0xffd69821)};
    // Distinct shapes so the faint copies do not hide behind the selected envelope.
    const float attacks[] = {0.25f, 0.5f, 0.75f, 0.35f};
    const int attackIndices[] = {13, 19, 27, 23};
    const int curveIndices[] = {11, 17, 25, 21, 12, 18, 26, 22};
    for (int i = 0; i < 4; ++i)
        setParameter(attackIndices[i], attacks[i]);
    for (int i = 0; i < 8; ++i)
        setParameter(curveIndices[i], 0.25f + 0.06f * (float)i);
    setParameter(14, 0.3f);
    setParameter(15, 0.6f);
    setParameter(16, 0.4f);
    setParameter(20, 0.85f);
    setParameter(28, 0.2f);
    setParameter(24, 0.5f);

    EnvelopeStage stage;
    stage.setBounds(0, 0, 464, 130);
    EnvelopeView view;
    view.initialise(&callback, engine());
    view.setBounds(stage.getLocalBounds());
    stage.addAndMakeVisible(view);

    for (int page = 0; page < 4; ++page)
    {
        view.showPage(page);
        auto& adsr = view.getView(page);
        EXPECT_TRUE(Snapshots::write(stage, area, juce::String("envelope-") + names[page]));
        const auto image = Snapshots::render(stage);
        // The selected envelope's colour shows along its flat part.
        const auto colour = colours[page];
        bool found = false;
        for (int y = 0; y < 130 && !found; ++y)
            for (int x = 180; x < 220 && !found; ++x)
                found = image.getPixelAt(x, y).getRed() == colour.getRed() &&
                        image.getPixelAt(x, y).getGreen() == colour.getGreen();
        EXPECT_TRUE(found) << names[page];

        // Held: press near the peak, where both the attack time and curve are taken.
        const auto geometry = envelope::computeGeometry(adsr.getEnvelopeArea(), adsr.getPage(),
                                                        {attacks[page], 0.3f, 0.6f, 0.4f, 0.5f, 0.5f});
        Mouse::press(adsr, {geometry.xA + 1.0f, 40.0f});
        EXPECT_NE(adsr.getActiveHandles().time, envelope::TimeHandle::none);
        EXPECT_TRUE(Snapshots::write(stage, area, juce::String("envelope-") + names[page] + "-held"));
        Mouse::release(adsr, {geometry.xA + 1.0f, 40.0f});
    }

    // Gain page with the release held too: sustain and release highlighted in turn.
    view.showPage(0);
    auto& gain = view.getView(0);
    const auto g = envelope::computeGeometry(gain.getEnvelopeArea(), envelope::Page::gain,
                                             {0.25f, 0.3f, 0.6f, 0.4f, 0.5f, 0.5f});
    Mouse::press(gain, {g.xR + 2.0f, 40.0f});
    EXPECT_EQ(gain.getActiveHandles().level, envelope::LevelHandle::releaseCurve);
    EXPECT_TRUE(Snapshots::write(stage, area, "envelope-gain-release-held"));
    Mouse::release(gain, {g.xR + 2.0f, 40.0f});
}

struct Places : ModulationPopup::Delegate, THList::Delegate
{
    // Modulation popups open at the snapshot's origin; the source lists where the editor opens them.
    juce::Rectangle<float> getPopupBounds(int id) override
    {
        if (id == 5 || id == 6)
            return {525.0f, id == 5 ? 10.0f : 40.0f, 130.0f, 260.0f};
        return {10, 10, 235, 200};
    }
    void listSelectionChanged(int, int) override {}
};

TEST_F(EditorPartsSnapshotTest, ModulationPopups)
{
    struct Setup
    {
        const char* name;
        const char* title;
        int titleWidth;
        int velocity, ctrl1, ctrl2;
    };
    const Setup setups[] = {{"vowel", "label_mod_vowel", 103, 31, 38, 34},
                            {"dynamics", "label_mod_dynamics", 134, 32, 39, 35},
                            {"master", "label_mod_master", 86, 33, 40, 36}};
    Places places;
    for (int type = 0; type < 3; ++type)
    {
        const auto& s = setups[type];
        setParameter(s.velocity, 0.675f);
        setParameter(s.ctrl1, 0.0f); // the widest amount text
        setParameter(s.ctrl2, 0.5f);

        ModulationPopup popup;
        popup.initialise(&callback, &parent, &places, s.title, s.titleWidth, type, s.velocity, s.ctrl1,
                         s.ctrl2);
        popup.buttonClicked(&popup.getButton(), 0, 0);
        popup.refreshLabels();
        EXPECT_EQ(popup.getValueLabel(0).getText(), "35.0%");
        EXPECT_EQ(popup.getValueLabel(1).getText(), "-100.0%");
        EXPECT_TRUE(Snapshots::write(popup, area, juce::String("modulation-") + s.name));

        const auto image = Snapshots::render(popup);
        EXPECT_TRUE(hasInk(image, {60, 24, 115, 14}, juce::Colour(0xffeeeeee))) << "title of " << s.name;
        popup.backgroundClicked();
    }
}

TEST_F(EditorPartsSnapshotTest, SettingsPopupStates)
{
    Places places;
    SettingsPopup popup;
    const int faders[] = {41, 37, 30, 29, 59, 60};
    const float values[] = {0.2f, 0.5f, 0.3f, 0.6f, 0.1f, 0.9f};
    for (int i = 0; i < 6; ++i)
        setParameter(faders[i], values[i]);
    engine().setControllerSource(0, 1);
    engine().setControllerSource(1, 11);
    engine().setLegatoEnabled(false);

    popup.initialise(&callback, &parent, &places, engine());
    popup.setBounds(10, 23, SettingsPopup::panelWidth, SettingsPopup::panelHeight);
    popup.buttonClicked(&popup.getSettingsButton(), 0, 0);
    ASSERT_TRUE(popup.isOpen());

    EXPECT_TRUE(Snapshots::write(popup, area, "settings-closed-lists", editorGround));

    popup.getLearnSwitch(0).setOn(true);
    popup.getLegatoSwitch().setOn(true);
    EXPECT_TRUE(Snapshots::write(popup, area, "settings-learn-armed-legato-on", editorGround));
    popup.getLearnSwitch(0).setOn(false);

    engine().setControllerSource(0, 7);
    popup.showController1Source();
    EXPECT_TRUE(Snapshots::write(popup, area, "settings-cc-number", editorGround));

    // List 5 open: its panel opens in the parent, over the popup, with the current source marked.
    engine().setControllerSource(0, 11);
    popup.showController1Source();
    popup.setBounds(260, 23, SettingsPopup::panelWidth, SettingsPopup::panelHeight);
    popup.getSourceList(0).revealButtonClicked();
    ASSERT_TRUE(popup.getSourceList(0).isOpen());
    juce::Component window;
    window.setSize(520, 320);
    parent.setTopLeftPosition(-250, 0);
    window.addAndMakeVisible(parent);
    EXPECT_TRUE(Snapshots::write(window, area, "settings-list5-open", editorGround));
    popup.getSourceList(0).closePopup();
    window.removeChildComponent(&parent);
}

// The panel art alone, as the popup draws it: 471 x 262 from the double-resolution image.
TEST_F(EditorPartsSnapshotTest, SettingsPanelImage)
{
    struct PanelImage : juce::Component
    {
        juce::Image image = loadImageResource("main_modal_setup");
        void paint(juce::Graphics& g) override
        {
            g.drawImage(image, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
        }
    } panel;
    ASSERT_TRUE(panel.image.isValid());
    EXPECT_EQ(panel.image.getWidth(), 942);
    EXPECT_EQ(panel.image.getHeight(), 524);
    panel.setSize(471, 262);
    EXPECT_TRUE(Snapshots::write(panel, area, "settings-panel-image"));
}
} // namespace
