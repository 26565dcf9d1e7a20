// The value read-out against the window's edges: every control that shows it, taken with the mouse
// the way a user takes it, on every page and in every popup, gets a read-out wholly inside the window.

#include "tests/editor/EditorWindowTestSupport.h"

namespace
{
using Editor = FennorAudioProcessorEditor;

class ReadOutPlacementTest : public EditorWindowTest
{
protected:
    // Presses at `at` (the window's coordinates), drags far up and left, then far down and right, so the
    // value sweeps both ends of its range, and releases. After the press and after every drag step the
    // read-out, when the press placed it, must lie inside the window. Returns the component pressed.
    juce::Component* takeAndSweep(MouseSimulation::Router& router, juce::Point<int> at,
                                  const std::string& name)
    {
        auto& e = *editor;
        auto& readOut = e.getReadOut();
        readOut.setBounds({});
        auto* pressed = router.press(at);
        const bool placed = !readOut.getBounds().isEmpty();
        const auto check = [&](const char* when)
        {
            if (!placed)
                return;
            EXPECT_TRUE(e.getLocalBounds().contains(readOut.getBounds()))
                << name << " " << when << ": read-out at " << readOut.getBounds().toString();
        };
        check("pressed");
        for (const auto step : {juce::Point<int>(-300, -300), juce::Point<int>(300, 300)})
        {
            router.dragTo(at + step);
            check("dragged");
        }
        router.release(at + juce::Point<int>(300, 300));
        return placed ? pressed : nullptr;
    }

    // A widget's centre in the window's coordinates.
    juce::Point<int> centreOf(juce::Component& widget) { return boundsInEditor(widget).getCentre(); }
};
} // namespace

TEST_F(ReadOutPlacementTest, EveryReadOutLiesInsideTheWindow)
{
    auto& e = open();
    MouseSimulation::Router router(e);

    for (int page = 0; page < Editor::numPages; ++page)
    {
        e.getTabs().tabSelected(page);
        const auto onPage = "page " + std::to_string(page) + " ";

        // The knobs and faders bound to host parameters, the voice buttons aside (they show no read-out).
        for (auto* widget : e.getRefreshList())
        {
            if (!widget->isVisible() || widget == &e.getVoiceButtons())
                continue;
            const auto name = onPage + "parameter " + std::to_string(widget->getParameterIndex());
            EXPECT_EQ(takeAndSweep(router, centreOf(*widget), name), widget) << name;
        }

        // The envelope's handles, pressed all along its width, and the page's weight slider.
        auto& view = e.getEnvelopeView().getView(page);
        int handlesTaken = 0;
        for (int x = 0; x < view.getWidth(); x += 8)
        {
            const auto at = e.getLocalPoint(&view, juce::Point<int>(x, view.getHeight() / 2));
            handlesTaken +=
                takeAndSweep(router, at, onPage + "envelope at " + std::to_string(x)) == &view ? 1 : 0;
        }
        EXPECT_GT(handlesTaken, 0) << onPage;
        if (page > 0)
        {
            auto& slider = e.getEnvelopeView().getWeightSlider(page - 1);
            EXPECT_EQ(takeAndSweep(router, centreOf(slider), onPage + "weight"), &slider);
        }
    }

    // The popups' faders: their read-out moves without appearing, and must still fit.
    for (int type = 0; type < Editor::numPopups; ++type)
    {
        auto& popup = e.getModulationPopup(type);
        popup.buttonClicked(&popup.getButton(), 0, 0);
        ASSERT_TRUE(popup.isOpen());
        for (int row = 0; row < ModulationPopup::numRows; ++row)
        {
            auto& fader = popup.getFader(row);
            const auto name = "popup " + std::to_string(type) + " row " + std::to_string(row);
            EXPECT_EQ(takeAndSweep(router, centreOf(fader), name), &fader) << name;
        }
        popup.backgroundClicked();
    }
    auto& settings = e.getSettingsPopup();
    settings.buttonClicked(&settings.getSettingsButton(), 0, 0);
    ASSERT_TRUE(settings.isOpen());
    for (int f = 0; f < SettingsPopup::numFaders; ++f)
    {
        auto& fader = settings.getFader(f);
        const auto name = "settings fader " + std::to_string(f);
        EXPECT_EQ(takeAndSweep(router, centreOf(fader), name), &fader) << name;
    }
}

TEST_F(ReadOutPlacementTest, AVerticalFadersReadOutMovesDownOnlyAsFarAsTheWindowsTopEdge)
{
    auto& e = open();
    MouseSimulation::Router router(e);
    // The three vertical faders' tops are 10 pixels down; a read-out 11 pixels above would be cut off.
    for (int row : {4, 5, 6})
    {
        auto& fader = e.getMainControl(row);
        const auto name = "parameter " + std::to_string(fader.getParameterIndex());
        router.press(centreOf(fader));
        const auto readOut = e.getReadOut().getBounds();
        EXPECT_EQ(readOut.getY(), 0) << name;
        EXPECT_EQ(readOut.getCentreX(), boundsInEditor(fader).getCentreX()) << name;
        EXPECT_TRUE(e.getReadOut().isShowing()) << name;
        if (row == 4)
        {
            tick(14); // faded in
            EXPECT_TRUE(Snapshots::write(e, "editor", "readout_vertical_fader"));
        }
        router.release(centreOf(fader));
    }
}
