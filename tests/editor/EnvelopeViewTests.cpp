// The envelope area against a real processor: drags on the handles move the host parameters,
// host refreshes wait for the drag to end, a tiny view sends nothing, and the weight sliders draw
// their bars and start at the processor's values.

#include "editor/EnvelopeView.h"
#include "tests/editor/EditorPartsTestSupport.h"

namespace
{
using envelope::LevelHandle;
using envelope::TimeHandle;
namespace Mouse = MouseSimulation;

// Host parameter indices: gain's attack time, gain's attack curve, and the release time that every
// page reads.
constexpr int gainAttack = 13, gainAttackCurve = 11, release = 16;

class EnvelopeViewTest : public EditorPartsTest
{
protected:
    EnvelopeViewTest()
    {
        view.initialise(&callback, engine());
        view.setBounds(0, 0, 464, 130); // the editor's size: views 464 x 133, envelope area 442 x 103
        parent.addAndMakeVisible(view);
    }

    // Sets the six values of a page from (attack, decay, sustain, release) and curves at 0.5.
    void setEnvelope(int page, float attack, float decay, float sustain, float releaseValue)
    {
        auto& adsr = view.getView(page);
        // Attack time and the two curves are looked up per page. Decay, sustain and release use
        // ADSRView's fixed indices, which every page shares.
        setParameter(adsr.getParameterIndex(TimeHandle::attack), attack);
        setParameter(ADSRView::decayIndex, decay);
        setParameter(ADSRView::sustainIndex, sustain);
        setParameter(ADSRView::releaseIndex, releaseValue);
        setParameter(adsr.getParameterIndex(LevelHandle::attackCurve), 0.5f);
        setParameter(adsr.getParameterIndex(LevelHandle::releaseCurve), 0.5f);
    }

    // Rebuilds the page's geometry from its current area and parameter values, so presses can be
    // aimed at handles from live values instead of fixed pixels.
    envelope::Geometry geometryOf(int page)
    {
        auto& adsr = view.getView(page);
        return envelope::computeGeometry(
            adsr.getEnvelopeArea(), adsr.getPage(),
            {parameterValue(adsr.getParameterIndex(TimeHandle::attack)), parameterValue(ADSRView::decayIndex),
             parameterValue(ADSRView::sustainIndex), parameterValue(ADSRView::releaseIndex),
             parameterValue(adsr.getParameterIndex(LevelHandle::attackCurve)),
             parameterValue(adsr.getParameterIndex(LevelHandle::releaseCurve))});
    }

