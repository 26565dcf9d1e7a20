#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

// The generators' deterministic random source (SplitMix64): the same seed gives the same data on
// every machine, so generated files never change between builds.
struct SeededRandom
{
    uint64_t state;

    double nextUniform() // -1 to 1
    {
        state += 0x9e3779b97f4a7c15ull;
        uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        z ^= z >> 31;
        return (double)(z >> 11) * (2.0 / 9007199254740992.0) - 1.0;
    }

    // Roughly normal, unit variance: the sum of four uniform draws.
    double nextGaussian()
    {
        double sum = 0.0;
        for (int i = 0; i < 4; ++i)
            sum += nextUniform();
        return sum * std::sqrt(3.0 / 4.0);
    }

    // Smooth random wander with the given spread, one value per element.
    std::vector<double> wander(int count, double spread, double smoothing)
    {
        std::vector<double> values((size_t)count);
        double value = nextUniform() * spread;
        const double innovation = spread * std::sqrt(1.0 - smoothing * smoothing) * std::sqrt(3.0);
        for (auto& v : values)
        {
            value = smoothing * value + innovation * nextUniform();
            v = value;
        }
        return values;
    }
};
