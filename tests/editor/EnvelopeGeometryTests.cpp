// The envelope editor's geometry on numbers: where the points fall for given values, and which
// handles a press takes hold of on each page.

#include <gtest/gtest.h>

#include "editor/EnvelopeGeometry.h"

namespace
{
using envelope::Handles;
using envelope::LevelHandle;
using envelope::Page;
using envelope::TimeHandle;

// The editor's view size: 464 wide, 133 high.
constexpr float viewWidth = 464.0f, viewHeight = 133.0f;

// Builds the geometry from the view size through areaForView, as the editor does, so every
// expected number below is in the view's own pixels.
envelope::Geometry editorGeometry(Page page, const envelope::Values& values)
{
    return envelope::computeGeometry(envelope::areaForView(viewWidth, viewHeight, page), page, values);
}

TEST(EnvelopeGeometry, AreaLeavesRoomForTheWeightSliderAndIsNeverNegative)
{
    // Gain keeps 10 px at the left and top, and 442 = 464 - 22 wide by 103 = 133 - 30 high. Vowel
    // gives up another 20 px of width to its weight slider and ends 422 wide.
    EXPECT_EQ(envelope::areaForView(viewWidth, viewHeight, Page::gain),
              juce::Rectangle<float>(10, 10, 442, 103));
    EXPECT_EQ(envelope::areaForView(viewWidth, viewHeight, Page::vowel),
              juce::Rectangle<float>(10, 10, 422, 103));
    // A view smaller than its margins yields a zero-size area instead of negative sizes. On pitch,
    // 30 - 42 and 20 - 30 are both clamped to 0.
    EXPECT_EQ(envelope::areaForView(30.0f, 20.0f, Page::pitch), juce::Rectangle<float>(10, 10, 0, 0));
    // Gain loses only 22 px of width, yet 15 wide still falls short and clamps to 0.
    EXPECT_EQ(envelope::areaForView(15.0f, 20.0f, Page::gain), juce::Rectangle<float>(10, 10, 0, 0));
}

TEST(EnvelopeGeometry, PointsFollowTheValues)
{
    struct Case
    {
        const char* what;
        Page page;
        envelope::Values values; // attack, decay, sustain, release, curves
        float xA, xD, xR, yS, sustainLength;
    };
    // Each time value takes up to 0.3 of the width. On gain that is 0.3 x 442 = 132.6, so all-1
    // puts xA at 142.6 and xD at 275.2, and sustain keeps 442 - 3 x 132.6 = 44.2. In the mixed
    // case attack 0.5 gives 66.3, so xA is 76.3, and yS = 113 - 0.6 x 103 = 51.2. Pitch is 422
    // wide, so its span is 126.6.
    const Case cases[] = {
        {"all 0: sustain spans the whole width",
         Page::gain,
         {0, 0, 0, 0, 0, 0},
         10.0f,
         10.0f,
         452.0f,
         113.0f,
         442.0f},
        {"all 1: a tenth of the width is left",
         Page::gain,
         {1, 1, 1, 1, 1, 1},
         142.6f,
         275.2f,
         319.4f,
         10.0f,
         44.2f},
        {"mixed on the gain page",
         Page::gain,
         {0.5f, 0.25f, 0.6f, 0.1f, 0, 0},
         76.3f,
         109.45f,
         438.74f,
         51.2f,
         329.29f},
        {"other pages hold the top whatever the sustain",
         Page::pitch,
         {0.5f, 0.25f, 0.6f, 0.1f, 0, 0},
         73.3f,
         104.95f,
         419.34f,
         10.0f,
         314.39f},
    };
    for (const auto& c : cases)
    {
        const auto g = editorGeometry(c.page, c.values);
        EXPECT_NEAR(g.xA, c.xA, 1e-3f) << c.what;
        EXPECT_NEAR(g.xD, c.xD, 1e-3f) << c.what;
        EXPECT_NEAR(g.xR, c.xR, 1e-3f) << c.what;
        EXPECT_NEAR(g.yS, c.yS, 1e-3f) << c.what;
        EXPECT_NEAR(g.s, c.sustainLength, 1e-3f) << c.what;
        // In every case the sustain length is exactly the gap from the decay end to the release
        // start.
        EXPECT_NEAR(g.xR - g.xD, g.s, 1e-3f) << c.what;
    }
}

TEST(EnvelopeGeometry, PathRunsFromTheBottomLeftThroughThePeakToTheBottomRight)
{
    const auto g = editorGeometry(Page::gain, {0.5f, 0.25f, 0.6f, 0.1f, 0.3f, 0.7f});
    juce::Path path;
    envelope::buildEnvelopePath(path, g, Page::gain);
    // The outline finishes at the release end on the bottom edge.
    EXPECT_EQ(path.getCurrentPosition(), juce::Point<float>(g.xE, g.bottom));
    const auto bounds = path.getBounds();
    // Whatever the curves, the bounds fill the area: the start point and release end lie on the
    // left, right and bottom edges, and the peak sits on the top edge.
    EXPECT_FLOAT_EQ(bounds.getX(), 10.0f);
    EXPECT_FLOAT_EQ(bounds.getY(), 10.0f);
    EXPECT_FLOAT_EQ(bounds.getRight(), 452.0f);
    EXPECT_FLOAT_EQ(bounds.getBottom(), 113.0f);

    // Rebuilding replaces the old outline instead of adding to it.
    const auto small =
        envelope::computeGeometry({0, 0, 100, 50}, Page::pitch, {0.1f, 0.1f, 0.1f, 0.1f, 0.5f, 0.5f});
    envelope::buildEnvelopePath(path, small, Page::pitch);
    // Had the old 442-wide outline been kept, these bounds would be far larger than 100 x 50.
    EXPECT_EQ(path.getBounds(), juce::Rectangle<float>(0, 0, 100, 50));
}

TEST(EnvelopeGeometry, PressZonesPerPage)
{
    // Attack, decay and release all at 0.5. Gain page: xA 76.3, xD 142.6, xR 385.7, sustain 243.1.
    // Pitch page: xA 73.3, xD 136.6, xR 368.7, sustain 232.1.
    const envelope::Values halfway{0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    struct Case
    {
        Page page;
        int x;
        Handles expected;
    };
    // On gain, 120 lies inside the decay span (76.3 to 142.6) and takes only the decay time. At
    // 160, just past xD, it also reaches the sustain level. Off the gain page no press here takes
    // a sustain level: 230 on pitch holds nothing and 340 on dynamics only the release time.
    const Case cases[] = {
        {Page::gain, 20, {TimeHandle::none, LevelHandle::attackCurve}},
        {Page::gain, 80, {TimeHandle::attack, LevelHandle::attackCurve}}, // near the peak: both
        {Page::gain, 120, {TimeHandle::decay, LevelHandle::none}},
        {Page::gain, 160, {TimeHandle::decay, LevelHandle::sustain}},
        {Page::gain, 250, {TimeHandle::none, LevelHandle::sustain}},
        {Page::gain, 350, {TimeHandle::release, LevelHandle::sustain}},
        {Page::gain, 380, {TimeHandle::release, LevelHandle::releaseCurve}},
        {Page::gain, 440, {TimeHandle::none, LevelHandle::releaseCurve}},
        {Page::pitch, 20, {TimeHandle::none, LevelHandle::attackCurve}},
        {Page::pitch, 75, {TimeHandle::attack, LevelHandle::attackCurve}},
        {Page::pitch, 100, {TimeHandle::attack, LevelHandle::none}},
        {Page::pitch, 230, {TimeHandle::none, LevelHandle::none}}, // middle of the flat top
        {Page::dynamics, 340, {TimeHandle::release, LevelHandle::none}},
        {Page::vowel, 365, {TimeHandle::release, LevelHandle::releaseCurve}},
        {Page::vowel, 420, {TimeHandle::none, LevelHandle::releaseCurve}},
    };
    for (const auto& c : cases)
    {
        const auto held = envelope::pickHandles(editorGeometry(c.page, halfway), c.page, c.x);
        // The page is cast to int so the failure message can print it.
        EXPECT_EQ(held.time, c.expected.time) << "page " << (int)c.page << " x " << c.x;
        EXPECT_EQ(held.level, c.expected.level) << "page " << (int)c.page << " x " << c.x;
    }
}

TEST(EnvelopeGeometry, DragChangeIsRelativeToTheAreaAndEmptyWithoutOne)
{
    // The drag is measured against the area's span and height: 66 px right becomes 66 / 132.6, and
    // 10 px up becomes -10 / 103. Upward motion gives a negative dy.
    const auto g = editorGeometry(Page::gain, {});
    const auto coarse = envelope::dragChange(g, {100, 50}, {166, 40}, false);
    ASSERT_TRUE(coarse.has_value());
    EXPECT_NEAR(coarse->dx, 66.0f / 132.6f, 1e-6f);
    EXPECT_NEAR(coarse->dy, -10.0f / 103.0f, 1e-6f);
    const auto fine = envelope::dragChange(g, {100, 50}, {166, 40}, true);
    // Fine mode scales both parts by exactly a tenth.
    EXPECT_NEAR(fine->dx, coarse->dx * 0.1f, 1e-6f);
    EXPECT_NEAR(fine->dy, coarse->dy * 0.1f, 1e-6f);

    // Each size leaves pitch no width, no height or neither, since it loses 42 px across and 30 px
    // down. In each case dragChange then returns no value.
    for (auto size : {juce::Point<float>(42.0f, 133.0f), juce::Point<float>(464.0f, 30.0f),
                      juce::Point<float>(10.0f, 10.0f)})
    {
        const auto tiny = envelope::computeGeometry(envelope::areaForView(size.x, size.y, Page::pitch),
                                                    Page::pitch, {1, 1, 1, 1, 1, 1});
        EXPECT_FALSE(envelope::dragChange(tiny, {0, 0}, {5, 5}, false).has_value()) << size.toString();
    }
}
} // namespace
