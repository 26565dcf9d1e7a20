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

void SmoothedBiquad::recompute() noexcept
{
    if (bypass)
    {
        const Float4 fadeGain = bypassGain.next();
        const Float4 currentQ = q.next();
        const Float4 currentFrequency = frequency.next();
        filter.setCoefficients(makePeak(sampleRate, currentFrequency, currentQ, fadeGain));
        return;
    }

    switch (type)
    {
        case Kind::highPass:
            staging = makeHighPass(sampleRate, frequency.next());
            break;
        case Kind::lowShelf:
        case Kind::peak:
        case Kind::highShelf:
        {
            const Float4 currentGain = gain.next();
            const Float4 currentQ = q.next();
            const Float4 currentFrequency = frequency.next();
            if (type == Kind::lowShelf)
                staging = makeLowShelf(sampleRate, currentFrequency, currentQ, currentGain);
            else if (type == Kind::peak)
                staging = makePeak(sampleRate, currentFrequency, currentQ, currentGain);
            else
                staging = makeHighShelf(sampleRate, currentFrequency, currentQ, currentGain);
            break;
        }
        case Kind::lowPass:
            staging = makeLowPass(sampleRate, frequency.next());
            break;
        default: // an unknown stored number keeps the coefficients
            break;
    }
    filter.setCoefficients(staging);
}
