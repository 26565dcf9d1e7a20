/*
 * Keeps the two pre-delay heads' split delays and remembered older neighbours in step with the
 * line. Each public change to the line or to a head's delay ends with rememberOlderNeighbours, so
 * the next process call interpolates between the right pair of entries.
 */
#include "dsp/reverb/ReverbPreDelay.h"

bool ReverbPreDelay::resize(int newLength) noexcept
{
    const bool sized = SimdDelayLine::resize(newLength);
    // Re-clamps each head's stored delay to the new length - 1.
    setHeadDelay(0, headDelay[0]);
    setHeadDelay(1, headDelay[1]);
    rememberOlderNeighbours();
    return sized;
}

void ReverbPreDelay::snapToDelay(const Float4& delaySamples) noexcept
{
    zeroDelay = allLanesZero(delaySamples);
    setHeadDelay(0, delaySamples);
    setHeadDelay(1, delaySamples);
    headGain[activeHead] = Float4::one();
    headGain[1 - activeHead] = Float4::zero();
    rememberOlderNeighbours();
}

void ReverbPreDelay::startCrossFade(const Float4& d) noexcept
{
    activeHead = 1 - activeHead;
    setHeadDelay(activeHead, d);
    headGain[activeHead] = Float4::zero();
    fadeRemaining = crossFadeLength;
    zeroDelay = allLanesZero(d);
    rememberOlderNeighbours();
}

void ReverbPreDelay::clear() noexcept
{
    SimdDelayLine::clear();
    rememberOlderNeighbours();
}

void ReverbPreDelay::rememberOlderNeighbours() noexcept
{
    if (buffer == nullptr)
        return;

    // A head reads after the input is written, so its next newer entry sits at writeIndex minus
    // its whole delay, wrapped below zero; its older neighbour is read from that position.
    const Float4 nextWrite(static_cast<float>(writeIndex));
    for (int head = 0; head < 2; ++head)
        headOlder[head] = sampleAt(olderPositions(wrapBelowZero(nextWrite - headWholeDelay[head], length4)));
}

void ReverbPreDelay::setHeadDelay(int head, const Float4& delaySamples) noexcept
{
    // Example: a delay of 10.25 on a line of length 8 becomes 7, giving whole 7 and fraction 0; a
    // delay of -3 becomes 0.
    Float4 d = max4(delaySamples, Float4::zero());
    if (length > 0)
        d = min4(d, Float4(static_cast<float>(length - 1)));

    headDelay[head] = d;
    headWholeDelay[head] = trunc4(d);
    headFrac[head] = d - headWholeDelay[head];
    headOneMinusFrac[head] = 1.0f - headFrac[head];
}
