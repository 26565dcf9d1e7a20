#pragma once

#include <array>

// Fractional pitch step for every whole frequency in hertz: entry i is the
// step of a tone at i Hz (0, the highest step, at and above the top step's
// frequency; the last step at and below the bottom step's). The wavelet
// loader builds it; voices read entries k and k + 1 around a frequency.
struct WaveletStepMap
{
    static constexpr int size = 20000;

    std::array<float, size> entries{};
};
