// Four-lane kernels and biquads beside their plain scalar equivalents, over the same number of
// values. The "per_value" counter is the time per processed value (one lane of one sample).

#include "dsp/core/Biquad.h"
#include "dsp/core/Float4.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
// A multiple of 4, so the 4096 values fill exactly 1024 four-lane vectors and both kinds of
// benchmark process the same count.
constexpr int valueCount = 4096;
constexpr int vectorCount = valueCount / 4;

// Returns 4096 values in [low, high): each step of (high - low) / 4096 is used once, so high
// itself is never reached.
std::vector<float> spreadValues(float low, float high)
{
    std::vector<float> values(valueCount);
    for (int i = 0; i < valueCount; ++i)
    {
        // A scrambled walk over the range, so neighbouring values differ.
        const float t = static_cast<float>((i * 2654435761u) % valueCount) / valueCount;
        // 2654435761 is odd, so multiplying by it modulo 4096 permutes 0..4095 and t takes each
        // multiple of 1/4096 exactly once. For i = 1 the remainder is 2481, t ≈ 0.6057, and over
        // -10..10 the value is about 2.11.
        values[static_cast<std::size_t>(i)] = low + (high - low) * t;
    }
    return values;
}

// Packs consecutive fours: lane j of vector i holds values[4i + j], so values needs at least 4096
// entries.
std::vector<Float4> asVectors(const std::vector<float>& values)
{
    std::vector<Float4> vectors(vectorCount);
    for (int i = 0; i < vectorCount; ++i)
        vectors[static_cast<std::size_t>(i)] = Float4::load(values.data() + 4 * i);
    return vectors;
}

