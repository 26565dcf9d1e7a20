#pragma once

#include "dsp/SimdDelayLine.h"

// Feedback comb with a one-pole low-pass in its loop, four combs per instance:
// y = (1 + a) v - a y', the line taking g y + g x, v being the delayed line output.
// The feedback gain g comes from a decay time, the pole a from a damping cut-off frequency.
class DampedComb : public SimdDelayLine
{
public:
    // Sample rate in all lanes; set before setDamping and setDecay.
    void setRate(const Float4& sampleRate) noexcept { rate = sampleRate; }

    // Pole from a cut-off in hertz: about -0.17 at half the rate (light damping) down to -1 as the
    // cut-off goes to 0 (the output then barely follows its delayed input).
    void setDamping(const Float4& hertz) noexcept;

    // Feedback gain lowering a circulating signal by 60 dB in the given time (above 0), for the delay
    // the comb has now: set the delay first.
    void setDecay(const Float4& seconds) noexcept;

    const Float4& getFeedbackGain() const noexcept { return gain; }
    const Float4& getDampingCoefficient() const noexcept { return dampCoef; }
    const Float4& getRate() const noexcept { return rate; }

    // Also zeroes the filter state.
    void clear() noexcept
    {
        SimdDelayLine::clear();
        state = Float4();
    }

    Float4 process(const Float4& x) noexcept
    {
        const Float4 y = damp(readInterpolated());
        write(gain * y + gain * x);
        advanceRead();
        advanceWrite();
        return y;
    }

protected:
    Float4 damp(const Float4& v) noexcept
    {
        state = onePlusDampCoef * v - dampCoef * state;
        return state;
    }

    Float4 state;
    Float4 dampCoef;
    Float4 onePlusDampCoef{1.0f};
    Float4 rate;
};
