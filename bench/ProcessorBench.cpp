#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

#include "processor/FennorAudioProcessor.h"
#include "tests/support/TestDataFolder.h"

// The whole instrument as a host runs it: 48 kHz, 128-sample blocks, all 24 voices sounding with
// two unison layers each, room and reverb on. Reported as the share of one core the audio needs.
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 128;

struct QuietNotifier final : MissingFilesNotifier
{
    void notifyMissingFiles() override {}
};

struct Instrument
{
    Instrument() : processor(FennorAudioProcessor::Environment{data.getRoot(), &notifier})
    {
        processor.setPlayConfigDetails(0, 2, sampleRate, blockSize);
        processor.getParameterObject(ParameterIndex::numVoices)->setValueNotifyingHost(1.0f);
        processor.getParameterObject(ParameterIndex::roomLevel)->setValueNotifyingHost(0.5f);
        processor.getParameterObject(ParameterIndex::reverbLevel)->setValueNotifyingHost(0.5f);
        processor.setLegatoEnabled(false);
        processor.prepareToPlay(sampleRate, blockSize);
    }

    juce::ScopedJuceInitialiser_GUI juce;
    TestDataFolder data;
    QuietNotifier notifier;
    FennorAudioProcessor processor;
};

void reportCoreShare(benchmark::State& state, int64_t samples)
{
    state.SetItemsProcessed(samples);
    state.counters["core_share"] = benchmark::Counter(
        (double)samples / sampleRate, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void FullInstrument24VoicesTwoLayers(benchmark::State& state)
{
    Instrument instrument;
    auto& processor = instrument.processor;
    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;
    for (int i = 0; i < FennorAudioProcessor::numVoices; ++i)
        midi.addEvent(juce::MidiMessage::noteOn(1, 36 + 2 * i, (juce::uint8)100), i);
    processor.processBlock(buffer, midi);
    midi.clear();
    for (int i = 0; i < 200; ++i)
        processor.processBlock(buffer, midi); // past the attacks

    int64_t samples = 0;
    for (auto _ : state)
    {
        processor.processBlock(buffer, midi);
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
        samples += blockSize;
    }
    reportCoreShare(state, samples);
}
BENCHMARK(FullInstrument24VoicesTwoLayers)->Unit(benchmark::kMicrosecond);

void OutputChainAlone(benchmark::State& state)
{
    Instrument instrument;
    auto& processor = instrument.processor;
    std::vector<float> left(blockSize), right(blockSize);
    juce::Random random(7);
    int64_t samples = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < blockSize; ++i)
            left[(size_t)i] = right[(size_t)i] = random.nextFloat() * 0.2f - 0.1f;
        processor.processOutputChain(left.data(), right.data(), blockSize);
        benchmark::DoNotOptimize(left.data());
        samples += blockSize;
    }
    reportCoreShare(state, samples);
}
BENCHMARK(OutputChainAlone)->Unit(benchmark::kMicrosecond);

void ConstructProcessor(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    TestDataFolder data;
    QuietNotifier notifier;
    for (auto _ : state)
    {
        FennorAudioProcessor processor(FennorAudioProcessor::Environment{data.getRoot(), &notifier});
        benchmark::DoNotOptimize(&processor);
    }
}
BENCHMARK(ConstructProcessor)->Unit(benchmark::kMillisecond)->Iterations(10);
} // namespace
