// The modulation popups in a plain parent, against a real processor's parameters: where they open,
// how they close, and the amounts they show.

#include "editor/ModulationPopup.h"
#include "tests/editor/EditorPartsTestSupport.h"

namespace
{
namespace Mouse = MouseSimulation;

// The editor's panel places, by popup type.
struct EditorPlaces : ModulationPopup::Delegate
{
    // Returns a fixed rectangle for each popup type. The fixture builds only types 0 to 2, so the
    // default rectangle is never asked for here. Types 0 and 1 differ only in y (5 against 55),
    // and type 2 sits further right at x 784.
    juce::Rectangle<float> getPopupBounds(int popupType) override
    {
        switch (popupType)
        {
            case 0:
                return {440, 5, 235, 200};
            case 1:
                return {440, 55, 235, 200};
            case 2:
                return {784, 55, 235, 200};
            default:
                return {744, 55, 235, 200};
        }
    }
};

// Holds, for one popup type, the arguments that initialise takes and the top-left of its button in
// the parent. The three ints are parameter indices that rows 0, 1 and 2 control. The tests below
// bear this out: popup 1's velocity 32 is on fader 0, and popup 2's ctrl1 40 is on fader 1.
struct PopupSetup
{
    const char* title;
    int titleWidth;
    int velocity, ctrl1, ctrl2;
    juce::Point<int> button;
};
// Indexed by popup type, so the order here must match the type numbers passed to initialise and
// the rectangles in EditorPlaces.
constexpr PopupSetup setups[] = {{"label_mod_vowel", 103, 31, 38, 34, {402, 32}},
                                 {"label_mod_dynamics", 134, 32, 39, 35, {402, 80}},
                                 {"label_mod_master", 86, 33, 40, 36, {970, 252}}};

class ModulationPopupTest : public EditorPartsTest
{
protected:
    // Every popup shares one callback, parent and delegate. Each button is added to the parent and
    // placed as a 32x32 square, so the router's clicks at its centre reach it.
    ModulationPopupTest()
    {
        for (int type = 0; type < 3; ++type)
        {
            const auto& setup = setups[type];
            auto& popup = popups[(size_t)type];
            popup.initialise(&callback, &parent, &places, setup.title, setup.titleWidth, type, setup.velocity,
                             setup.ctrl1, setup.ctrl2);
            parent.addAndMakeVisible(popup.getButton());
            popup.getButton().setBounds(setup.button.x, setup.button.y, 32, 32);
        }
    }

    // Half of the 32-pixel button is added to its top-left. For type 0 this gives (402, 32) + (16,
    // 16) = (418, 48).
    juce::Point<int> buttonCentre(int type) const { return setups[type].button + juce::Point<int>(16, 16); }

