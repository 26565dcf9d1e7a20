/*
 * Keeps each tap's split delay and older neighbour in step with the line. Resizing, clearing,
 * setting a tap and changing the count all end in updateTapReads, which clamps the delay and
 * re-reads the neighbour.
 */
#include "dsp/reverb/ReverbTapLine.h"

#include <juce_core/juce_core.h>

bool ReverbTapLine::resize(int newLength) noexcept
{
    const bool sized = SimdDelayLine::resize(newLength);
    for (int k = 0; k < maxTaps; ++k)
        updateTapReads(k);
    return sized;
}

void ReverbTapLine::setTap(int index, const Float4& delaySamples, const Float4& tapGain) noexcept
{
    jassert(index >= 0 && index < maxTaps);
    tapDelays[index] = delaySamples;
    tapGains[index] = tapGain;
    updateTapReads(index);
}

void ReverbTapLine::clear() noexcept
{
    SimdDelayLine::clear();
    for (int k = 0; k < maxTaps; ++k)
        updateTapReads(k);
}

void ReverbTapLine::setTapCount(int count) noexcept
{
    tapCount = juce::jlimit(0, maxTaps, count);
    for (int k = 0; k < maxTaps; ++k)
        updateTapReads(k);
}

void ReverbTapLine::updateTapReads(int index) noexcept
{
    // The delay is clamped to 0 .. length - 1 and stored back, so getTapDelay reports the delay
    // actually used.
    Float4 tapDelay = max4(tapDelays[index], Float4::zero());
    if (length > 0)
        tapDelay = min4(tapDelay, Float4(static_cast<float>(length - 1)));
    tapDelays[index] = tapDelay;

    // Example: 3.6 gives whole 3, fraction 0.6 and one-minus 0.4.
    tapWholeDelays[index] = trunc4(tapDelay);
    tapFracs[index] = tapDelay - tapWholeDelays[index];
    tapOneMinusFracs[index] = 1.0f - tapFracs[index];

    // With no buffer yet, the neighbour is left as it is.
    if (buffer != nullptr)
    {
        const Float4 newer =
            wrapBelowZero(Float4(static_cast<float>(writeIndex)) - tapWholeDelays[index], length4);
        tapOlder[index] = sampleAt(olderPositions(newer));
    }
}
