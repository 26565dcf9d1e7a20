/*
 * Tests that a press and release count as a click only when the release falls inside the
 * component's half-open bounds, for a simple button, the reveal bar and a list row. Each counting
 * delegate tallies its click callback, and pressAndReleaseAt always presses at the centre before
 * releasing at the given point. The second test checks that a list row is not chosen when it is
 * already selected or when the list moves two pixels between press and release.
 */
#include "tests/presets/PresetManagerTestSupport.h"

using namespace preset_test;

namespace
{
struct CountingButtonDelegate : PMSimpleButton::Delegate
{
    void simpleButtonClicked(PMSimpleButton*) override { ++clicks; }
    int clicks = 0;
};

struct CountingBarDelegate : PMRevealButton::Delegate
{
    void revealButtonClicked() override { ++clicks; }
    void showNextPreset() override {}
    void showPreviousPreset() override {}
    bool hasNextPreset() override { return true; }
    bool hasPreviousPreset() override { return true; }
    int clicks = 0;
};

struct CountingListDelegate : PMList::Delegate
{
    void listItemChosen(int, int) override { ++clicks; }
    void listItemDeleteRequested(int, int) override {}
    int clicks = 0;
};

// Presses in the middle of a component and releases at a point of its own.
void pressAndReleaseAt(juce::Component& component, juce::Point<float> release)
{
    MouseSimulation::press(component, component.getLocalBounds().getCentre().toFloat());
    MouseSimulation::release(component, release, {}, component.getLocalBounds().getCentre().toFloat());
}
} // namespace

TEST(PresetManagerClicks, ReleasesOnTheRightOrBottomEdgeAreOutside)
{
    // A release point: a fraction of the size plus pixels, per axis.
    const struct
    {
        const char* where;
        float fx, dx, fy, dy;
        bool click;
    } cases[] = {
        {"inside", 0.5f, 0, 0.5f, 0, true},       {"last pixel column", 1, -1, 0.5f, 0, true},
        {"last pixel row", 0.5f, 0, 1, -1, true}, {"right edge", 1, 0, 0.5f, 0, false},
        {"bottom edge", 0.5f, 0, 1, 0, false},    {"left of it", 0, -1, 0.5f, 0, false},
    };

    for (const auto& c : cases)
    {
        const auto at = [&c](const juce::Component& component)
        {
            // For the 48 x 24 button, "last pixel column" gives x = 1 * 48 - 1 = 47, inside;
            // "right edge" gives 48, outside; "left of it" gives -1.
            return juce::Point<float>(c.fx * (float)component.getWidth() + c.dx,
                                      c.fy * (float)component.getHeight() + c.dy);
        };

        CountingButtonDelegate buttonDelegate;
        PMSimpleButton button;
        button.setImages({}, {}, {}, &buttonDelegate, 0, 0);
        button.setSize(48, 24);
        pressAndReleaseAt(button, at(button));
        EXPECT_EQ(buttonDelegate.clicks, c.click ? 1 : 0) << "button, " << c.where;
        EXPECT_FALSE(button.isPressed());

        CountingBarDelegate barDelegate;
        PMRevealButton bar(&barDelegate, PMStyle());
        bar.setSize(265, 32);
        pressAndReleaseAt(bar, at(bar));
        EXPECT_EQ(barDelegate.clicks, c.click ? 1 : 0) << "bar, " << c.where;

        CountingListDelegate listDelegate;
        PMList list(&listDelegate, PMList::presetList);
        list.setSize(170, 100);
        auto& row = list.addItem("Row", 0, false, false);
        // The list is laid out after the row is added, because at(row) reads the row's width and
        // height.
        list.resized();
        pressAndReleaseAt(row, at(row));
        EXPECT_EQ(listDelegate.clicks, c.click ? 1 : 0) << "row, " << c.where;
    }
}

TEST(PresetManagerClicks, ARowIsNoClickWhenTheListScrolledOrTheRowIsSelected)
{
    CountingListDelegate delegate;
    PMList list(&delegate, PMList::categoryList);
    list.setBounds(0, 0, 170, 240);
    auto& first = list.addItem("First", 0, false, true);
    auto& second = list.addItem("Second", 1, false, false);
    list.resized();

    // The first row was added selected (last argument true), so a release inside it still counts
    // no click.
    pressAndReleaseAt(first, {10.0f, 10.0f});
    EXPECT_EQ(delegate.clicks, 0);

    // Each pair is the pixels the list moves mid-press and the clicks expected: two pixels drop
    // the click, one keeps it.
    for (const auto& [moved, clicks] : {std::pair{2, 0}, std::pair{1, 1}})
    {
        // The first row is selected again before each round, so the second row is never the
        // selected one when pressed.
        list.setSelectedItem(0);
        const auto centre = second.getLocalBounds().getCentre().toFloat();
        MouseSimulation::press(second, centre);
        // Only the list moves; the release reuses the same local centre, so any change in outcome
        // comes from that movement.
        list.setTopLeftPosition(0, -moved);
        MouseSimulation::release(second, centre, {}, centre);
        list.setTopLeftPosition(0, 0);
        EXPECT_EQ(delegate.clicks, clicks) << "moved " << moved;
        delegate.clicks = 0;
    }

    EXPECT_TRUE(second.isSelected());
    EXPECT_FALSE(first.isSelected());
    // No row has position 7, so selecting it leaves no row selected.
    list.setSelectedItem(7);
    EXPECT_FALSE(second.isSelected());
}