    EditorPlaces places;
    std::array<ModulationPopup, 3> popups;
    Mouse::Router router{parent};
};

TEST_F(ModulationPopupTest, OpensAtItsDelegatesBoundsAboveAPlateOverTheWholeParent)
{
    // These are the delegate's rectangles for types 0 to 2, converted to ints, since each popup
    // takes exactly the bounds its delegate returns.
    const juce::Rectangle<int> expected[] = {{440, 5, 235, 200}, {440, 55, 235, 200}, {784, 55, 235, 200}};
    for (int type = 0; type < 3; ++type)
    {
        SCOPED_TRACE(type);
        auto& popup = popups[(size_t)type];
        EXPECT_FALSE(popup.isOpen());
        router.click(buttonCentre(type));
        ASSERT_TRUE(popup.isOpen());
        EXPECT_EQ(popup.getBounds(), expected[type]);
        EXPECT_EQ(popup.getPlate().getBounds(), parent.getLocalBounds());
        // A higher child index is drawn in front, so the popup sits above the plate that catches
        // clicks everywhere else.
        EXPECT_GT(parent.getIndexOfChildComponent(&popup),
                  parent.getIndexOfChildComponent(&popup.getPlate()));
        EXPECT_EQ(popup.getFader(1).getBounds(), juce::Rectangle<int>(63, 91, 117, 42));

        // A click on the panel's own background does nothing; one outside it closes the panel.
        router.click(popup.getBounds().getTopLeft() + juce::Point<int>(30, 20));
        EXPECT_TRUE(popup.isOpen());
        // The point (5, 300) lies outside every popup rectangle, which all start at x 440 or more.
        // The click therefore lands on the plate, and that closes the popup.
        router.click({5, 300});
        EXPECT_FALSE(popup.isOpen());
        // Closing takes the plate out of the parent. Index -1 means it is no longer a child.
        EXPECT_EQ(parent.getIndexOfChildComponent(&popup.getPlate()), -1);
    }
}

TEST_F(ModulationPopupTest, AClickOnItsButtonWhileOpenLandsOnThePlateAndCloses)
{
    router.click(buttonCentre(0));
    ASSERT_TRUE(popups[0].isOpen());
    // While the popup is open, the plate covers the button. The second click reaches the plate,
    // not the button, and it is the plate that closes the popup.
    EXPECT_EQ(router.componentAt(buttonCentre(0)), &popups[0].getPlate());
    router.click(buttonCentre(0));
    EXPECT_FALSE(popups[0].isOpen());

    // And it opens again.
    router.click(buttonCentre(0));
    EXPECT_TRUE(popups[0].isOpen());
}

TEST_F(ModulationPopupTest, LabelsFollowTheHostOpenOrClosed)
{
    auto& vowel = popups[0];
    // Before any refresh the label shows "0%" with no decimal. Every refreshed text below has one
    // decimal place.
    EXPECT_EQ(vowel.getValueLabel(0).getText(), "0%");
    EXPECT_EQ(vowel.getNameLabel(2).getText(), "Ctrl 2");

    struct Case
    {
        bool open;
        float normalised;
        const char* shown;
    };
    // The text is (normalised * 2 - 1) * 100 with one decimal. For example, 0.6 gives 0.2, shown
    // as "20.0%", and 0.25 gives -0.5, shown as "-50.0%". The cases alternate between open and
    // closed to show that refreshLabels works in both states.
    const Case cases[] = {{false, 0.0f, "-100.0%"}, {true, 0.0f, "-100.0%"}, {false, 1.0f, "100.0%"},
                          {true, 0.5f, "0.0%"},     {true, 0.6f, "20.0%"},   {false, 0.25f, "-50.0%"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.shown);
        // A click is made only when the state must change. Clicking the button opens the popup,
        // and clicking (5, 300) closes it.
        if (c.open != vowel.isOpen())
            router.click(c.open ? buttonCentre(0) : juce::Point<int>(5, 300));
        ASSERT_EQ(vowel.isOpen(), c.open);

        // Index 31 is setups[0].velocity, so it drives the vowel popup's row 0.
        setParameter(31, c.normalised);
        vowel.refreshLabels();
        EXPECT_EQ(vowel.getValueLabel(0).getText(), c.shown);
        EXPECT_FLOAT_EQ(vowel.getFader(0).getValue(), c.normalised);
        // The other popups' velocity amounts are other parameters.
        EXPECT_EQ(popups[1].getFader(0).getParameterIndex(), 32);
    }
}

TEST_F(ModulationPopupTest, DoubleClickResetsAnAmountToZero)
{
    auto& master = popups[2];
    // Index 40 is the master popup's ctrl1, shown on row 1. A value of 0.9 gives 0.8, shown as
    // "80.0%".
    setParameter(40, 0.9f);
    master.refreshLabels();
    EXPECT_EQ(master.getValueLabel(1).getText(), "80.0%");

    router.click(buttonCentre(2));
    ASSERT_TRUE(master.isOpen());
    // Fader bounds are in the popup's coordinates. Adding the popup's position turns them into the
    // parent's coordinates, which the router uses.
    const auto fader = master.getFader(1).getBounds().getCentre() + master.getPosition();
    // The callback is cleared so that the gesture counts come only from the double-click.
    callback.clear();
    router.doubleClick(fader);
    EXPECT_EQ(callback.count("beginGesture"), callback.count("endGesture"));

    master.refreshLabels();
    EXPECT_EQ(master.getValueLabel(1).getText(), "0.0%");
    // An amount of zero is stored as the midpoint, 0.5.
    EXPECT_FLOAT_EQ(parameterValue(40), 0.5f);
}
} // namespace
