#pragma once

#include "dsp/core/SimdDelayLine.h"

// Early reflections: up to five four-lane taps (20 taps) read from one delay line and summed over
// every tap and every lane. Each tap has its own fractional delay and gain per lane.
//
// A tap's older neighbour is the newer one it read the sample before, so each tap reads one entry per
// lane and sample. (For a delay under one sample that is the line's oldest sample, not the last input;
// the reverb's tables only give such delays to taps of gain 0.)
class ReverbTapLine : public SimdDelayLine
{
public:
    static constexpr int maxTaps = 5;

    // As SimdDelayLine::resize; tap delays are kept within the new length.
    bool resize(int newLength) noexcept;

    // Tap index (0 .. maxTaps - 1): delay in samples (kept within 0 .. length - 1) and gain per lane.
    void setTap(int index, const Float4& delaySamples, const Float4& tapGain) noexcept;
    void setTapGain(int index, const Float4& tapGain) noexcept { tapGains[index] = tapGain; }
    // Taps 0 .. count - 1 are read; count is kept within 0 .. maxTaps.
    void setTapCount(int count) noexcept;

    int getTapCount() const noexcept { return tapCount; }
    const Float4& getTapDelay(int index) const noexcept { return tapDelays[index]; }
    const Float4& getTapGain(int index) const noexcept { return tapGains[index]; }
    const Float4& getOutput() const noexcept { return output; }

    // Writes x and returns the sum of all taps over all lanes, in every lane.
    Float4 process(const Float4& x) noexcept
    {
        Float4 sum;
        const Float4 newest(static_cast<float>(writeIndex));
        for (int k = 0; k < tapCount; ++k)
        {
            const Float4 newer = sampleAt(wrapBelowZero(newest - tapWholeDelays[k], length4));
            sum += (tapFracs[k] * tapOlder[k] + tapOneMinusFracs[k] * newer) * tapGains[k];
            tapOlder[k] = newer;
        }
        write(x);
        advanceWrite();
        output = horizontalSum(sum);
        return output;
    }

    // n samples at once: results[i] = process(input[i]).
    void processBlock(const Float4* input, Float4* results, int n) noexcept
    {
        // A single sample takes the per-sample step, which needs none of the runs' set-up.
        if (n == 1)
        {
            results[0] = process(input[0]);
            return;
        }

        // Per-tap values in locals, which the line's writes cannot touch.
        int reads[maxTaps][4];
        Float4 fracs[maxTaps], oneMinusFracs[maxTaps], gains[maxTaps], olders[maxTaps];
        const Float4 newest(static_cast<float>(writeIndex));
        for (int k = 0; k < tapCount; ++k)
        {
            toIndices(wrapBelowZero(newest - tapWholeDelays[k], length4), reads[k]);
            fracs[k] = tapFracs[k];
            oneMinusFracs[k] = tapOneMinusFracs[k];
            gains[k] = tapGains[k];
            olders[k] = tapOlder[k];
        }

        for (int done = 0; done < n;)
        {
            int run = std::min(n - done, length - writeIndex);
            for (int k = 0; k < tapCount; ++k)
                run = runBeforeWrap(reads[k], run);

            const Float4* entries[maxTaps][4];
            for (int k = 0; k < tapCount; ++k)
                runEntries(reads[k], entries[k]);
            Float4* const line = buffer.get() + writeIndex;

            for (int j = 0; j < run; ++j)
            {
                Float4 sum;
                for (int k = 0; k < tapCount; ++k)
                {
                    const Float4 newer = readLanes(entries[k], j);
                    sum += (fracs[k] * olders[k] + oneMinusFracs[k] * newer) * gains[k];
                    olders[k] = newer;
                }
                line[j] = input[done + j];
                results[done + j] = horizontalSum(sum);
            }

            done += run;
            for (int k = 0; k < tapCount; ++k)
                advanceBy(reads[k], run);
            advanceWriteBy(run);
        }

        for (int k = 0; k < tapCount; ++k)
            tapOlder[k] = olders[k];
        if (n > 0)
            output = results[n - 1];
    }

    // Also forgets the remembered older neighbours.
    void clear() noexcept;

private:
    void updateTapReads(int index) noexcept;

    Float4 output;
    Float4 tapDelays[maxTaps];
    Float4 tapGains[maxTaps];
    int tapCount = 0;

    // Whole and fractional parts of each tap delay, kept with the delay.
    Float4 tapWholeDelays[maxTaps];
    Float4 tapFracs[maxTaps];
    Float4 tapOneMinusFracs[maxTaps];
    // The older neighbour of each tap's next read: the newer one of the read before.
    Float4 tapOlder[maxTaps];
};
