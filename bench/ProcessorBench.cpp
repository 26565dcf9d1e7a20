#include <algorithm>
#include <vector>

#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

#include "processor/FennorAudioProcessor.h"
#include "tests/support/TestDataFolder.h"

// The whole instrument as a host runs it: all 24 voices sounding with two unison layers each, room
// and reverb on. Reported as the share of one core the audio needs.
namespace
{
constexpr double defaultRate = 48000.0;
constexpr int defaultBlock = 128;

struct QuietNotifier final : MissingFilesNotifier
{
    void notifyMissingFiles() override {}
};

struct Instrument
{
    explicit Instrument(double rate = defaultRate, int block = defaultBlock)
        : sampleRate(rate), blockSize(block),
          processor(FennorAudioProcessor::Environment{data.getRoot(), &notifier})
    {
        processor.setPlayConfigDetails(0, 2, sampleRate, blockSize);
        processor.getParameterObject(ParameterIndex::numVoices)->setValueNotifyingHost(1.0f);
        processor.getParameterObject(ParameterIndex::roomLevel)->setValueNotifyingHost(0.5f);
        processor.getParameterObject(ParameterIndex::reverbLevel)->setValueNotifyingHost(0.5f);
        processor.setLegatoEnabled(false);
        processor.prepareToPlay(sampleRate, blockSize);
    }

    juce::ScopedJuceInitialiser_GUI juce;
    double sampleRate;
    int blockSize;
    TestDataFolder data;
    QuietNotifier notifier;
    FennorAudioProcessor processor;
};

void reportCoreShare(benchmark::State& state, int64_t samples, double sampleRate)
{
    state.SetItemsProcessed(samples);
    state.counters["core_share"] = benchmark::Counter(
        (double)samples / sampleRate, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// On a shared machine the fastest of several repetitions is the steadiest figure: interference
// only ever adds time.
double fastest(const std::vector<double>& values)
{
    return *std::min_element(values.begin(), values.end());
}

// The 24-note chord with two layers per voice, at the rate and host block size of the arguments.
void FullInstrument24VoicesTwoLayers(benchmark::State& state)
{
    Instrument instrument((double)state.range(0), (int)state.range(1));
    auto& processor = instrument.processor;
    const int blockSize = instrument.blockSize;
    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;
    for (int i = 0; i < FennorAudioProcessor::numVoices; ++i)
        midi.addEvent(juce::MidiMessage::noteOn(1, 36 + 2 * i, (juce::uint8)100), 0);
    processor.processBlock(buffer, midi);
    midi.clear();
    const int warmUpSamples = (int)(0.5 * instrument.sampleRate); // past the attacks
    for (int done = 0; done < warmUpSamples; done += blockSize)
        processor.processBlock(buffer, midi);

    int64_t samples = 0;
    for (auto _ : state)
    {
        processor.processBlock(buffer, midi);
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
        samples += blockSize;
    }
    reportCoreShare(state, samples, instrument.sampleRate);
}
BENCHMARK(FullInstrument24VoicesTwoLayers)
    ->Unit(benchmark::kMicrosecond)
    ->ArgNames({"rate", "block"})
    ->ComputeStatistics("min", fastest)
    ->Args({48000, 128})
    ->Args({96000, 128})
    ->Args({192000, 128})
    ->Args({48000, 1})
    ->Args({48000, 16})
    ->Args({48000, 512})
    ->Args({48000, 16384});

// Nothing sounding: the chord was released long enough ago for room and reverb tails to be gone.
void IdleInstrumentAfterTails(benchmark::State& state)
{
    Instrument instrument;
    auto& processor = instrument.processor;
    juce::AudioBuffer<float> buffer(2, defaultBlock);
    juce::MidiBuffer midi;
    for (int i = 0; i < 6; ++i)
        midi.addEvent(juce::MidiMessage::noteOn(1, 48 + 3 * i, (juce::uint8)100), 0);
    processor.processBlock(buffer, midi);
    midi.clear();
    for (int done = 0; done < (int)defaultRate; done += defaultBlock)
        processor.processBlock(buffer, midi);
    for (int i = 0; i < 6; ++i)
        midi.addEvent(juce::MidiMessage::noteOff(1, 48 + 3 * i), 0);
    processor.processBlock(buffer, midi);
    midi.clear();
    for (int done = 0; done < (int)(30.0 * defaultRate); done += defaultBlock)
        processor.processBlock(buffer, midi);

    int64_t samples = 0;
    for (auto _ : state)
    {
        processor.processBlock(buffer, midi);
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
        samples += defaultBlock;
    }
    reportCoreShare(state, samples, defaultRate);
}
BENCHMARK(IdleInstrumentAfterTails)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", fastest);

void OutputChainAlone(benchmark::State& state)
{
    Instrument instrument;
    auto& processor = instrument.processor;
    std::vector<float> left(defaultBlock), right(defaultBlock);
    juce::Random random(7);
    int64_t samples = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < defaultBlock; ++i)
            left[(size_t)i] = right[(size_t)i] = random.nextFloat() * 0.2f - 0.1f;
        processor.processOutputChain(left.data(), right.data(), defaultBlock);
        benchmark::DoNotOptimize(left.data());
        samples += defaultBlock;
    }
    reportCoreShare(state, samples, defaultRate);
}
BENCHMARK(OutputChainAlone)->Unit(benchmark::kMicrosecond);

// Activation at a new rate, which builds every room's convolver for it.
void ActivateAtNewRate(benchmark::State& state)
{
    Instrument instrument;
    bool atArgumentRate = false;
    for (auto _ : state)
    {
        atArgumentRate = !atArgumentRate;
        const double rate = atArgumentRate ? (double)state.range(0) : 44100.0;
        instrument.processor.prepareToPlay(rate, defaultBlock);
    }
}
BENCHMARK(ActivateAtNewRate)->Unit(benchmark::kMillisecond)->ArgName("rate")->Arg(48000)->Arg(192000);

// Construction and destruction together, as a host scanning or loading the plug-in pays them.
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
