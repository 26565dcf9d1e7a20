/*
 * Checks the stereo PartitionedConvolver against a direct convolution computed in double
 * precision. Parameterised cases run responses from 1 to 13000 taps through block patterns that
 * mix 1-sample, odd and large blocks. process works in place, and outputs are compared index for
 * index with the reference, so the test also requires zero latency. Further tests cover a mono
 * response shared by both channels, reset clearing the past, and passthrough when there is no
 * response.
 */
#include "dsp/core/PartitionedConvolver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
std::vector<float> noise(int length, unsigned seed, float scale = 1.0f)
{
    // A fixed seed makes every signal and response the same on each run.
    std::mt19937 generator(seed);
    std::uniform_real_distribution<float> distribution(-scale, scale);
    std::vector<float> result((size_t)length);
    for (auto& value : result)
        value = distribution(generator);
    return result;
}

// A decaying noise response, like a room's.
std::vector<float> decayingResponse(int length, unsigned seed)
{
    auto response = noise(length, seed);
    for (int i = 0; i < length; ++i)
        response[(size_t)i] *= std::exp(-4.0f * (float)i / (float)std::max(1, length));
    return response;
}

std::vector<double> directConvolution(const std::vector<float>& input, const std::vector<float>& response)
{
    std::vector<double> output(input.size(), 0.0);
    for (size_t n = 0; n < input.size(); ++n)
    {
        double sum = 0.0;
        // Capping the taps at n + 1 keeps n - k non-negative, so input before the start counts as
        // silence.
        const size_t taps = std::min(response.size(), n + 1);
        for (size_t k = 0; k < taps; ++k)
            sum += (double)response[k] * (double)input[n - k];
        output[n] = sum;
    }
    return output;
}

// Largest error relative to the reference's peak.
double relativeError(const std::vector<float>& actual, const std::vector<double>& expected)
{
    // Starting the peak at 1e-30 avoids dividing by zero when the reference is all zeros.
    double peak = 1e-30, error = 0.0;
    for (size_t i = 0; i < expected.size(); ++i)
    {
        peak = std::max(peak, std::abs(expected[i]));
        error = std::max(error, std::abs((double)actual[i] - expected[i]));
    }
    return error / peak;
}

struct ConvolutionCase
{
    int responseLength;
    int signalLength;
    std::vector<int> blockPattern; // repeated until the signal ends
};

// gtest uses PrintTo to show the case in failure messages.
void PrintTo(const ConvolutionCase& c, std::ostream* os)
{
    *os << "response " << c.responseLength << ", signal " << c.signalLength << ", blocks";
    for (int b : c.blockPattern)
        *os << ' ' << b;
}

class PartitionedConvolverMatchesDirectConvolution : public ::testing::TestWithParam<ConvolutionCase>
{
};

TEST_P(PartitionedConvolverMatchesDirectConvolution, OnBothChannelsWithNoLatency)
{
    const ConvolutionCase& c = GetParam();
    const auto responseLeft = decayingResponse(c.responseLength, 1);
    const auto responseRight = decayingResponse(c.responseLength, 2);
    auto left = noise(c.signalLength, 3);
    auto right = noise(c.signalLength, 4);
    // The references are computed first because process overwrites left and right with its output.
    const auto expectedLeft = directConvolution(left, responseLeft);
    const auto expectedRight = directConvolution(right, responseRight);

    PartitionedConvolver convolver;
    convolver.setResponse(responseLeft.data(), responseRight.data(), c.responseLength);
    size_t pattern = 0;
    for (int start = 0; start < c.signalLength;)
    {
        // Block lengths cycle through the pattern and the last one is cut to what remains. For
        // example, 500 samples with {7, 64, 3} run 7, 64, 3, 7, … until the end.
        const int length =
            std::min(c.blockPattern[pattern++ % c.blockPattern.size()], c.signalLength - start);
        convolver.process(left.data() + start, right.data() + start, length);
        start += length;
    }

    // Float rounding of the transforms stays far below -120 dB.
    EXPECT_LT(relativeError(left, expectedLeft), 1e-6);
    EXPECT_LT(relativeError(right, expectedRight), 1e-6);
}

INSTANTIATE_TEST_SUITE_P(ResponsesAndBlockPatterns, PartitionedConvolverMatchesDirectConvolution,
                         ::testing::Values(ConvolutionCase{1, 300, {128}}, ConvolutionCase{40, 300, {1}},
                                           ConvolutionCase{64, 500, {7, 64, 3}},
                                           ConvolutionCase{65, 500, {128}},
                                           ConvolutionCase{300, 2000, {1, 1000, 31}},
                                           ConvolutionCase{1500, 6000, {512}},
                                           ConvolutionCase{13000, 18000, {100, 1, 4096, 333}}));

TEST(PartitionedConvolver, MonoResponseServesBothChannelsAndResetForgetsThePast)
{
    const auto response = decayingResponse(700, 5);
    auto left = noise(1500, 6), right = noise(1500, 7);
    const auto expectedLeft = directConvolution(left, response);
    const auto expectedRight = directConvolution(right, response);

    PartitionedConvolver convolver;
    // With nullptr for the right channel, the left response is used for both channels, as the two
    // references show.
    convolver.setResponse(response.data(), nullptr, (int)response.size());
    auto scratchLeft = noise(999, 8), scratchRight = noise(999, 9);
    convolver.process(scratchLeft.data(), scratchRight.data(), 999);
    // After reset, output must match a convolution starting from silence, with nothing left of the
    // 999 scratch samples.
    convolver.reset();
    convolver.process(left.data(), right.data(), (int)left.size());

    EXPECT_LT(relativeError(left, expectedLeft), 1e-6);
    EXPECT_LT(relativeError(right, expectedRight), 1e-6);
}

TEST(PartitionedConvolver, WithoutResponsePassesTheInputThrough)
{
    PartitionedConvolver convolver;
    // With no response, process leaves both buffers as they were and hasResponse is false.
    convolver.setResponse(nullptr, nullptr, 0);
    float left[3] = {1.0f, -2.0f, 3.0f}, right[3] = {4.0f, 5.0f, -6.0f};
    convolver.process(left, right, 3);
    EXPECT_FALSE(convolver.hasResponse());
    EXPECT_EQ(left[1], -2.0f);
    EXPECT_EQ(right[2], -6.0f);
}
} // namespace
