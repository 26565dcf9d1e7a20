// The settings popup in a plain parent, against a real processor: controller sources shown in the
// lists, MIDI learn through the synthesiser fed by processBlock, the legato switch with notes
// sounding, and the panel's layout.

#include "dsp/voice/LegatoVoice.h"
#include "editor/SettingsPopup.h"
#include "tests/editor/EditorPartsTestSupport.h"

namespace
{
namespace Mouse = MouseSimulation;

// Where the editor opens the source lists' panels.
struct SourceListPlaces : THList::Delegate
{
    // Records each reported (list id, row) in order, so a test can check exactly which choices the
    // lists' panels made.
    std::vector<std::pair<int, int>> choices;
    void listSelectionChanged(int listId, int index) override { choices.emplace_back(listId, index); }
    juce::Rectangle<float> getPopupBounds(int listId) override
    {
        // List 5's panel opens at y 10 and any other list's panel opens at y 40. The x position
        // and the size are the same for every list.
        return {525.0f, listId == 5 ? 10.0f : 40.0f, 130.0f, 260.0f};
    }
};

// The popup's fixed place in the parent. Its children are checked below in the popup's own
// coordinates.
const juce::Rectangle<int> panelBounds{260, 23, 490, 282};

class SettingsPopupTest : public EditorPartsTest
{
protected:
    SettingsPopupTest()
    {
        popup.initialise(&callback, &parent, &places, engine());
        parent.addAndMakeVisible(popup.getSettingsButton());
        // The centre of this button is (152 + 32, 15 + 12) = (184, 27), the point that open()
        // clicks.
        popup.getSettingsButton().setBounds(152, 15, 64, 24);
        popup.setBounds(panelBounds);
    }

    void open()
    {
        router.click({184, 27});
        // ASSERT inside a void helper only ends open() itself. The calling test keeps running
        // after a failure here.
        ASSERT_TRUE(popup.isOpen());
    }

    // A click on a child of the open panel, routed from the parent like a real click.
    void clickOn(juce::Component& child)
    {
        // The child's centre is converted to the parent's coordinates, so the click travels the
        // real component hierarchy, hits whatever is on top there, and reaches the child.
        router.click(parent.getLocalPoint(&child, child.getLocalBounds().getCentre()));
    }

    static juce::MidiMessage controller(int number, int value = 64)
    {
        // The message is sent on MIDI channel 1, with a default value of 64.
        return juce::MidiMessage::controllerEvent(1, number, value);
    }

    // What the editor's timer does for MIDI learn on each tick.
    void tick() { popup.followLearnedControllers(); }

