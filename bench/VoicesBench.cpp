// Voice rendering cost: one voice, and 24 voices with two unison layers,
// rendering 128-sample blocks at 48 kHz; and the LFO table rebuild.
#include "tests/dsp/voice/LfoCurves.h"
#include "tests/dsp/voice/VoiceTestRig.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 128;
constexpr int WaveVoiceCount = 24;

void renderVoices(benchmark::State& state, int voiceCount, int layers)
{
    namespace P = VoiceParameters;
    VoiceTestRig rig;
    rig.synth.setCurrentPlaybackSampleRate(sampleRate);
    rig.parameter(P::numVoices) = static_cast<float>(layers);
    rig.parameter(P::gainSustain) = 1.0f;
    rig.parameter(P::vowelLfoRange) = 0.05f;
    rig.parameter(P::dynamicsLfoRange) = 0.2f;
    for (int curve = 0; curve < LfoShapeSet::numCurves; ++curve)
        rig.shapes.setCurve(LfoCurves::sine, curve, curve == LfoShapeSet::numCurves - 1);
    for (int v = 0; v < WaveVoiceCount; ++v)
        rig.addVoice();

    // Held notes spread over the range, so every step and layer pair is used.
    for (int v = 0; v < voiceCount; ++v)
        rig.synth.noteOn(1, 45 + v, 0.8f);

    juce::AudioBuffer<float> buffer(2, blockSize);
    const juce::MidiBuffer midi;
    for (int warmUp = 0; warmUp < 400; ++warmUp)
        rig.render(buffer, midi, 0, blockSize);

    juce::ScopedNoDenormals noDenormals;
    for (auto _ : state)
    {
        buffer.clear();
        rig.render(buffer, midi, 0, blockSize);
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
    }

    const auto iterations = static_cast<double>(state.iterations());
    // Seconds of CPU per voice-sample (shown in ns).
    state.counters["time_per_voice_sample"] = benchmark::Counter(
        iterations * voiceCount * blockSize, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Seconds of CPU per second of audio: the share of one core needed in real time.
    state.counters["core_fraction"] = benchmark::Counter(
        iterations * blockSize / sampleRate, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_OneVoiceOneLayer(benchmark::State& state)
{
    renderVoices(state, 1, 1);
}
BENCHMARK(BM_OneVoiceOneLayer);

void BM_OneVoiceTwoLayers(benchmark::State& state)
{
    renderVoices(state, 1, 2);
}
BENCHMARK(BM_OneVoiceTwoLayers);

void BM_TwentyFourVoicesTwoLayers(benchmark::State& state)
{
    renderVoices(state, WaveVoiceCount, 2);
}
BENCHMARK(BM_TwentyFourVoicesTwoLayers);

// The 24 voices of a loaded set with none sounding: the idle check only.
void BM_TwentyFourIdleVoices(benchmark::State& state)
{
    renderVoices(state, 0, 2);
}
BENCHMARK(BM_TwentyFourIdleVoices);

void BM_LfoTableRebuild(benchmark::State& state)
{
    LfoShapeSet shapes;
    const float* curves[2] = {LfoCurves::sine, LfoCurves::square};
    int which = 0;
    for (auto _ : state)
    {
        shapes.setCurve(curves[which], 2, true);
        shapes.beginBlock();
        which ^= 1;
        benchmark::DoNotOptimize(shapes.getBlockTable());
    }
}
BENCHMARK(BM_LfoTableRebuild)->Unit(benchmark::kMillisecond);
} // namespace
