#include "dsp/core/SmoothedBiquad.h"

SmoothedBiquad::SmoothedBiquad() noexcept
{
    frequency.snapTo(Float4(defaultFrequency));
    q.snapTo(Float4(defaultQ));
    gain.snapTo(Float4(defaultGain));
    bypassGain.snapTo(Float4::one());

    staging = makePeak(sampleRate, frequency.getTarget(), q.getTarget(), gain.getTarget());
    filter.setCoefficients(staging);
}

void SmoothedBiquad::setBypass(bool on) noexcept
{
    bypass = on;
    if (on)
        bypassGain.startFrom(gain.getTarget(), Float4::one());
    else
        bypassGain.snapTo(Float4::one());
}

void SmoothedBiquad::snapToTargets() noexcept
{
    filter.reset();
    frequency.snapToTarget();
    q.snapToTarget();
    gain.snapToTarget();
    bypassGain.snapToTarget();
    // Without a glide left to run nothing would recompute, and a filter caught mid-glide would keep
    // coefficients that match none of its settings.
    recompute();
}

Float4 SmoothedBiquad::nextCorner() noexcept
{
    // A corner at or past half the rate makes an unstable filter: hosts running far below 44.1 kHz
    // would otherwise bring a tone's corners there.
    return min4(frequency.next(), sampleRate * Float4(static_cast<float>(maxCornerFraction)));
}

void SmoothedBiquad::recompute() noexcept
{
    if (bypass)
    {
        const Float4 fadeGain = bypassGain.next();
        const Float4 currentQ = q.next();
        const Float4 currentFrequency = nextCorner();
        filter.setCoefficients(makePeak(sampleRate, currentFrequency, currentQ, fadeGain));
        return;
    }

    switch (type)
    {
        case Kind::highPass:
            staging = makeHighPass(sampleRate, nextCorner());
            break;
        case Kind::lowShelf:
        case Kind::peak:
        case Kind::highShelf:
        {
            const Float4 currentGain = gain.next();
            const Float4 currentQ = q.next();
            const Float4 currentFrequency = nextCorner();
            if (type == Kind::lowShelf)
                staging = makeLowShelf(sampleRate, currentFrequency, currentQ, currentGain);
            else if (type == Kind::peak)
                staging = makePeak(sampleRate, currentFrequency, currentQ, currentGain);
            else
                staging = makeHighShelf(sampleRate, currentFrequency, currentQ, currentGain);
            break;
        }
        case Kind::lowPass:
            staging = makeLowPass(sampleRate, nextCorner());
            break;
        default: // an unknown stored number keeps the coefficients
            break;
    }
    filter.setCoefficients(staging);
}
