// Pixel probes of the envelope area: the faint copies of the pages not shown lie behind the selected
// envelope, tinted in their own page's colour; a held handle, time or curve, is drawn with its active
// image over its segment in the highlight colour.
// Snapshots under <build>/snapshots/envelope-probes/.

#include "editor/EnvelopeView.h"
#include "tests/editor/EditorPartsTestSupport.h"
#include "widgets/ImageResources.h"

namespace
{
namespace Mouse = MouseSimulation;
const juce::String area = "envelope-probes";
const juce::Colour ground{0xff0e0f11};

bool isNear(juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs(a.getRed() - b.getRed()) <= tolerance &&
           std::abs(a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs(a.getBlue() - b.getBlue()) <= tolerance;
}

int distance(juce::Colour a, juce::Colour b)
{
    return std::abs(a.getRed() - b.getRed()) + std::abs(a.getGreen() - b.getGreen()) +
           std::abs(a.getBlue() - b.getBlue());
}

// The middle of a quadratic curve from a to b.
juce::Point<float> curveMiddle(juce::Point<float> a, juce::Point<float> control, juce::Point<float> b)
{
    return a * 0.25f + control * 0.5f + b * 0.25f;
}

class EnvelopeProbeTest : public EditorPartsTest
{
protected:
    EnvelopeProbeTest()
    {
        // Gain low on its sustain; pitch quick to its top; dynamics and vowel slow, so their rising
        // attacks are far from the probes.
        for (const auto& [index, value] :
             {std::pair{13, 0.3f}, {19, 0.3f}, {27, 1.0f}, {23, 1.0f}, {14, 0.3f}, {15, 0.2f}, {16, 0.3f}})
            setParameter(index, value);
        for (int curve : {11, 12, 17, 18, 21, 22, 25, 26})
            setParameter(curve, 0.5f);
        view.initialise(&callback, engine());
        view.setBounds(0, 0, 464, 130); // the editor's size
        parent.addAndMakeVisible(view);
    }

    EnvelopeView view;
};

TEST_F(EnvelopeProbeTest, ThePagesNotShownLieBehindAsFaintCopiesInTheirColours)
{
    // Copies are drawn in the selected view's area, in the envelope area's own coordinates.
    struct Probe
    {
        const char* what;
        int selectedPage;
        juce::Point<int> at;
        juce::Colour page; // the copy's colour, drawn at a tenth
    };
    const Probe probes[] = {
        // Gain's sustain line, 103 x 0.8 below the top of the pitch page's area.
        {"gain copy behind pitch", 1, {240, 92}, juce::Colour(0xffd0021b)},
        // Pitch's flat top, before the slow dynamics and vowel attacks reach theirs.
        {"pitch copy behind gain", 0, {100, 10}, juce::Colour(0xff4a90e2)},
    };
    for (const auto& probe : probes)
    {
        SCOPED_TRACE(probe.what);
        view.showPage(probe.selectedPage);
        EXPECT_TRUE(Snapshots::write(
            view, area, juce::String("copies-behind-page-") + juce::String(probe.selectedPage), ground));
        const auto image = Snapshots::render(view, 1.0f, ground);
        const auto expected = ground.interpolatedWith(probe.page, 0.1f);
        const auto shown = image.getPixelAt(probe.at.x, probe.at.y);
        EXPECT_TRUE(isNear(shown, expected, 3)) << shown.toDisplayString(false) << " where "
                                                << expected.toDisplayString(false) << " was expected";

        // The selected page draws nothing there itself.
        auto& selected = view.getView(probe.selectedPage);
        const auto own = Snapshots::render(selected, 1.0f, ground);
        EXPECT_EQ(own.getPixelAt(probe.at.x, probe.at.y - selected.getY()), ground);
    }
}

TEST_F(EnvelopeProbeTest, AHeldHandleShowsItsActiveImageAndItsSegmentLightsUp)
{
    view.showPage(1);
    auto& pitch = view.getView(1);
    const auto geometry = envelope::computeGeometry(pitch.getEnvelopeArea(), pitch.getPage(),
                                                    {0.3f, 0.3f, 0.2f, 0.3f, 0.5f, 0.5f});
    struct Hold
    {
        const char* what;
        float pressX;
        envelope::Handles held;
        juce::Point<float> handle;
        const char *plainImage, *activeImage;
        juce::Point<float> onSegment; // the held segment, away from every handle
    };
    // Well right of the peak the attack time alone is taken; at the very end, the release curve alone.
    const Hold holds[] = {
        {"pitch-attack-held",
         geometry.xA + 20.0f,
         {envelope::TimeHandle::attack, envelope::LevelHandle::none},
         geometry.peak(),
         "handle",
         "handle_active",
         curveMiddle({geometry.x0, geometry.bottom}, geometry.attackControl(), geometry.peak())},
        {"pitch-release-curve-held",
         geometry.xE - 3.0f,
         {envelope::TimeHandle::none, envelope::LevelHandle::releaseCurve},
         geometry.releaseCurveHandle(),
         "handle_curve",
         "handle_curve_active",
         curveMiddle(geometry.releaseStart(), geometry.releaseControl(), {geometry.xE, geometry.bottom})},
    };
    const auto highlight = juce::Colours::yellow;
    for (const auto& hold : holds)
    {
        SCOPED_TRACE(hold.what);
        const auto square =
            juce::Rectangle<float>(ADSRView::handleSize, ADSRView::handleSize).withCentre(hold.handle);
        // The two images as they would be drawn there; the probe is the pixel, opaque in both so that
        // no stroke shows through, where they differ most.
        const auto drawn = [&](const char* name)
        {
            juce::Image image(juce::Image::ARGB, pitch.getWidth(), pitch.getHeight(), true);
            juce::Graphics g(image);
            g.drawImage(loadImageResource(name), square, juce::RectanglePlacement::stretchToFit);
            return image;
        };
        const auto plain = drawn(hold.plainImage);
        const auto active = drawn(hold.activeImage);
        juce::Point<int> probe;
        int largest = -1;
        for (int y = (int)square.getY(); y < (int)square.getBottom(); ++y)
            for (int x = (int)square.getX(); x < (int)square.getRight(); ++x)
                if (plain.getPixelAt(x, y).getAlpha() == 255 && active.getPixelAt(x, y).getAlpha() == 255)
                    if (const int d = distance(plain.getPixelAt(x, y), active.getPixelAt(x, y)); d > largest)
                    {
                        largest = d;
                        probe = {x, y};
                    }
        ASSERT_GT(largest, 60) << "the two handle images look alike";
        const auto plainColour = plain.getPixelAt(probe.x, probe.y);
        const auto activeColour = active.getPixelAt(probe.x, probe.y);

        // The segment's pixel most covered by the envelope's own stroke, near the chosen point.
        const auto notHeld = Snapshots::render(pitch, 1.0f, ground);
        juce::Point<int> segment;
        int strongest = -1;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
            {
                const auto at = hold.onSegment.roundToInt() + juce::Point<int>(dx, dy);
                if (const int d = distance(notHeld.getPixelAt(at.x, at.y), ground); d > strongest)
                {
                    strongest = d;
                    segment = at;
                }
            }
        EXPECT_TRUE(isNear(notHeld.getPixelAt(probe.x, probe.y), plainColour, 4));
        EXPECT_TRUE(isNear(notHeld.getPixelAt(segment.x, segment.y), pitch.getColour(), 40));

        const juce::Point<float> press{hold.pressX, 60.0f};
        Mouse::press(pitch, press);
        ASSERT_EQ(pitch.getActiveHandles(), hold.held);
        EXPECT_TRUE(Snapshots::write(view, area, hold.what, ground));
        const auto held = Snapshots::render(pitch, 1.0f, ground);
        EXPECT_TRUE(isNear(held.getPixelAt(probe.x, probe.y), activeColour, 4))
            << held.getPixelAt(probe.x, probe.y).toDisplayString(false) << " at " << probe.toString();
        EXPECT_TRUE(isNear(held.getPixelAt(segment.x, segment.y), highlight, 40))
            << held.getPixelAt(segment.x, segment.y).toDisplayString(false) << " at " << segment.toString();
        Mouse::release(pitch, press);

        const auto released = Snapshots::render(pitch, 1.0f, ground);
        EXPECT_TRUE(isNear(released.getPixelAt(probe.x, probe.y), plainColour, 4));
        EXPECT_TRUE(isNear(released.getPixelAt(segment.x, segment.y), pitch.getColour(), 40));
    }
}
} // namespace
