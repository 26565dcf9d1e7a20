// Painting the envelope area as the editor's timer makes it repaint: the selected page's envelope
// with its handles and weight slider over the faint copies of the other three, at 100 % and 200 %.

#include "editor/EnvelopeView.h"
#include "tests/support/FakeEngineControl.h"

#include <benchmark/benchmark.h>

namespace
{
// Reads the engine's parameters, as the editor does.
class ParameterReader : public THUICallback
{
public:
    explicit ParameterReader(EngineControl& engineToRead) : engine(engineToRead) {}
    float getValue(int index) override { return engine.getHostParameter(index)->getValue(); }

private:
    EngineControl& engine;
};

void EnvelopeViewPaint(benchmark::State& state)
{
    const int page = (int)state.range(0);
    const float scale = (float)state.range(1);

    juce::ScopedJuceInitialiser_GUI juce;
    const auto folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                            .getChildFile("tovi_bench_" + juce::Uuid().toDashedString());
    {
        FakeEngineControl engine(folder);
        // Every envelope with its own shape, the weights away from the centre.
        for (int index : {11, 12, 13, 17, 18, 19, 21, 22, 23, 25, 26, 27})
            engine.getHostParameter(index)->setValueNotifyingHost(0.2f + 0.05f * (float)(index % 13));
        for (int index : {14, 15, 16, 20, 24, 28})
            engine.getHostParameter(index)->setValueNotifyingHost(0.7f);

        ParameterReader reader(engine);
        EnvelopeView view;
        view.initialise(&reader, engine);
        view.setBounds(0, 0, 464, 130);
        view.showPage(page);

        juce::Image image(juce::Image::ARGB, juce::roundToInt(464 * scale), juce::roundToInt(130 * scale),
                          true);
        for (auto _ : state)
        {
            juce::Graphics g(image);
            g.addTransform(juce::AffineTransform::scale(scale));
            g.fillAll(juce::Colour(0xff0e0f11));
            view.paintEntireComponent(g, false);
            benchmark::DoNotOptimize(image.getPixelAt(10, 10));
        }
    }
    folder.deleteRecursively();
}

// Arguments: page (0 gain, 1 pitch), scale (1 or 2).
BENCHMARK(EnvelopeViewPaint)
    ->ArgNames({"page", "scale"})
    ->Args({0, 1})
    ->Args({0, 2})
    ->Args({1, 1})
    ->Args({1, 2})
    ->Unit(benchmark::kMicrosecond);
} // namespace
