// Painting the kit's busiest widgets at 1x and 2x: what one paint costs the editor's message thread.

#include "widgets/Meters.h"
#include "widgets/SharedFontSet.h"
#include "widgets/THImageKnob.h"
#include "widgets/THList.h"
#include "widgets/THSlider.h"

#include <benchmark/benchmark.h>

namespace
{
// Paints the component's own content (no children) into a canvas at the given scale, once per iteration.
void paintRepeatedly(benchmark::State& state, juce::Component& widget)
{
    // The benchmark argument, 1 or 2 as registered below, is the scale.
    const float scale = (float)state.range(0);
    // The canvas holds the widget at the benchmark scale: the 107 × 42 fader becomes 214 × 84 at
    // 2x. The final true clears it.
    juce::Image canvas(juce::Image::ARGB, juce::roundToInt((float)widget.getWidth() * scale),
                       juce::roundToInt((float)widget.getHeight() * scale), true);
    juce::Graphics g(canvas);
    // The widget paints in its own logical coordinates and the transform maps them onto the larger
    // canvas.
    g.addTransform(juce::AffineTransform::scale(scale));
    for (auto _ : state)
    {
        // Restores the graphics state each pass, so clip or transform changes made by paint do not
        // build up across iterations.
        juce::Graphics::ScopedSaveState saved(g);
        widget.paint(g);
    }
    // Reading a pixel keeps the painting from being dropped as unused work.
    benchmark::DoNotOptimize(canvas.getPixelAt(0, 0));
}

struct ListDelegate : THList::Delegate
{
    void listSelectionChanged(int, int) override {}
    // Fixed popup bounds of 180 × 160, independent of the argument.
    juce::Rectangle<float> getPopupBounds(int) override { return {0.0f, 0.0f, 180.0f, 160.0f}; }
};
} // namespace

static void PaintKnob48(benchmark::State& state)
{
    // Each run sets up its own GUI environment before any widget is created.
    juce::ScopedJuceInitialiser_GUI juce;
    THImageKnob knob;
    knob.setImage("knob_48_front");
    knob.setBounds(0, 0, 48, 48);
    knob.setValue(0.37f, false);
    paintRepeatedly(state, knob);
}
// Each Arg runs the function separately and supplies state.range(0).
BENCHMARK(PaintKnob48)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

static void PaintHorizontalFader(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    THSlider fader;
    fader.setHorizontal(true);
    fader.setHandleImage("fader_handle_horizontal");
    fader.setHandleSize(16, 42);
    fader.setGroove(true);
    fader.setBounds(0, 0, 107, 42);
    fader.setValue(0.6f, false);
    paintRepeatedly(state, fader);
}
BENCHMARK(PaintHorizontalFader)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

static void PaintOpenTextList(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    // Paired with release at the end, after the list is closed.
    SharedFontSet::acquireEmbeddedFonts();
    static const char* const items[] = {"Small Hall", "Large Hall", "Plate",
                                        "Chamber",    "Cathedral",  "Studio"};
    juce::Component owner;
    owner.setSize(400, 300);
    ListDelegate delegate;
    THList list;
    list.initialise(&delegate, &owner, 1, items, 6, 2, false);
    // The list is painted in the state this call leaves it in; closePopup runs before the list,
    // delegate and owner go out of scope.
    list.revealButtonClicked();
    paintRepeatedly(state, list);
    list.closePopup();
    SharedFontSet::release();
}
BENCHMARK(PaintOpenTextList)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

static void PaintMeter22Leds(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    Meters meter;
    meter.setLedCount(22);
    meter.setLedSize(3.0f);
    // 22 LEDs across a 100 × 3 area.
    meter.setBounds(0, 0, 100, 3);
    meter.setLevel(-1.5f);
    paintRepeatedly(state, meter);
}
BENCHMARK(PaintMeter22Leds)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
