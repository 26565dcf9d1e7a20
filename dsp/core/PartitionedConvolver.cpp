/*
 * Convolves a stereo signal with a stereo impulse response with no added delay. The first
 * headLength taps are applied directly on each sample, and the rest is split into stages of FFT
 * partitions that grow further into the response. setResponse lays out the stages, computes each
 * partition's spectrum, sizes every buffer and then calls reset, so it must run before process.
 * Each sample goes into a doubled ring history; the head reads its window from there, and each
 * stage, at its partition boundaries, turns history into output that it adds to a pending ring,
 * which the head drains and clears. time counts the samples processed and sets every ring
 * position.
 */
#include "dsp/core/PartitionedConvolver.h"

#include <algorithm>

#include "dsp/core/Float4.h"

namespace
{
// Smallest power of two not below value; any value of 1 or less gives 1, and 100 gives 128.
int nextPowerOfTwo(int value) noexcept
{
    int result = 1;
    while (result < value)
        result *= 2;
    return result;
}

} // namespace

PartitionedConvolver::PartitionedConvolver() = default;
PartitionedConvolver::~PartitionedConvolver() = default;

void PartitionedConvolver::setResponse(const float* left, const float* right, int length)
{
    // A missing right channel reuses the left response for both outputs.
    if (right == nullptr)
        right = left;
    // A null left or a length of 0 or less leaves no response, so process returns at once and the
    // buffers keep their input.
    responseLength = (left != nullptr && length > 0) ? length : 0;
    stages.clear();

    const float* channels[2] = {left, right};
    // Taps are stored reversed so that runHead can multiply them against a window read forwards in
    // time; taps past the response end are zero.
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < headLength; ++k)
            headTapsReversed[(size_t)c][(size_t)(headLength - 1 - k)] =
                k < responseLength ? channels[c][k] : 0.0f;

    // A stage of partition B may start no earlier than B samples in: its first output is due the
    // moment its block of input is complete.
    int offset = headLength, partition = headLength, maxPartition = 0;
    // No stage is made when the whole response fits in the head.
    while (offset < responseLength)
    {
        // Partitions still needed to cover the rest, rounded up: with 1000 taps, offset 64 and
        // partition 64, (936 + 63) / 64 = 15.
        const int needed = (responseLength - offset + partition - 1) / partition;
        // Growing stages take at most partitionsPerGrowingStage partitions; once the largest size
        // is reached the stage takes all the rest, so the loop ends after it.
        const int count =
            partition >= largestPartition ? needed : std::min(needed, partitionsPerGrowingStage);
        Stage stage;
        stage.partition = partition;
        stage.offset = offset;
        stage.count = count;
        stages.push_back(std::move(stage));
        maxPartition = std::max(maxPartition, partition);
        offset += count * partition;
        partition = std::min(partition * growthFactor, largestPartition);
    }

    // Offsets only grow, so the last stage starts furthest into the response.
    const int maxOffset = stages.empty() ? 0 : stages.back().offset;
    // Room for the head's window behind a whole piece written ahead of it.
    historySize = nextPowerOfTwo(std::max(2 * maxPartition, headLength + smallestPartition));
    // The pending ring must hold output written up to offset plus one partition ahead of the
    // current time without reaching slots the head has not read yet.
    outputSize = nextPowerOfTwo(maxOffset + maxPartition + headLength);
    for (int c = 0; c < 2; ++c)
    {
        // Twice historySize because every sample is stored twice, letting windows be read in one
        // piece across the wrap.
        history[(size_t)c].assign((size_t)(2 * historySize), 0.0f);
        pendingOutput[(size_t)c].assign((size_t)outputSize, 0.0f);
        // A real FFT of 2 * partition samples gives partition + 1 bins.
        sumReal[(size_t)c].assign((size_t)(maxPartition + 1), 0.0f);
        sumImag[(size_t)c].assign((size_t)(maxPartition + 1), 0.0f);
    }
    fftSignal.assign((size_t)(2 * maxPartition), 0.0f);

    for (auto& stage : stages)
    {
        const int bins = stage.partition + 1;
        const int fftSize = 2 * stage.partition;
        stage.fft.prepare(fftSize);
        for (int c = 0; c < 2; ++c)
        {
            // One spectrum of bins per partition, laid out one after another.
            const auto size = (size_t)(stage.count * bins);
            stage.responseReal[(size_t)c].assign(size, 0.0f);
            stage.responseImag[(size_t)c].assign(size, 0.0f);
            stage.inputReal[(size_t)c].assign(size, 0.0f);
            stage.inputImag[(size_t)c].assign(size, 0.0f);
        }
        for (int p = 0; p < stage.count; ++p)
        {
            const int start = stage.offset + p * stage.partition;
            for (int c = 0; c < 2; ++c)
            {
                for (int j = 0; j < fftSize; ++j)
                {
                    const int tap = start + j;
                    // Each partition's taps fill only the first half of the FFT frame; the zero
                    // second half is what makes the overlap-save result linear.
                    const bool inside = j < stage.partition && tap < responseLength;
                    fftSignal[(size_t)j] = inside ? channels[c][tap] : 0.0f;
                }
                stage.fft.forward(fftSignal.data(), stage.responseReal[(size_t)c].data() + p * bins,
                                  stage.responseImag[(size_t)c].data() + p * bins);
            }
        }
    }
    // Sets time and each newestSlot to zero so the new layout starts from the first sample.
    reset();
}

