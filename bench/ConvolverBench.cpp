/*
 * Builds a stereo impulse response of exponentially decaying noise, loads it into a
 * PartitionedConvolver once, then times process on a fresh block of noise in each iteration. The
 * response must be set before the timed loop, and the fixed seed gives the same response and input
 * on every run. Besides items per second, core_share reports the CPU seconds spent per second of
 * audio.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "dsp/core/PartitionedConvolver.h"

// The room convolver alone on the longest room's response (0.462 s) at the rate and block size of
// the arguments. Its cost per sample should not depend on the block size.
namespace
{
void RoomConvolver(benchmark::State& state)
{
    const double rate = (double)state.range(0);
    const int block = (int)state.range(1);
    // At 48000 Hz this is lround(22176.0) = 22176 samples; at 192000 Hz it is 88704.
    const int length = (int)std::lround(0.462 * rate);
    std::mt19937 generator(1);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    std::vector<float> left((size_t)length), right((size_t)length);
    for (int i = 0; i < length; ++i)
    {
        // Falls from 1 at the first sample to about e^-6, roughly 0.0025 or -52 dB, at the last.
        const float decay = std::exp(-6.0f * (float)i / (float)length);
        left[(size_t)i] = noise(generator) * decay;
        right[(size_t)i] = noise(generator) * decay;
    }
    PartitionedConvolver convolver;
    convolver.setResponse(left.data(), right.data(), length);

    std::vector<float> signalLeft((size_t)block), signalRight((size_t)block);
    int64_t samples = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < block; ++i)
            signalLeft[(size_t)i] = signalRight[(size_t)i] = noise(generator) * 0.1f;
        convolver.process(signalLeft.data(), signalRight.data(), block);
        benchmark::DoNotOptimize(signalLeft.data());
        samples += block;
    }
    state.SetItemsProcessed(samples);
    state.counters["core_share"] =
        benchmark::Counter((double)samples / rate, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(RoomConvolver)
    ->ArgNames({"rate", "block"})
    ->Args({48000, 1})
    ->Args({48000, 16})
    ->Args({48000, 128})
    ->Args({48000, 512})
    ->Args({48000, 16384})
    ->Args({192000, 1})
    ->Args({192000, 128})
    ->Args({192000, 512});
} // namespace
