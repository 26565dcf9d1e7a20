// The editor window: opening it (cold, with every image decoded again, and with the image cache warm),
// one timer tick (steady, with every parameter moved, and with the meters moving) with the widgets it
// repaints, a tick with the painting it causes, and painting the whole window and the area of the
// meters and the envelope, which playing and automation repaint most, at 100 % and 200 %.

#include "editor/FennorAudioProcessorEditor.h"
#include "processor/FennorAudioProcessor.h"
#include "tests/support/TestDataFolder.h"
#include "tests/support/WindowRepaints.h"

#include <benchmark/benchmark.h>

namespace
{
struct RecordingNotifier final : MissingFilesNotifier
{
    void notifyMissingFiles() override {}
};

// When moving, output peaks of +3 dB and silence by turns: the meters fall from 3 dB to 2 dB and rise
// again, across the threshold of their second-to-last LED, so every tick lights another number of
// LEDs on both.
struct MeteredProcessor final : FennorAudioProcessor
{
    using FennorAudioProcessor::FennorAudioProcessor;

    float takeOutputPeak(int channel) noexcept override
    {
        if (!moving)
            return FennorAudioProcessor::takeOutputPeak(channel);
        const bool loud = ticks % 2 == 0;
        if (channel == 1)
            ++ticks;
        return loud ? juce::Decibels::decibelsToGain(3.0f) : 0.0f;
    }

    bool moving = false;
    std::uint64_t ticks = 0;
};

// A processor over a temporary data folder, prepared as a host would.
struct Instrument
{
    Instrument() : processor(FennorAudioProcessor::Environment{data.getRoot(), &notifier})
    {
        processor.setPlayConfigDetails(0, 2, 48000.0, 512);
        processor.prepareToPlay(48000.0, 512);
    }