void PartitionedConvolver::reset() noexcept
{
    for (int c = 0; c < 2; ++c)
    {
        std::fill(history[(size_t)c].begin(), history[(size_t)c].end(), 0.0f);
        std::fill(pendingOutput[(size_t)c].begin(), pendingOutput[(size_t)c].end(), 0.0f);
    }
    for (auto& stage : stages)
    {
        for (int c = 0; c < 2; ++c)
        {
            std::fill(stage.inputReal[(size_t)c].begin(), stage.inputReal[(size_t)c].end(), 0.0f);
            std::fill(stage.inputImag[(size_t)c].begin(), stage.inputImag[(size_t)c].end(), 0.0f);
        }
        stage.newestSlot = 0;
    }
    time = 0;
}

void PartitionedConvolver::process(float* left, float* right, int numSamples) noexcept
{
    if (responseLength == 0)
        return;

    for (int done = 0; done < numSamples;)
    {
        // Pieces end at the smallest partition's boundaries, where the stages may run.
        const int intoPartition = (int)(time % (std::uint64_t)smallestPartition);
        // For example, with a smallest partition of 32, time 40 and 100 samples, the first piece
        // is min(100, 24) = 24 long and ends at time 64.
        const int length = std::min(numSamples - done, smallestPartition - intoPartition);
        // History must be written before runHead, since the head's window includes the current
        // sample.
        writeHistory(left + done, right + done, length);
        runHead(left + done, right + done, length);
        time += (std::uint64_t)length;
        done += length;

        // Stages run after the piece so that the block just finished is already in history; a
        // stage runs only when time is a multiple of its own partition.
        if (time % (std::uint64_t)smallestPartition == 0)
            for (auto& stage : stages)
                if (time % (std::uint64_t)stage.partition == 0)
                    runStage(stage);
    }
}

void PartitionedConvolver::writeHistory(const float* left, const float* right, int n) noexcept
{
    const int mask = historySize - 1;
    for (int i = 0; i < n; ++i)
    {
        const int at = (int)((time + (std::uint64_t)i) & (std::uint64_t)mask);
        // The second copy, historySize further on, keeps a window ending near the wrap contiguous.
        history[0][(size_t)at] = history[0][(size_t)(at + historySize)] = left[i];
        history[1][(size_t)at] = history[1][(size_t)(at + historySize)] = right[i];
    }
}