    EnvelopeView view;
};

TEST_F(EnvelopeViewTest, PressNearThePeakHoldsBothHandlesAndADiagonalDragMovesBoth)
{
    setEnvelope(0, 0.5f, 0.5f, 0.5f, 0.5f);
    auto& gain = view.getView(0);
    const auto peak = geometryOf(0).peak();
    // Two pixels right of the peak, at mid-height, is within reach of both the attack time handle
    // and the attack curve handle.
    const juce::Point<float> start{peak.x + 2.0f, 60.0f};

    // Cleared so that the call indices below count from the press.
    callback.clear();
    Mouse::press(gain, start);
    EXPECT_EQ(gain.getActiveHandles(), (envelope::Handles{TimeHandle::attack, LevelHandle::attackCurve}));
    // Each held handle opens its own gesture before starting its drag, attack first, so calls 0
    // and 2 carry the two parameter indices.
    EXPECT_EQ(callback.operations(),
              (std::vector<std::string>{"beginGesture", "dragStarted", "beginGesture", "dragStarted"}));
    EXPECT_EQ(callback.calls[0].parameterIndex, gainAttack);
    EXPECT_EQ(callback.calls[2].parameterIndex, gainAttackCurve);

    // Right 13 px and down 10 px: the attack lengthens, the curve sags.
    gain.mouseDrag(Mouse::makeEvent(gain, start + juce::Point<float>(13.0f, 10.0f), {}, start, true));
    // Horizontal motion is divided by the time span, 0.3 x 442 = 132.6 px, and vertical motion by
    // the area height, 103 px. Moving down raises the curve value.
    EXPECT_NEAR(parameterValue(gainAttack), 0.5f + 13.0f / 132.6f, 1e-4f);
    EXPECT_NEAR(parameterValue(gainAttackCurve), 0.5f + 10.0f / 103.0f, 1e-4f);

    Mouse::release(gain, start + juce::Point<float>(13.0f, 10.0f), {}, start);
    const auto operations = callback.operations();
    ASSERT_GE(operations.size(), 4u);
    // Only the last four operations are compared because the drag adds calls before them. Each
    // handle ends its drag and then its gesture, in the order they began.
    const std::vector<std::string> last(operations.end() - 4, operations.end());
    EXPECT_EQ(last, (std::vector<std::string>{"dragEnded", "endGesture", "dragEnded", "endGesture"}));
    // After release no handle stays held and the view has left its drag state.
    EXPECT_EQ(gain.getActiveHandles(), envelope::Handles{});
    EXPECT_FALSE(gain.isDragging());
}

TEST_F(EnvelopeViewTest, AltMakesADragTenTimesFinerForBothHandles)
{
    struct Result
    {
        float attackChange, curveChange;
    };
    auto dragFromPeak = [this](bool fine)
    {
        // Each run resets the envelope, so both drags start from 0.5 and their changes can be
        // compared directly.
        setEnvelope(0, 0.5f, 0.5f, 0.5f, 0.5f);
        auto& gain = view.getView(0);
        const juce::Point<float> start{geometryOf(0).peak().x, 60.0f};
        Mouse::press(gain, start);
        // The modifiers passed here turn fine mode on for the second run. Moving 40 right and 30
        // up then gives a tenth of 40 / 132.6 and of -30 / 103.
        gain.mouseDrag(
            Mouse::makeEvent(gain, start + juce::Point<float>(40.0f, -30.0f), {fine}, start, true));
        Result result{parameterValue(gainAttack) - 0.5f, parameterValue(gainAttackCurve) - 0.5f};
        Mouse::release(gain, start + juce::Point<float>(40.0f, -30.0f), {}, start);
        return result;
    };
    const auto coarse = dragFromPeak(false);
    const auto fine = dragFromPeak(true);
    EXPECT_NEAR(coarse.attackChange, 40.0f / 132.6f, 1e-4f);
    EXPECT_NEAR(coarse.curveChange, -30.0f / 103.0f, 1e-4f);
    EXPECT_NEAR(fine.attackChange, coarse.attackChange * 0.1f, 1e-4f);
    EXPECT_NEAR(fine.curveChange, coarse.curveChange * 0.1f, 1e-4f);
}

TEST_F(EnvelopeViewTest, DraggingTheReleaseHandleRightShortensTheSharedReleaseOnEveryPage)
{
    for (int page = 0; page < EnvelopeView::numPages; ++page)
    {
        SCOPED_TRACE(page);
        view.showPage(page);
        setEnvelope(page, 0.3f, 0.3f, 0.5f, 0.6f);
        auto& adsr = view.getView(page);
        // A press exactly at xR takes the release time handle on every page.
        const juce::Point<float> start{geometryOf(page).xR, 50.0f};
        Mouse::press(adsr, start);
        ASSERT_EQ(adsr.getActiveHandles().time, TimeHandle::release);
        adsr.mouseDrag(Mouse::makeEvent(adsr, start + juce::Point<float>(30.0f, 0.0f), {}, start, true));
        Mouse::release(adsr, start + juce::Point<float>(30.0f, 0.0f), {}, start);
        // Moving the release start right leaves less release time: 30 px divided by the page's
        // span, which is 132.6 on gain and 126.6 on the narrower pages.
        EXPECT_NEAR(parameterValue(release), 0.6f - 30.0f / geometryOf(page).span, 1e-4f);

        // Far past the area's edge the value stops at the end of its range.
        Mouse::press(adsr, {geometryOf(page).xR, 50.0f});
        // Moving 2000 px would take the value far below zero, so reading exactly 0 shows it is
        // held to its range.
        adsr.mouseDrag(Mouse::makeEvent(adsr, {geometryOf(page).xR + 2000.0f, 50.0f}, {}, {}, true));
        Mouse::release(adsr, {0.0f, 50.0f});
        EXPECT_FLOAT_EQ(parameterValue(release), 0.0f);
    }
}

TEST_F(EnvelopeViewTest, HostRefreshesRepaintOnlyChangedValuesAndNotWhileDragging)
{
    auto& pitch = view.getView(1);
    // The first refresh draws the page once.
    const int before = pitch.getRepaintCount();
    EXPECT_FALSE(pitch.refreshFromHost(true));
    EXPECT_EQ(pitch.getRepaintCount(), before + 1);
    // The same six values draw the same envelope.
    EXPECT_FALSE(pitch.refreshFromHost(true));
    EXPECT_EQ(pitch.getRepaintCount(), before + 1);

    // A press in the middle of the flat top holds no handle, yet refreshes wait for the release.
    setEnvelope(1, 0.5f, 0.5f, 0.5f, 0.5f);
    // With all values at 0.5, pitch's decay ends at 136.6 and its release starts at 368.7.
    // Pressing at 230 lands on the flat top between them, where no handle reaches.
    Mouse::press(pitch, {230.0f, 20.0f});
    ASSERT_EQ(pitch.getActiveHandles(), envelope::Handles{});
    callback.clear();
    const int pressed = pitch.getRepaintCount();
    // A host change made while the press lasts draws nothing yet.
    setParameter(ADSRView::sustainIndex, 0.9f);
    EXPECT_FALSE(pitch.refreshFromHost(true));
    EXPECT_EQ(pitch.getRepaintCount(), pressed);
    // With no handle held, the drag moves no parameter and so sends no callback.
    pitch.mouseDrag(Mouse::makeEvent(pitch, {260.0f, 40.0f}, {}, juce::Point<float>(230.0f, 20.0f), true));
    EXPECT_TRUE(callback.calls.empty());

    Mouse::release(pitch, {260.0f, 40.0f});
    EXPECT_TRUE(callback.calls.empty());
    const int released = pitch.getRepaintCount();
    // Once released, a refresh repaints once again.
    pitch.refreshFromHost(false);
    EXPECT_EQ(pitch.getRepaintCount(), released + 1);
}

TEST_F(EnvelopeViewTest, ATinyViewSendsNothingWhenDragged)
{
    struct Size
    {
        int page, width, height;
    };
    // Each size leaves its page no envelope area. Page 0 loses 22 px of width and page 1 loses 42,
    // so 22 and 42 wide leave nothing. Page 2 at 30 high loses all its height, and 5 x 5 leaves
    // neither dimension.
    const Size sizes[] = {{0, 22, 133}, {1, 42, 133}, {2, 464, 30}, {3, 5, 5}};
    for (const auto& size : sizes)
    {
        SCOPED_TRACE(juce::String(size.width) + " x " + juce::String(size.height));
        // Times and sustain at 1 and curves at 0.5 give known values, so the checks below can see
        // any of them move.
        setEnvelope(size.page, 1.0f, 1.0f, 1.0f, 1.0f);
        auto& adsr = view.getView(size.page);
        adsr.setBounds(0, 5, size.width, size.height);
        callback.clear();
        Mouse::press(adsr, {0.0f, 0.0f});
        adsr.mouseDrag(Mouse::makeEvent(adsr, {20.0f, 20.0f}, {}, juce::Point<float>(), true));
        Mouse::release(adsr, {20.0f, 20.0f});
        EXPECT_EQ(callback.count("valueChanged"), 0);
        // The page's own attack index plus the shared indices 14 to 16, which include the release
        // at 16.
        for (int index : {adsr.getParameterIndex(TimeHandle::attack), 14, 15, 16})
            EXPECT_FLOAT_EQ(parameterValue(index), 1.0f) << index;
        for (int index : {adsr.getParameterIndex(LevelHandle::attackCurve),
                          adsr.getParameterIndex(LevelHandle::releaseCurve)})
            EXPECT_FLOAT_EQ(parameterValue(index), 0.5f) << index;

        // It still paints without trouble.
        juce::Image image(juce::Image::ARGB, 64, 64, true);
        juce::Graphics g(image);
        // The area is empty, yet paint must still return normally into an ordinary image.
        adsr.paint(g);
    }
}

TEST_F(EnvelopeViewTest, SlidersStartAtTheProcessorsWeightsAndOnlyTheSelectedPageShows)
{
    // The weights are set before the fresh view exists, so it must read them while initialising.
    const int weights[] = {20, 28, 24};
    const float values[] = {0.8f, 0.1f, 0.65f};
    for (int i = 0; i < 3; ++i)
        setParameter(weights[i], values[i]);

    EnvelopeView fresh;
    fresh.initialise(&callback, engine());
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(fresh.getWeightSlider(i).getParameterIndex(), weights[i]);
        EXPECT_EQ(fresh.getWeightSlider(i).getValue(), parameterValue(weights[i]));
        EXPECT_NEAR(fresh.getWeightSlider(i).getValue(), values[i], 1e-6f);
        // Slider i has type i + 1, the number of the page it belongs to. The refresh list holds
        // the sliders in the same order.
        EXPECT_EQ(fresh.getWeightSlider(i).getType(), i + 1);
        EXPECT_EQ(fresh.getWeightRefreshList()[(size_t)i], &fresh.getWeightSlider(i));
        EXPECT_FALSE(fresh.getWeightSlider(i).isHorizontal());
    }