// kIsIterationInvariantRate multiplies 4096 by the iteration count and divides by the elapsed
// time; kInvert turns that rate into seconds per value, so Float4 and scalar rows compare
// directly.
void setPerValueCounter(benchmark::State& state)
{
    state.counters["per_value"] = benchmark::Counter(
        valueCount, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Input is built before the timed loop; DoNotOptimize and ClobberMemory keep the stores to output
// from being dropped as unused.
template <typename Kernel>
void runFloat4(benchmark::State& state, float low, float high, Kernel kernel)
{
    const auto input = asVectors(spreadValues(low, high));
    std::vector<Float4> output(vectorCount);
    for (auto _ : state)
    {
        for (int i = 0; i < vectorCount; ++i)
            output[static_cast<std::size_t>(i)] = kernel(input[static_cast<std::size_t>(i)]);
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    setPerValueCounter(state);
}

template <typename Function>
void runScalar(benchmark::State& state, float low, float high, Function function)
{
    const auto input = spreadValues(low, high);
    std::vector<float> output(valueCount);
    for (auto _ : state)
    {
        for (int i = 0; i < valueCount; ++i)
            output[static_cast<std::size_t>(i)] = function(input[static_cast<std::size_t>(i)]);
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    setPerValueCounter(state);
}

void Float4_cos4(benchmark::State& s)
{
    runFloat4(s, -10.0f, 10.0f, [](Float4 x) { return cos4(x); });
}
void Scalar_stdCos(benchmark::State& s)
{
    runScalar(s, -10.0f, 10.0f, [](float x) { return std::cos(x); });
}
void Float4_sin4(benchmark::State& s)
{
    runFloat4(s, -10.0f, 10.0f, [](Float4 x) { return sin4(x); });
}
void Scalar_stdSin(benchmark::State& s)
{
    runScalar(s, -10.0f, 10.0f, [](float x) { return std::sin(x); });
}
void Float4_exp4(benchmark::State& s)
{
    // Results reach e^20, about 4.85e8, which stays inside float range.
    runFloat4(s, -20.0f, 20.0f, [](Float4 x) { return exp4(x); });
}
void Scalar_stdExp(benchmark::State& s)
{
    runScalar(s, -20.0f, 20.0f, [](float x) { return std::exp(x); });
}
void Float4_log4(benchmark::State& s)
{
    // Strictly positive inputs, from 0.001 to just under 1000.
    runFloat4(s, 0.001f, 1000.0f, [](Float4 x) { return log4(x); });
}
void Scalar_stdLog(benchmark::State& s)
{
    runScalar(s, 0.001f, 1000.0f, [](float x) { return std::log(x); });
}
void Float4_pow4(benchmark::State& s)
{
    // Results run from 0.01^1.7 ≈ 4.0e-4 to just under 10^1.7 ≈ 50.
    runFloat4(s, 0.01f, 10.0f, [](Float4 x) { return pow4(x, Float4(1.7f)); });
}
void Scalar_stdPow(benchmark::State& s)
{
    runScalar(s, 0.01f, 10.0f, [](float x) { return std::pow(x, 1.7f); });
}

// Each Float4 kernel is registered right before its scalar counterpart, so the two rows sit
// together.
BENCHMARK(Float4_cos4);
BENCHMARK(Scalar_stdCos);
BENCHMARK(Float4_sin4);
BENCHMARK(Scalar_stdSin);
BENCHMARK(Float4_exp4);
BENCHMARK(Scalar_stdExp);
BENCHMARK(Float4_log4);
BENCHMARK(Scalar_stdLog);
BENCHMARK(Float4_pow4);
BENCHMARK(Scalar_stdPow);

//==============================================================================

struct ScalarBiquad
{
    // Five coefficients, plus s1 and s2 as the state carried between calls, which start at zero.
    float b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0, s1 = 0, s2 = 0;

    float process(float x) noexcept
    {
        const float y = b0 * x + s1;
        // s1 must be updated before s2 is overwritten, since it reads the previous s2.
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        return y;
    }
};

// Four channels at once: one step filters four values.
void Float4_biquad(benchmark::State& state)
{
    const auto input = asVectors(spreadValues(-1.0f, 1.0f));
    std::vector<Float4> output(vectorCount);
    Biquad filter;
    // Every lane gets the same peak filter, so the four lanes filter four separate signals: lane j
    // sees the values 4i + j.
    filter.setCoefficients(makePeak(Float4(44100.0f), Float4(1000.0f), Float4(0.7f), Float4(2.0f)));
    for (auto _ : state)
    {
        for (int i = 0; i < vectorCount; ++i)
            output[static_cast<std::size_t>(i)] = filter.process(input[static_cast<std::size_t>(i)]);
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    setPerValueCounter(state);
}

void Scalar_biquad(benchmark::State& state)
{
    const auto input = spreadValues(-1.0f, 1.0f);
    std::vector<float> output(valueCount);
    const BiquadCoefficients c = makePeak(Float4(44100.0f), Float4(1000.0f), Float4(0.7f), Float4(2.0f));
    // Lane 0 of the same coefficients, so both benchmarks run one filter; the aggregate
    // initialisation leaves s1 and s2 at zero.
    ScalarBiquad filter{c.b0.lane0(), c.b1.lane0(), c.b2.lane0(), c.a1.lane0(), c.a2.lane0()};
    for (auto _ : state)
    {
        for (int i = 0; i < valueCount; ++i)
            output[static_cast<std::size_t>(i)] = filter.process(input[static_cast<std::size_t>(i)]);
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    setPerValueCounter(state);
}

// Coefficients recomputed every sample, as the voice's body filter does: four lanes per call.
void Float4_makePeak(benchmark::State& state)
{
    const auto frequencies = asVectors(spreadValues(100.0f, 10000.0f));
    // One coefficient set per vector: 1024 sets, each holding four lanes of frequencies.
    std::vector<BiquadCoefficients> output(vectorCount);
    const Float4 rate(44100.0f), q(2.0f), gain(3.0f);
    for (auto _ : state)
    {
        for (int i = 0; i < vectorCount; ++i)
            output[static_cast<std::size_t>(i)] =
                makePeak(rate, frequencies[static_cast<std::size_t>(i)], q, gain);
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    setPerValueCounter(state);
}

void Scalar_makePeak(benchmark::State& state)
{
    const auto frequencies = spreadValues(100.0f, 10000.0f);
    std::vector<ScalarBiquad> output(valueCount);
    for (auto _ : state)
    {
        for (int i = 0; i < valueCount; ++i)
        {
            // 6.2831855f is 2π as a float; at 1000 Hz, w ≈ 0.1425, alpha = sin(w) / 4 ≈ 0.0355 and
            // scale = 1 / (1 + 0.0355 / 1.732) ≈ 0.980.
            const float w = 6.2831855f * frequencies[static_cast<std::size_t>(i)] / 44100.0f;
            const float a = std::sqrt(3.0f);
            const float alpha = std::sin(w) * 0.5f / 2.0f;
            const float cosine = std::cos(w);
            const float scale = 1.0f / (1.0f + alpha / a);
            // ScalarBiquad serves here only as a holder for the five coefficients; b1 and a1 get
            // the same value.
            output[static_cast<std::size_t>(i)] = {(1.0f + alpha * a) * scale, -2.0f * cosine * scale,
                                                   (1.0f - alpha * a) * scale, -2.0f * cosine * scale,
                                                   (1.0f - alpha / a) * scale};
        }
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    setPerValueCounter(state);
}

BENCHMARK(Float4_biquad);
BENCHMARK(Scalar_biquad);
BENCHMARK(Float4_makePeak);
BENCHMARK(Scalar_makePeak);
} // namespace