void PartitionedConvolver::runHead(float* outLeft, float* outRight, int n) noexcept
{
    const int historyMask = historySize - 1;
    const int outputMask = outputSize - 1;
    float* outs[2] = {outLeft, outRight};
    for (int i = 0; i < n; ++i)
    {
        const std::uint64_t now = time + (std::uint64_t)i;
        // Window of headLength samples ending at now's upper copy: with historySize 256,
        // headLength 64 and now 300, it spans indices 237 to 300.
        const int windowStart = (int)(now & (std::uint64_t)historyMask) + historySize - headLength + 1;
        const int pendingAt = (int)(now & (std::uint64_t)outputMask);
        for (int c = 0; c < 2; ++c)
        {
            const float* window = history[(size_t)c].data() + windowStart;
            const float* taps = headTapsReversed[(size_t)c].data();
            Float4 sum0, sum1;
            // Eight taps per pass, so the full head is covered only when headLength is a multiple
            // of eight.
            for (int k = 0; k < headLength; k += 8)
            {
                sum0 += Float4::load(window + k) * Float4::load(taps + k);
                sum1 += Float4::load(window + k + 4) * Float4::load(taps + k + 4);
            }
            float& pending = pendingOutput[(size_t)c][(size_t)pendingAt];
            outs[c][i] = pending + horizontalSum(sum0 + sum1).lane0();
            // Clearing the slot after use lets stages accumulate into it again once the ring wraps
            // round.
            pending = 0.0f;
        }
    }
}

void PartitionedConvolver::runStage(Stage& stage) noexcept
{
    const int partition = stage.partition;
    const int fftSize = 2 * partition;
    const int bins = partition + 1;

    // Overlap-save over the last two partitions of input.
    const int windowStart = (int)((time - 1) & (std::uint64_t)(historySize - 1)) + historySize - fftSize + 1;
    // Moves newestSlot back one place, modulo count, so the newest spectrum takes the oldest one's
    // slot; with count 4, slot 0 becomes 3.
    stage.newestSlot = (stage.newestSlot + stage.count - 1) % stage.count;
    const int outputMask = outputSize - 1;
    // The block just taken began at time - partition, and this stage's taps delay it by offset.
    const std::uint64_t firstTime = time - (std::uint64_t)partition + (std::uint64_t)stage.offset;

    for (int c = 0; c < 2; ++c)
    {
        stage.fft.forward(history[(size_t)c].data() + windowStart,
                          stage.inputReal[(size_t)c].data() + stage.newestSlot * bins,
                          stage.inputImag[(size_t)c].data() + stage.newestSlot * bins);

        float* sr = sumReal[(size_t)c].data();
        float* si = sumImag[(size_t)c].data();
        std::fill(sr, sr + bins, 0.0f);
        std::fill(si, si + bins, 0.0f);
        for (int p = 0; p < stage.count; ++p)
        {
            // The newest input meets the first partition, older inputs the later ones.
            const int slot = (stage.newestSlot + p) % stage.count;
            const float* xr = stage.inputReal[(size_t)c].data() + slot * bins;
            const float* xi = stage.inputImag[(size_t)c].data() + slot * bins;
            const float* hr = stage.responseReal[(size_t)c].data() + p * bins;
            const float* hi = stage.responseImag[(size_t)c].data() + p * bins;
            // bins is a multiple of four plus one: the Nyquist bin comes last, on its own.
            for (int k = 0; k < partition; k += 4)
            {
                const Float4 ar = Float4::load(xr + k), ai = Float4::load(xi + k);
                const Float4 br = Float4::load(hr + k), bi = Float4::load(hi + k);
                (Float4::load(sr + k) + (ar * br - ai * bi)).store(sr + k);
                (Float4::load(si + k) + (ar * bi + ai * br)).store(si + k);
            }
            // Nyquist bin, skipped by the four-wide loop, which relies on partition being a
            // multiple of four.
            sr[partition] += xr[partition] * hr[partition] - xi[partition] * hi[partition];
            si[partition] += xr[partition] * hi[partition] + xi[partition] * hr[partition];
        }

        // Overlap-save keeps the last partition of the window.
        stage.fft.inverse(sr, si, fftSignal.data());
        float* pending = pendingOutput[(size_t)c].data();
        const float* result = fftSignal.data() + partition;
        for (int i = 0; i < partition; ++i)
            pending[(firstTime + (std::uint64_t)i) & (std::uint64_t)outputMask] += result[i];
    }
}