    SourceListPlaces places;
    SettingsPopup popup;
    Mouse::Router router{parent};
};

TEST(SettingsPopupSources, ControllerNumberToRow)
{
    // Ten codes map to rows 0 to 9, with the negative codes -1 and -2 taking rows 8 and 9. Any
    // code without a row gives -1, including 0, 7, 127 and -3.
    const std::pair<int, int> cases[] = {{1, 0},  {2, 1},   {4, 2},    {11, 3}, {16, 4}, {17, 5},
                                         {18, 6}, {19, 7},  {-1, 8},   {-2, 9}, {0, -1}, {3, -1},
                                         {7, -1}, {20, -1}, {127, -1}, {-3, -1}};
    for (const auto& [code, row] : cases)
        EXPECT_EQ(SettingsPopup::controllerNumberToRow(code), row) << "source " << code;
    // Row 2 is the row that code 4 maps to, and row 9 the row for code -2, which ties these texts
    // to the mapping above.
    EXPECT_STREQ(SettingsPopup::getSourceTexts()[2], "Foot Ctrl");
    EXPECT_STREQ(SettingsPopup::getSourceTexts()[9], "Key track");
}

TEST_F(SettingsPopupTest, LearningANumberWithoutARowShowsItAndMarksNoRow)
{
    open();
    clickOn(popup.getLearnSwitch(0));
    ASSERT_TRUE(popup.getLearnSwitch(0).isOn());

    // renderBlock passes the message through processBlock. Only controller 0 was armed, so only
    // controller 0 learns number 7.
    renderBlock({controller(7)});
    EXPECT_TRUE(engine().isControllerLearned(0));
    EXPECT_FALSE(engine().isControllerLearned(1));
    EXPECT_EQ(engine().getControllerSource(0), 7);

    // The state is checked over several ticks to show that it settles: the text, the empty
    // selection and the switch turned off all stay put.
    for (int ticks = 0; ticks < 3; ++ticks)
    {
        tick();
        auto& list = popup.getSourceList(0);
        // Controller 7 has no row, so the face shows the number itself and no row is selected.
        EXPECT_EQ(list.getFace().getText(), "CC #7");
        EXPECT_EQ(list.getSelectedIndex(), -1);
        EXPECT_FALSE(popup.getLearnSwitch(0).isOn());
    }

    // With no row current, the list's panel reports any row chosen, even row 0.
    clickOn(popup.getSourceList(0).getFace());
    ASSERT_TRUE(popup.getSourceList(0).isOpen());
    // The point x = 525 + 60 lies inside list 5's panel. The point y = 10 + 17 + 5 falls near the
    // top of its first row.
    router.click({525 + 60, 10 + 17 + 5});
    // List 5 is controller 0's list. Row 0 is reported because no row was current, even though row
    // 0 was not the learned number.
    EXPECT_EQ(places.choices, (std::vector<std::pair<int, int>>{{5, 0}}));

    // The next use of the switch clears the learned flag.
    popup.getSourceList(0).closePopup();
    // Clicking the switch again clears the learned flag set by the earlier message.
    clickOn(popup.getLearnSwitch(0));
    EXPECT_FALSE(engine().isControllerLearned(0));
}

TEST_F(SettingsPopupTest, LearningANumberWithARowSelectsIt)
{
    open();
    clickOn(popup.getLearnSwitch(1));
    renderBlock({controller(4)});
    tick();
    EXPECT_EQ(engine().getControllerSource(1), 4);
    // Code 4 maps to row 2, so learning it selects that row and shows its text.
    EXPECT_EQ(popup.getSourceList(1).getSelectedIndex(), 2);
    EXPECT_EQ(popup.getSourceList(1).getFace().getText(), "Foot Ctrl");
    EXPECT_FALSE(popup.getLearnSwitch(1).isOn());
}

TEST_F(SettingsPopupTest, OneMessageTeachesBothArmedControllers)
{
    open();
    clickOn(popup.getLearnSwitch(0));
    clickOn(popup.getLearnSwitch(1));
    // Number 11 arrives first and teaches both armed controllers, which then disarm. The following
    // number 2 is not learned by either.
    renderBlock({controller(11), controller(2)});
    tick();
    for (int k = 0; k < 2; ++k)
    {
        EXPECT_EQ(engine().getControllerSource(k), 11) << k;
        EXPECT_EQ(popup.getSourceList(k).getFace().getText(), "Expression") << k;
        EXPECT_FALSE(popup.getLearnSwitch(k).isOn()) << k;
    }
}

TEST_F(SettingsPopupTest, ArmingAndDisarmingBeforeAMessageLearnsNothing)
{
    // Recorded before any clicks, so the check below can show that both sources are unchanged.
    const int before[] = {engine().getControllerSource(0), engine().getControllerSource(1)};
    open();
    clickOn(popup.getLearnSwitch(0));
    // The second click disarms the switch before any message arrives.
    clickOn(popup.getLearnSwitch(0));
    EXPECT_FALSE(popup.getLearnSwitch(0).isOn());

    renderBlock({controller(7)});
    tick();
    for (int k = 0; k < 2; ++k)
    {
        EXPECT_FALSE(engine().isControllerLearned(k));
        EXPECT_EQ(engine().getControllerSource(k), before[k]);
    }
    // The list still shows the row for the source it had before, or -1 if that source has no row.
    EXPECT_EQ(popup.getSourceList(0).getSelectedIndex(), SettingsPopup::controllerNumberToRow(before[0]));
}

TEST_F(SettingsPopupTest, SwitchingLegatoWhileNotesSoundEmptiesTheStackAndReleasesThem)
{
    // Counts the voices that sound and have not been released. The dynamic_cast skips any voice
    // that is not a LegatoVoice.
    const auto soundingUnreleased = [this]
    {
        int count = 0;
        for (int i = 0; i < synth().getNumVoices(); ++i)
        {
            const auto* voice = dynamic_cast<const LegatoVoice*>(synth().getVoice(i));
            count += voice != nullptr && voice->isVoiceActive() && !voice->isReleased() ? 1 : 0;
        }
        return count;
    };

    for (const bool startInLegato : {true, false})
    {
        SCOPED_TRACE(startInLegato ? "legato to poly" : "poly to legato");
        engine().setLegatoEnabled(startInLegato);
        // Refreshing makes the switch follow the engine, so the click below toggles from the known
        // starting state.
        popup.refresh();
        ASSERT_EQ(popup.getLegatoSwitch().isOn(), startInLegato);

        renderBlock({juce::MidiMessage::noteOn(1, 60, 0.8f), juce::MidiMessage::noteOn(1, 64, 0.8f)});
        ASSERT_GT(soundingUnreleased(), 0);
        // Held notes go on the stack only in legato mode: both notes in legato, none in poly.
        EXPECT_EQ(synth().getHeldNoteStackSize(), startInLegato ? 2 : 0);

        // open() asserts that the panel opens, so it is called only while the panel is closed.
        if (!popup.isOpen())
            open();
        clickOn(popup.getLegatoSwitch());
        EXPECT_EQ(engine().isLegatoEnabled(), !startInLegato);
        // Either switch direction must empty the stack and the held-note count, and release every
        // voice that was sounding.
        EXPECT_EQ(synth().getHeldNoteStackSize(), 0);
        EXPECT_EQ(synth().getHeldNoteCount(), 0);
        EXPECT_EQ(soundingUnreleased(), 0);

        // All Notes Off is sent so the next pass starts from silent voices.
        renderBlock({juce::MidiMessage::allNotesOff(1)});
    }
}

TEST_F(SettingsPopupTest, RefreshShowsTheEnginesSourcesAndLegato)
{
    // Source -1 is row 8, "Ch Aftertouch". Source 99 has no row, so its face shows "CC #99" with
    // index -1.
    engine().setControllerSource(0, -1);
    engine().setControllerSource(1, 99);
    engine().setLegatoEnabled(false);
    popup.refresh();
    EXPECT_EQ(popup.getSourceList(0).getFace().getText(), "Ch Aftertouch");
    EXPECT_EQ(popup.getSourceList(0).getSelectedIndex(), 8);
    EXPECT_EQ(popup.getSourceList(1).getFace().getText(), "CC #99");
    EXPECT_EQ(popup.getSourceList(1).getSelectedIndex(), -1);
    EXPECT_FALSE(popup.getLegatoSwitch().isOn());

    // The learn switches start off whatever the engine is armed for.
    engine().setLearnSwitch(0, true);
    // A fresh popup initialised after the engine is armed still starts with its learn switch off.
    SettingsPopup fresh;
    fresh.initialise(&callback, &parent, &places, engine());
    EXPECT_FALSE(fresh.getLearnSwitch(0).isOn());
}

TEST_F(SettingsPopupTest, LayoutKeepsEveryControlOnThePanelWithoutOverlaps)
{
    open();
    EXPECT_EQ(popup.getPlate().getBounds(), parent.getLocalBounds());
    // As with the modulation popups, the plate covers the whole parent and is drawn behind the
    // panel.
    EXPECT_GT(parent.getIndexOfChildComponent(&popup), parent.getIndexOfChildComponent(&popup.getPlate()));

    struct Placed
    {
        const char* what;
        juce::Component* child;
        juce::Rectangle<int> bounds;
    };
    // The expected bounds are in the popup's coordinates. The parameter numbers in the names match
    // the parameters array below, in fader order.
    const Placed placed[] = {
        {"learn 1", &popup.getLearnSwitch(0), {277, 22, 64, 32}},
        {"learn 2", &popup.getLearnSwitch(1), {277, 78, 64, 32}},
        {"controller 1 attack (41)", &popup.getFader(0), {360, 17, 107, 42}},
        {"controller 2 attack (37)", &popup.getFader(1), {360, 73, 107, 42}},
        {"pitch-bend range (30)", &popup.getFader(2), {176, 153, 107, 42}},
        {"pitch-bend attack (29)", &popup.getFader(3), {320, 153, 107, 42}},
        {"glide (59)", &popup.getFader(4), {176, 209, 107, 42}},
        {"tween (60)", &popup.getFader(5), {320, 209, 107, 42}},
        {"list 5", &popup.getSourceList(0).getFace(), {150, 27, 110, 21}},
        {"list 6", &popup.getSourceList(1).getFace(), {150, 83, 110, 21}},
        {"legato", &popup.getLegatoSwitch(), {104, 222, 24, 16}},
    };
    // Every listed control must fit inside this rectangle, 10 pixels in from the popup's top-left.
    const juce::Rectangle<int> panelImage{10, 10, 471, 262};
    for (const auto& p : placed)
    {
        EXPECT_EQ(p.child->getBounds(), p.bounds) << p.what;
        EXPECT_EQ(p.child->getParentComponent(), &popup) << p.what;
        EXPECT_TRUE(panelImage.contains(p.bounds)) << p.what;
        for (const auto& other : placed)
        {
            // Each pair is compared once from each side, and a control is never compared with
            // itself. Touching edges do not count as an overlap.
            const bool overlaps = &other != &p && p.bounds.intersects(other.bounds);
            EXPECT_FALSE(overlaps) << p.what << " and " << other.what;
        }
    }
    const int parameters[] = {41, 37, 30, 29, 59, 60};
    for (int i = 0; i < SettingsPopup::numFaders; ++i)
        EXPECT_EQ(popup.getFader(i).getParameterIndex(), parameters[i]);

    // The lists' own panels open in the parent, not in the popup.
    EXPECT_EQ(popup.getSourceList(0).getListId(), 5);
    EXPECT_EQ(popup.getSourceList(1).getListId(), 6);
    // The list component's parent is its own plate, not the popup.
    EXPECT_EQ(popup.getSourceList(0).getParentComponent(), &popup.getSourceList(0).getPlate());
}
} // namespace
