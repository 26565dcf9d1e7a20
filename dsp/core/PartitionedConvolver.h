#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "dsp/core/RealFft.h"

// Zero-latency stereo convolution whose cost per sample does not depend on how the caller cuts the
// signal into blocks: a 64-tap direct head, then frequency-domain stages whose partitions grow
// eightfold (seven of 64, seven of 512, then 4096 for the rest of the response). A stage with partition B
// runs once every B samples, so its work per sample stays the same for blocks of 1 or 16,384 samples, and a
// long response costs in proportion to its length times a logarithm instead of its square.
//
// Each channel has its own real transforms: two real FFTs cost what one complex one of the same size does.
//
// Lifecycle: setResponse allocates every table (message thread or activation, never while process
// runs); reset clears the signal state; process runs on the audio thread without allocating.
class PartitionedConvolver
{
public:
    static constexpr int headLength = 64;
    static constexpr int growthFactor = 8;
    static constexpr int partitionsPerGrowingStage = growthFactor - 1;
    static constexpr int largestPartition = 4096;

    PartitionedConvolver();
    ~PartitionedConvolver();

    // Builds the convolver for a response of `length` samples per channel (right may be null: both
    // channels use left). A length of 0 leaves no response: process passes its input through.
    void setResponse(const float* left, const float* right, int length);

    void reset() noexcept;

    // Convolves both channels in place.
    void process(float* left, float* right, int numSamples) noexcept;

    bool hasResponse() const noexcept { return responseLength > 0; }
    int getResponseLength() const noexcept { return responseLength; }

private:
    // One run of equal partitions: taps [offset, offset + count * partition) of the response.
    struct Stage
    {
        int partition = 0;
        int offset = 0;
        int count = 0;
        int newestSlot = 0;
        RealFft fft;
        // Per channel, `count` spectra of partition + 1 bins each, split into real and imaginary.
        std::array<std::vector<float>, 2> responseReal, responseImag;
        std::array<std::vector<float>, 2> inputReal, inputImag;
    };

    void runHead(float* left, float* right, int n) noexcept;
    void runStage(Stage& stage) noexcept;
    void writeHistory(const float* left, const float* right, int n) noexcept;

    int responseLength = 0;
    std::array<std::array<float, headLength>, 2> headTapsReversed{};
    std::vector<Stage> stages;
    int smallestPartition = headLength;

    // Input history per channel, written twice (at i and i + historySize) so every window of up to
    // historySize samples is contiguous.
    std::array<std::vector<float>, 2> history;
    int historySize = 0;
    // Stage results waiting for their output time, per channel, indexed by time modulo outputSize.
    std::array<std::vector<float>, 2> pendingOutput;
    int outputSize = 0;
    std::uint64_t time = 0;

    std::vector<float> fftSignal;
    std::array<std::vector<float>, 2> sumReal, sumImag;
};