    RecordingNotifier notifier;
    TestDataFolder data;
    MeteredProcessor processor;
};

int countRepaints(FennorAudioProcessorEditor& editor)
{
    int count = editor.getMeter(0).getRepaintCount() + editor.getMeter(1).getRepaintCount() +
                editor.getReadOut().getRepaintCount();
    for (auto* widget : editor.getRefreshList())
        count += widget->getRepaintCount();
    for (int page = 0; page < FennorAudioProcessorEditor::numPages; ++page)
        count += editor.getEnvelopeView().getView(page).getRepaintCount();
    for (int s = 0; s < EnvelopeView::numWeightSliders; ++s)
        count += editor.getEnvelopeView().getWeightSlider(s).getRepaintCount();
    for (int f = 0; f < SettingsPopup::numFaders; ++f)
        count += editor.getSettingsPopup().getFader(f).getRepaintCount();
    for (int p = 0; p < FennorAudioProcessorEditor::numPopups; ++p)
        for (int r = 0; r < ModulationPopup::numRows; ++r)
            count += editor.getModulationPopup(p).getFader(r).getRepaintCount();
    return count;
}

void EditorOpen(benchmark::State& state)
{
    const bool warm = state.range(0) != 0;
    juce::ScopedJuceInitialiser_GUI juce;
    {
        Instrument instrument;
        if (warm)
            FennorAudioProcessorEditor(instrument.processor, instrument.processor);
        for (auto _ : state)
        {
            if (!warm)
            {
                state.PauseTiming();
                juce::ImageCache::releaseUnusedImages();
                state.ResumeTiming();
            }
            FennorAudioProcessorEditor editor(instrument.processor, instrument.processor);
            benchmark::DoNotOptimize(editor.getWidth());
        }
    }
}
BENCHMARK(EditorOpen)->ArgName("warm")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One tick of the editor's timer. mode 0: nothing moves (an idle open editor); 1: every parameter
// moved since the last tick; 2: the meters moving, another LED on every tick.
void EditorTimerTick(benchmark::State& state)
{
    const int mode = (int)state.range(0);
    juce::ScopedJuceInitialiser_GUI juce;
    {
        Instrument instrument;
        auto& processor = instrument.processor;
        FennorAudioProcessorEditor editor(processor, processor);
        editor.setVisible(true);
        editor.timerCallback();
        processor.moving = mode == 2;
        int repaintsBefore = countRepaints(editor);
        std::int64_t ticks = 0;
        float value = 0.3f;
        for (auto _ : state)
        {
            if (mode == 1)
            {
                value = value == 0.3f ? 0.7f : 0.3f;
                for (int i = 0; i < numParameters; ++i)
                    processor.getHostParameter(i)->setValue(value);
            }
            editor.timerCallback();
            ++ticks;
        }
        state.counters["repaints_per_tick"] =
            (double)(countRepaints(editor) - repaintsBefore) / (double)ticks;
    }
}
BENCHMARK(EditorTimerTick)->ArgName("mode")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// One tick and the painting it causes, as a window would do it: the area the tick repainted, drawn at
// 100 % or 200 %. mode 0: nothing moves; 2: the meters moving, another LED on every tick.
void EditorTickAndPaint(benchmark::State& state)
{
    const int mode = (int)state.range(0);
    const float scale = (float)state.range(1);
    juce::ScopedJuceInitialiser_GUI juce;
    {
        Instrument instrument;
        auto& processor = instrument.processor;
        FennorAudioProcessorEditor editor(processor, processor);
        editor.setVisible(true);
        editor.timerCallback();
        auto* dirty = new WindowRepaints; // the editor owns it
        editor.setCachedComponentImage(dirty);
        processor.moving = mode == 2;
        juce::Image image(juce::Image::ARGB, juce::roundToInt(1024 * scale), juce::roundToInt(335 * scale),
                          true);
        for (auto _ : state)
        {
            dirty->areas.clear();
            editor.timerCallback();
            if (!dirty->areas.isEmpty())
            {
                juce::Graphics g(image);
                g.addTransform(juce::AffineTransform::scale(scale));
                g.reduceClipRegion(dirty->areas);
                editor.paintEntireComponent(g, true);
            }
            benchmark::DoNotOptimize(image.getPixelAt(10, 10));
        }
    }
}
BENCHMARK(EditorTickAndPaint)
    ->ArgNames({"mode", "scale"})
    ->Args({0, 1})
    ->Args({0, 2})
    ->Args({2, 1})
    ->Args({2, 2})
    ->Unit(benchmark::kMicrosecond);

// Painting the editor into an image: the whole window, or only the area of the two meters and the
// envelope.
void EditorPaint(benchmark::State& state)
{
    const bool tickArea = state.range(0) != 0;
    const float scale = (float)state.range(1);
    juce::ScopedJuceInitialiser_GUI juce;
    {
        Instrument instrument;
        FennorAudioProcessorEditor editor(instrument.processor, instrument.processor);
        editor.setVisible(true);
        editor.timerCallback();
        juce::Image image(juce::Image::ARGB, juce::roundToInt(1024 * scale), juce::roundToInt(335 * scale),
                          true);
        juce::RectangleList<int> area;
        area.add(editor.getMeter(0).getBounds());
        area.add(editor.getMeter(1).getBounds());
        area.add(editor.getEnvelopeView().getBounds());
        for (auto _ : state)
        {
            juce::Graphics g(image);
            g.addTransform(juce::AffineTransform::scale(scale));
            if (tickArea)
                g.reduceClipRegion(area);
            editor.paintEntireComponent(g, false);
            benchmark::DoNotOptimize(image.getPixelAt(10, 10));
        }
    }
}
BENCHMARK(EditorPaint)
    ->ArgNames({"tick_area", "scale"})
    ->Args({0, 1})
    ->Args({0, 2})
    ->Args({1, 1})
    ->Args({1, 2})
    ->Unit(benchmark::kMicrosecond);
} // namespace
