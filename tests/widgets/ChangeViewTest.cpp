/*
 * Tests THChangeView, a readout box that shows text. The checks cover centring short text inside
 * its outline, shortening long text, letting clicks through to the control beneath, and an alpha
 * that follows the level. The fixture holds the shared fonts because text is drawn, and each test
 * starts from a 50 x 18 view at full level. Pixel checks render over black, so only the outline
 * and the text are bright.
 */
#include "tests/support/MouseSimulation.h"
#include "tests/support/Snapshots.h"
#include "tests/support/WidgetTestSupport.h"
#include "widgets/THChangeView.h"
#include "widgets/THImageKnob.h"

#include <gtest/gtest.h>

namespace
{
class ChangeViewTest : public WithSharedFonts
{
protected:
    void SetUp() override
    {
        // The base SetUp comes first, so the fonts are acquired before anything is drawn.
        WithSharedFonts::SetUp();
        view.setBounds(0, 0, 50, 18);
        view.setLevel(1.0f);
    }

    // The columns of the box that carry text (any pixel noticeably brighter than the box).
    std::pair<int, int> textColumns(const juce::Image& image, int outline = 1)
    {
        int first = -1, last = -1;
        for (int x = outline; x < image.getWidth() - outline; ++x)
            for (int y = outline; y < image.getHeight() - outline; ++y)
                if (image.getPixelAt(x, y).getBrightness() > 0.4f)
                {
                    first = first < 0 ? x : first;
                    last = x;
                }
        return {first, last};
    }

    THChangeView view;
};
} // namespace

TEST_F(ChangeViewTest, ShortTextIsCentredInsideAnOutline)
{
    view.setText("12 dB");
    const auto image = Snapshots::render(view, 1.0f, juce::Colours::black);
    const auto outline = image.getPixelAt(0, 9);
    EXPECT_GT(outline.getBrightness(), 0.7f);
    EXPECT_GT(image.getPixelAt(25, 0).getBrightness(), 0.7f);
    EXPECT_LT(image.getPixelAt(3, 3).getBrightness(), 0.2f);

    const auto [first, last] = textColumns(image);
    ASSERT_GT(first, 1);
    // The box spans columns 0 to 49, so centred text has first + last close to 49. Allowing 3 lets
    // the text's midpoint sit up to 1.5 pixels off centre.
    EXPECT_LE(std::abs((first + last) - 49), 3) << "text from x " << first << " to " << last;
}

TEST_F(ChangeViewTest, LongTextEndsWithAnEllipsisInsideTheBox)
{
    view.setText("A text far longer than the box");
    // The shortened text fills the box without touching its outline.
    const auto image = Snapshots::render(view, 2.0f, juce::Colours::black);
    // At 2x the box is 100 x 36 and its outline is two pixels wide, so the scan skips two columns
    // at each side.
    const auto [first, last] = textColumns(image, 2);
    EXPECT_LE(last, 97);
    EXPECT_GT(last - first, 70);
    EXPECT_TRUE(Snapshots::write(view, "widgets", "readout_long_text", juce::Colours::black));
}

TEST_F(ChangeViewTest, ClicksReachTheControlBeneathAndAlphaFollowsTheLevel)
{
    juce::Component owner;
    owner.setSize(100, 100);
    THImageKnob knob;
    knob.setBounds(10, 10, 48, 48);
    owner.addAndMakeVisible(knob);
    owner.addAndMakeVisible(view);
    view.setBounds(10, 20, 50, 18);
    MouseSimulation::Router router(owner);
    // (30, 28) lies inside both the knob and the view above it, yet the knob is found, so the view
    // does not take the mouse.
    EXPECT_EQ(router.componentAt({30, 28}), &knob);

    view.setLevel(0.0f);
    EXPECT_EQ(view.getAlpha(), 0.0f);
    // (30, 21) is inside the view's top rows. At level 0 nothing is drawn there.
    EXPECT_EQ(Snapshots::render(owner).getPixelAt(30, 21).getAlpha(), 0);
    view.setLevel(1.0f);
    EXPECT_EQ(view.getAlpha(), 1.0f);

    const int repaints = view.getRepaintCount();
    view.setText("440 Hz");
    EXPECT_EQ(view.getRepaintCount(), repaints + 1);
    EXPECT_EQ(view.getText(), "440 Hz");
}

TEST_F(ChangeViewTest, Snapshots)
{
    juce::Component owner;
    owner.setSize(140, 30);
    THChangeView views[2];
    views[0].setText("-6.0 dB");
    views[1].setText("1200 Hz");
    views[0].setBounds(6, 6, 50, 18);
    views[1].setBounds(66, 6, 68, 18);
    views[0].setLevel(1.0f);
    // The second readout is at half level, so the snapshot shows the fade.
    views[1].setLevel(0.5f);
    owner.addAndMakeVisible(views[0]);
    owner.addAndMakeVisible(views[1]);
    EXPECT_TRUE(Snapshots::write(owner, "widgets", "readout_full_and_half_faded"));
}
