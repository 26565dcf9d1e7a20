#include "dsp/core/RealFft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
std::vector<float> noise(int length, unsigned seed)
{
    std::mt19937 generator(seed);
    std::uniform_real_distribution<float> distribution(-1.0f, 1.0f);
    std::vector<float> result((size_t)length);
    for (auto& value : result)
        value = distribution(generator);
    return result;
}

class RealFftSizes : public testing::TestWithParam<int>
{
};

// Every bin against the textbook sum in double, and the round trip back to the signal; the error
// allowed grows with the logarithm of the size, as a float FFT's does.
TEST_P(RealFftSizes, MatchesThePlainDftAndInvertsIt)
{
    const int size = GetParam();
    const auto signal = noise(size, (unsigned)size);
    RealFft fft;
    fft.prepare(size);
    ASSERT_EQ(fft.getNumBins(), size / 2 + 1);

    std::vector<float> real((size_t)fft.getNumBins(), 99.0f), imag((size_t)fft.getNumBins(), 99.0f);
    fft.forward(signal.data(), real.data(), imag.data());

    const double pi = 3.14159265358979323846;
    const double tolerance = 2.0e-7 * std::sqrt((double)size) * std::log2((double)size);
    for (int k = 0; k <= size / 2; ++k)
    {
        double expectedReal = 0.0, expectedImag = 0.0;
        for (int n = 0; n < size; ++n)
        {
            const double angle = -2.0 * pi * (double)k * (double)n / (double)size;
            expectedReal += (double)signal[(size_t)n] * std::cos(angle);
            expectedImag += (double)signal[(size_t)n] * std::sin(angle);
        }
        ASSERT_NEAR(real[(size_t)k], expectedReal, tolerance) << "bin " << k;
        ASSERT_NEAR(imag[(size_t)k], expectedImag, tolerance) << "bin " << k;
    }

    std::vector<float> back((size_t)size, 99.0f);
    fft.inverse(real.data(), imag.data(), back.data());
    for (int n = 0; n < size; ++n)
        ASSERT_NEAR(back[(size_t)n], signal[(size_t)n], 1.0e-6 * std::log2((double)size)) << "sample " << n;
}

INSTANTIATE_TEST_SUITE_P(PowersOfTwo, RealFftSizes, testing::Values(8, 16, 32, 64, 128, 1024, 8192));

// A unit impulse at n0 has the spectrum e^(-2 pi i k n0 / N): catches bins written to the wrong
// place (mirror and middle bins) with exact expectations where the phase is a multiple of pi / 2.
TEST(RealFft, ShiftedImpulsesGiveTheirPhaseRamps)
{
    const int size = 64;
    RealFft fft;
    fft.prepare(size);
    const double pi = 3.14159265358979323846;
    for (int at : {0, 1, 16, 31, 32, 63})
    {
        std::vector<float> signal((size_t)size, 0.0f);
        signal[(size_t)at] = 1.0f;
        std::vector<float> real((size_t)fft.getNumBins()), imag((size_t)fft.getNumBins());
        fft.forward(signal.data(), real.data(), imag.data());
        for (int k = 0; k <= size / 2; ++k)
        {
            const double angle = -2.0 * pi * (double)k * (double)at / (double)size;
            EXPECT_NEAR(real[(size_t)k], std::cos(angle), 1.0e-6) << "impulse " << at << " bin " << k;
            EXPECT_NEAR(imag[(size_t)k], std::sin(angle), 1.0e-6) << "impulse " << at << " bin " << k;
        }
    }
}
} // namespace
