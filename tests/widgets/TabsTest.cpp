/*
 * Tests Tabs, a bar of Tabs::numTabs tab buttons. Each tab is set up with normal, selected,
 * pressed and marker images and reports to a delegate. The fixture gives each image its own flat
 * colour, so a rendered pixel shows a tab's state. A click selects a tab and reports it even when
 * it is already selected, and a release outside reports nothing. A ctrl-click reports separately
 * and moves a single mark. In the 256-wide bar each tab is 64 wide.
 */
#include "tests/support/MouseSimulation.h"
#include "tests/support/Snapshots.h"
#include "tests/support/WidgetTestSupport.h"
#include "widgets/Tabs.h"

#include <gtest/gtest.h>

namespace ms = MouseSimulation;

namespace
{
// The flat colours given to the normal, selected and pressed images.
const juce::Colour normal(0xff303030), selectedFace(0xff00c0ff), pressedFace(0xff808080);
const juce::Colour markerColours[] = {juce::Colours::red, juce::Colours::green, juce::Colours::yellow,
                                      juce::Colours::magenta};

// Records each delegate call as text, so a test compares the order and kind of events in one
// check.
struct RecordingTabDelegate : TabDelegate
{
    std::vector<std::string> events;
    void tabSelected(int index) override { events.push_back("selected " + std::to_string(index)); }
    void tabCtrlClicked(int index) override { events.push_back("ctrl " + std::to_string(index)); }
};

class TabsTest : public ::testing::Test
{
protected:
    TabsTest()
    {
        // Each tab gets its index, then the four images in the order of the colours above with its
        // own marker colour, then the bar.
        for (int i = 0; i < Tabs::numTabs; ++i)
            tabs.getTab(i).setup(i, makeTestImage(4, 4, normal), makeTestImage(4, 4, selectedFace),
                                 makeTestImage(4, 4, pressedFace), makeTestImage(4, 4, markerColours[i]),
                                 &tabs);
        tabs.setDelegate(&owner);
        tabs.setBounds(0, 0, 256, 24);
    }

    juce::Colour pixel(int x, int y) { return Snapshots::render(tabs).getPixelAt(x, y); }

    RecordingTabDelegate owner;
    Tabs tabs;
    // The router works in the bar's coordinates, so x 140 falls in tab 2 (128 to 191).
    ms::Router router{tabs};
};
} // namespace

TEST_F(TabsTest, ClickSelectsAndReportsEvenTheSelectedTab)
{
    EXPECT_EQ(tabs.getSelectedTab(), 0);
    EXPECT_EQ(tabs.getTab(2).getBounds(), juce::Rectangle<int>(128, 0, 64, 24));
    EXPECT_EQ(router.click({140, 12}), &tabs.getTab(2));
    EXPECT_EQ(tabs.getSelectedTab(), 2);
    // Clicking the tab that is already selected reports it again.
    router.click({140, 12});
    EXPECT_EQ(owner.events, (std::vector<std::string>{"selected 2", "selected 2"}));
    EXPECT_EQ(pixel(140, 12), selectedFace);
    EXPECT_EQ(pixel(10, 12), normal);

    // 7 is outside the tabs: getSelectedTab gives 0 while no tab reports itself selected.
    tabs.setSelectedTab(7);
    EXPECT_EQ(tabs.getSelectedTab(), 0);
    for (int i = 0; i < Tabs::numTabs; ++i)
        EXPECT_FALSE(tabs.getTab(i).isSelected());
}

TEST_F(TabsTest, PressedFaceShowsOnlyWhileHeldAndAReleaseOutsideReportsNothing)
{
    tabs.setSelectedTab(0);
    router.moveTo({80, 12});
    EXPECT_EQ(pixel(80, 12), normal); // no hover face
    router.press({80, 12});
    EXPECT_EQ(pixel(80, 12), pressedFace);
    // y 30 is below the 24-high bar, so the release restores the normal face and reports nothing.
    router.release({80, 30});
    EXPECT_EQ(pixel(80, 12), normal);
    EXPECT_TRUE(owner.events.empty());

    // The selected tab keeps its selected face while pressed.
    router.press({10, 12});
    EXPECT_EQ(pixel(10, 12), selectedFace);
}

TEST_F(TabsTest, CtrlClickMarksATabAndMovesTheMark)
{
    tabs.setSelectedTab(0);
    // The second modifier flag makes this a ctrl-click. It reports tabCtrlClicked and marks tab 2
    // without changing the selection.
    router.click({140, 12}, {false, true});
    EXPECT_EQ(owner.events, (std::vector<std::string>{"ctrl 2"}));
    EXPECT_TRUE(tabs.getTab(2).isMarked());
    EXPECT_EQ(tabs.getSelectedTab(), 0);

    // The marker: 10 x 10 at (49, 9) in the tab.
    const int left = 128;
    // The 10 x 10 marker covers x 49 to 58 and y 9 to 18 within the tab, so (48, 9) and (59, 18)
    // are just outside it.
    EXPECT_EQ(pixel(left + 49, 9), markerColours[2]);
    EXPECT_EQ(pixel(left + 58, 18), markerColours[2]);
    EXPECT_EQ(pixel(left + 48, 9), normal);
    EXPECT_EQ(pixel(left + 59, 18), normal);

    // A ctrl-click on tab 3 (192 to 255) moves the mark, so at most one tab is marked.
    router.click({200, 12}, {false, true});
    EXPECT_FALSE(tabs.getTab(2).isMarked());
    EXPECT_TRUE(tabs.getTab(3).isMarked());
    EXPECT_EQ(pixel(left + 49, 9), normal);
    EXPECT_EQ(pixel(192 + 49, 9), markerColours[3]);

    // -1 clears the mark from every tab.
    tabs.setMarkedTab(-1);
    for (int i = 0; i < Tabs::numTabs; ++i)
        EXPECT_FALSE(tabs.getTab(i).isMarked());
}

TEST(Tabs, SnapshotsWithTheEditorArt)
{
    Tabs tabs;
    const char* stems[] = {"btn_envelope_gain", "btn_envelope_pitch", "btn_envelope_dynamics",
                           "btn_envelope_vowel"};
    for (int i = 0; i < Tabs::numTabs; ++i)
    {
        const juce::String stem(stems[i]);
        // Tab 0 takes its marker from a different art name, and the other tabs use their own stem.
        tabs.getTab(i).setup(i, stem.toRawUTF8(), (stem + "_active").toRawUTF8(),
                             (stem + "_hover").toRawUTF8(), i == 0 ? "btn_gain_dynamics" : stem.toRawUTF8(),
                             &tabs);
    }
    tabs.setBounds(0, 0, 256, 24);
    tabs.setSelectedTab(0);
    EXPECT_TRUE(Snapshots::write(tabs, "widgets", "tabs_first_selected"));
    // Pressed directly in tab 1's own coordinates, without the router, and captured before the
    // release.
    ms::press(tabs.getTab(1), {10, 10});
    EXPECT_TRUE(Snapshots::write(tabs, "widgets", "tabs_second_pressed"));
    ms::release(tabs.getTab(1), {10, 10});
    tabs.setMarkedTab(2);
    EXPECT_TRUE(Snapshots::write(tabs, "widgets", "tabs_second_selected_third_marked"));
}