    // The gain page, 0, shows no slider; every other page p shows only slider p - 1.
    for (int page = 0; page < 4; ++page)
    {
        fresh.showPage(page);
        EXPECT_EQ(fresh.getSelectedPage(), page);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(fresh.getView(i).isVisible(), i == page) << page << " view " << i;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(fresh.getWeightSlider(i).isVisible(), i + 1 == page) << page << " slider " << i;
    }
}

// The bar at the editor's size, 25 x 116: track (5.5, 3, 8, 110), centre line at y 58.
TEST(WeightSlider, BarGrowsFromTheCentreInThePagesColour)
{
    // Grey is the empty track colour and the pitch colour fills the bar.
    const auto grey = juce::Colour::fromFloatRGBA(0.25f, 0.25f, 0.25f, 1.0f);
    const auto pitch = juce::Colour(0xff5990dc);
    struct Case
    {
        float value;
        int firstColouredRow, lastColouredRow;
    };
    // The bar runs from the centre row 58 toward the value. A value of 1 fills up to row 3 at the
    // track top, 0.5 colours only the centre row, and 0 fills down to row 113.
    const Case cases[] = {{1.0f, 3, 58}, {0.5f, 58, 58}, {0.0f, 58, 113}};
    for (const auto& c : cases)
    {
        WeightSlider slider;
        slider.setBounds(0, 0, 25, 116);
        slider.setValue(c.value, false);
        const auto image = Snapshots::render(slider);
        for (int y = 0; y < 116; ++y)
        {
            // Column 9 lies wholly inside the track, which spans x 5.5 to 13.5.
            const auto pixel = image.getPixelAt(9, y);
            const bool inTrack = y >= 3 && y < 113;
            const bool coloured = y >= c.firstColouredRow && y <= c.lastColouredRow;
            // Rows outside the track and the bar must stay fully transparent.
            const auto expected = coloured ? pitch : inTrack ? grey : juce::Colours::transparentBlack;
            EXPECT_EQ(pixel.getARGB(), expected.getARGB()) << "value " << c.value << " row " << y;
        }
        // The track's left edge falls half way into pixel 5.
        EXPECT_EQ(image.getPixelAt(4, 30).getAlpha(), 0);
        EXPECT_GT(image.getPixelAt(5, 30).getAlpha(), 0);
        EXPECT_LT(image.getPixelAt(5, 30).getAlpha(), 255);
    }
}
} // namespace
