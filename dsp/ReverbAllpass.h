#pragma once

#include "dsp/SimdDelayLine.h"

// Schroeder all-pass: w = x + g v, y = v - g w, with v the delayed w. Lanes whose delay is 0 pass
// their input through the feedback path instead of the line's oldest sample.
//
// The parallel form runs four independent all-passes. The serial form chains the four lanes into one
// cascade, lane 3 taking the input and each lower lane the previous output of the lane above it, so
// lane 0 carries the output of four all-passes in series (one sample between stages).
class ReverbAllpass : public SimdDelayLine
{
public:
    void setCoefficient(const Float4& g) noexcept { coefficient = g; }
    const Float4& getCoefficient() const noexcept { return coefficient; }

    // Also zeroes the last output.
    void clear() noexcept
    {
        SimdDelayLine::clear();
        state = Float4();
    }

    Float4 process(const Float4& x) noexcept { return step(x, x); }

    // x must hold the same value in every lane.
    Float4 processSerial(const Float4& x) noexcept { return step(x, shiftIn(state, x)); }

private:
    Float4 step(const Float4& x, const Float4& feedIn) noexcept
    {
        const Float4 current = sampleAt(readPos);
        const Float4 interpolated = frac * lastRead + oneMinusFrac * current;
        const Float4 v = selectIfLessOrEqual(delay, Float4::zero(), x, interpolated);
        lastRead = current;
        const Float4 written = feedIn + coefficient * v;
        buffer[writeIndex] = written;
        const Float4 y = v - coefficient * written;
        advanceRead();
        advanceWrite();
        state = y;
        return y;
    }

    Float4 coefficient;
    Float4 state;
};
