#pragma once

#include "dsp/core/SimdDelayLine.h"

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

    // n samples at once in the parallel form: output[i] = process(input[i]).
    void processBlock(const Float4* input, Float4* output, int n) noexcept
    {
        // A single sample takes the per-sample step, which needs none of the runs' set-up.
        if (n == 1)
        {
            output[0] = process(input[0]);
            return;
        }

        int read[4];
        toIndices(readPos, read);
        const Float4 f = frac, g = oneMinusFrac, c = coefficient, d = delay;
        Float4 older = lastRead;

        for (int done = 0; done < n;)
        {
            const int run = runBeforeWrap(read, n - done);
            const Float4* entries[4];
            runEntries(read, entries);
            Float4* const line = buffer.get() + writeIndex;
            const Float4* const in = input + done;
            Float4* const out = output + done;

            for (int j = 0; j < run; ++j)
            {
                const Float4 current = readLanes(entries, j);
                const Float4 v = selectIfLessOrEqual(d, Float4::zero(), in[j], f * older + g * current);
                older = current;
                const Float4 written = in[j] + c * v;
                line[j] = written;
                out[j] = v - c * written;
            }

            done += run;
            advanceBy(read, run);
            advanceWriteBy(run);
        }

        readPos = toPositions(read);
        lastRead = older;
        if (n > 0)
            state = output[n - 1];
    }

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
