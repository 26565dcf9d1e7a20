#pragma once

#include "dsp/core/Float4.h"

#include <atomic>
#include <cstdint>

// Marsaglia's xorshift128 generator giving floats from -1 to 1 (both ends can occur).
//
// The module keeps one state for every voice of every plug-in instance in the process, seeded once
// when the module loads and never reseeded, so the sequence depends on every draw made before.
// Its four words are atomics updated with relaxed order: a single thread sees exactly the xorshift
// sequence, and audio threads of several instances may draw at once without a data race (their draws
// may then interleave or repeat, but every value stays in range).
class RandomState
{
public:
    constexpr RandomState() noexcept = default;

    // The four words: a plain copy steps the generator in registers through a run of draws on one
    // thread (set it back with setWords when the run ends), and puts the generator back where it was
    // (tests comparing two renders).
    struct Words
    {
        std::uint32_t x, y, z, w;

        // One step of the generator: the low 24 bits of the new w mapped to -1..1.
        float nextBipolar() noexcept
        {
            const std::uint32_t t = x ^ (x << 11);
            const std::uint32_t newW = w ^ (w >> 19) ^ t ^ (t >> 8);
            x = y;
            y = z;
            z = w;
            w = newW;

            constexpr std::uint32_t low24Bits = 0xFFFFFF;
            constexpr float low24Range = 16777215.0f;
            return static_cast<float>(newW & low24Bits) * 2.0f / low24Range - 1.0f;
        }
    };

    float nextBipolar() noexcept
    {
        Words words = getWords();
        const float value = words.nextBipolar();
        setWords(words);
        return value;
    }

    Words getWords() const noexcept
    {
        return {x.load(std::memory_order_relaxed), y.load(std::memory_order_relaxed),
                z.load(std::memory_order_relaxed), w.load(std::memory_order_relaxed)};
    }

    void setWords(const Words& words) noexcept
    {
        x.store(words.x, std::memory_order_relaxed);
        y.store(words.y, std::memory_order_relaxed);
        z.store(words.z, std::memory_order_relaxed);
        w.store(words.w, std::memory_order_relaxed);
    }

private:
    std::atomic<std::uint32_t> x{123456789u};
    std::atomic<std::uint32_t> y{362436069u};
    std::atomic<std::uint32_t> z{521288629u};
    std::atomic<std::uint32_t> w{88675123u};
};

// The module's one generator state.
RandomState& moduleRandomState() noexcept;

// One draw from the module's generator, -1 to 1.
inline float nextRandomBipolar() noexcept
{
    return moduleRandomState().nextBipolar();
}

// Four successive draws: the first fills lane 3, the last lane 0.
inline Float4 nextRandomBipolar4() noexcept
{
    const float lane3 = nextRandomBipolar();
    const float lane2 = nextRandomBipolar();
    const float lane1 = nextRandomBipolar();
    const float lane0 = nextRandomBipolar();
    return Float4(lane0, lane1, lane2, lane3);
}
