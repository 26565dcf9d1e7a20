#pragma once

#include "dsp/core/SimdDelayLine.h"

// The reverb's pre-delay. A new delay is never read by moving one read head (which would click or
// pitch-shift): two heads are read together and a change switches to the idle head, which fades in
// over crossFadeLength samples while the old one fades out.
//
// Heads read the current input as the sample of age 0, so any delay from 0 up to length - 1 is exact,
// also while fading. Outside a fade, a delay of exactly 0 skips the line altogether.
class ReverbPreDelay : public SimdDelayLine
{
public:
    static constexpr int crossFadeLength = 4096;

    // As SimdDelayLine::resize; the head delays are kept within the new length.
    bool resize(int newLength) noexcept;

    // Both heads at delaySamples, the active head at gain 1 and the other at 0; no fade is started and
    // the active head and a fade under way stay as they are.
    void snapToDelay(const Float4& delaySamples) noexcept;

    // Switches heads: the other head becomes active with delay d and gain 0 and both fade over
    // crossFadeLength samples (also when d equals the old delay).
    void startCrossFade(const Float4& d) noexcept;

    bool isCrossFading() const noexcept { return fadeRemaining > 0; }
    int getActiveHead() const noexcept { return activeHead; }
    const Float4& getHeadDelay(int head) const noexcept { return headDelay[head]; }
    const Float4& getHeadGain(int head) const noexcept { return headGain[head]; }
    bool hasZeroDelay() const noexcept { return zeroDelay; }

    Float4 process(const Float4& x) noexcept
    {
        if (fadeRemaining > 0)
        {
            --fadeRemaining;
            const Float4 fadingOut = static_cast<float>(fadeRemaining) * fadeStep;
            headGain[1 - activeHead] = fadingOut;
            headGain[activeHead] = 1.0f - fadingOut;

            write(x);
            const Float4 newest(static_cast<float>(writeIndex));
            output = readHead(0, newest) * headGain[0];
            output += readHead(1, newest) * headGain[1];
            advanceWrite();
            return output;
        }

        if (zeroDelay)
        {
            output = headGain[0] * x + headGain[1] * x;
            write(x);
            advanceWrite();
            return output;
        }

        // Once a fade is over the idle head has gain 0, so only the active head is read.
        write(x);
        output = readHead(activeHead, Float4(static_cast<float>(writeIndex))) * headGain[activeHead];
        advanceWrite();
        return output;
    }

    // Also re-reads the heads' remembered neighbours.
    void clear() noexcept;

private:
    // Reads after the current input is written, so age 0 is the input itself.
    Float4 readHead(int head, const Float4& newest) noexcept
    {
        const Float4 newer = sampleAt(wrapBelowZero(newest - headWholeDelay[head], length4));
        const Float4 value = headFrac[head] * headOlder[head] + headOneMinusFrac[head] * newer;
        headOlder[head] = newer;
        return value;
    }

    // The older neighbour of each head's next read, from the line as it stands between two samples.
    void rememberOlderNeighbours() noexcept;

    void setHeadDelay(int head, const Float4& delaySamples) noexcept;

    Float4 output;
    Float4 headDelay[2];
    Float4 headGain[2];
    int activeHead = 0;
    int fadeRemaining = 0;
    Float4 fadeStep{1.0f / static_cast<float>(crossFadeLength)};
    bool zeroDelay = false;

    // Whole and fractional parts of each head's delay, kept with the delay.
    Float4 headWholeDelay[2];
    Float4 headFrac[2];
    Float4 headOneMinusFrac[2];
    // The older neighbour of each head's next read: the newer one of the read before.
    Float4 headOlder[2];
};
