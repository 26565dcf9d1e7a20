/*
 * Times ReverbEngine for each of three algorithms on one 128-sample stereo block, the same engine
 * fed those 128 samples in shorter host blocks, and juce::Reverb with its default settings. Every
 * timed iteration first copies a fixed block of noise into the work buffers, so each pass starts
 * from the same input. All three report perSample and a min statistic over repetitions.
 */
#include "dsp/reverb/ReverbEngine.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

// The reverb on stereo 128-sample blocks at 48 kHz, beside JUCE's Freeverb-style reverb in the same run.
// "perSample" is the time per stereo sample.

namespace
{
constexpr double benchRate = 48000.0;
constexpr int benchBlock = 128;

// Seeded with 1, so the noise, within ±0.5, is the same in every benchmark and run; it is built
// before the timed loop.
struct StereoNoise
{
    std::vector<float> left, right;

    StereoNoise() : left(benchBlock), right(benchBlock)
    {
        std::mt19937 generator(1);
        std::uniform_real_distribution<float> distribution(-0.5f, 0.5f);
        for (int i = 0; i < benchBlock; ++i)
        {
            left[i] = distribution(generator);
            right[i] = distribution(generator);
        }
    }
};

// 128 samples per iteration, multiplied by the iteration count and divided by the elapsed time,
// then inverted into seconds per stereo sample.
void reportPerSample(benchmark::State& state)
{
    state.counters["perSample"] = benchmark::Counter(
        benchBlock, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void reverbEngine(benchmark::State& state)
{
    ReverbEngine engine(0.01f, 1.3f, 0.8f, 0.7f, 0.2f);
    // The algorithm comes from range(0), which is 0, 1 or 2, and is set before prepare.
    engine.setAlgorithm(static_cast<int>(state.range(0)));
    engine.prepare(static_cast<float>(benchRate));

    const StereoNoise noise;
    std::vector<float> left(benchBlock), right(benchBlock);
    // The warm-up below runs on these buffers while they are still zero: 64 × 128 = 8192 samples,
    // about 0.17 s at 48 kHz.
    float* channels[2] = {left.data(), right.data()};

    // Past the ramps and the pre-delay fade that follow a prepare: the steady cost.
    for (int b = 0; b < 64; ++b)
        engine.process(channels, benchBlock, 2);

    for (auto _ : state)
    {
        std::copy(noise.left.begin(), noise.left.end(), left.begin());
        std::copy(noise.right.begin(), noise.right.end(), right.begin());
        engine.process(channels, benchBlock, 2);
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
    }
    reportPerSample(state);
}

// The same 128 samples per iteration, taken in host blocks of state.range(1) samples: what short blocks
// add to the steady cost.
void reverbEngineInBlocks(benchmark::State& state)
{
    ReverbEngine engine(0.01f, 1.3f, 0.8f, 0.7f, 0.2f);
    engine.setAlgorithm(static_cast<int>(state.range(0)));
    engine.prepare(static_cast<float>(benchRate));
    const int block = static_cast<int>(state.range(1));

    const StereoNoise noise;
    std::vector<float> left(benchBlock), right(benchBlock);

    for (int b = 0; b < 64; ++b)
    {
        float* channels[2] = {left.data(), right.data()};
        engine.process(channels, benchBlock, 2);
    }

    for (auto _ : state)
    {
        std::copy(noise.left.begin(), noise.left.end(), left.begin());
        std::copy(noise.right.begin(), noise.right.end(), right.begin());
        // Chunks of block samples at successive offsets: block 16 makes 8 calls starting at 0, 16,
        // …, 112, and block 1 makes 128; std::min trims the last chunk when block does not divide
        // 128.
        for (int start = 0; start < benchBlock; start += block)
        {
            float* channels[2] = {left.data() + start, right.data() + start};
            engine.process(channels, std::min(block, benchBlock - start), 2);
        }
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
    }
    reportPerSample(state);
}

void juceReverb(benchmark::State& state)
{
    juce::Reverb reverb;
    // No warm-up here, unlike the engine benchmarks, and the parameters stay at their defaults.
    reverb.setSampleRate(benchRate);

    const StereoNoise noise;
    std::vector<float> left(benchBlock), right(benchBlock);

    for (auto _ : state)
    {
        std::copy(noise.left.begin(), noise.left.end(), left.begin());
        std::copy(noise.right.begin(), noise.right.end(), right.begin());
        reverb.processStereo(left.data(), right.data(), benchBlock);
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
    }
    reportPerSample(state);
}
// On a busy machine the fastest of several repetitions is the steadiest figure.
double fastest(const std::vector<double>& values)
{
    // The smallest timing across the repetitions becomes the "min" row.
    return *std::min_element(values.begin(), values.end());
}

BENCHMARK(reverbEngine)->Name("ReverbEngine/algorithm")->DenseRange(0, 2)->ComputeStatistics("min", fastest);
// ArgsProduct gives nine runs: each algorithm with blocks of 1, 16 and 128.
BENCHMARK(reverbEngineInBlocks)
    ->Name("ReverbEngineInBlocks")
    ->ArgNames({"algorithm", "block"})
    ->ArgsProduct({{0, 1, 2}, {1, 16, 128}})
    ->ComputeStatistics("min", fastest);
BENCHMARK(juceReverb)->Name("JuceReverb")->ComputeStatistics("min", fastest);
} // namespace
