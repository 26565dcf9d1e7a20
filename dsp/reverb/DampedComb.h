#pragma once

#include "dsp/core/SimdDelayLine.h"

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

    // n samples at once: sum[i] += weight * process(input[i]).
    void processAdding(const Float4* input, Float4* sum, const Float4& weight, int n) noexcept
    {
        // A single sample takes the per-sample step, which needs none of the runs' set-up.
        if (n == 1)
        {
            sum[0] += weight * process(input[0]);
            return;
        }

        int read[4];
        toIndices(readPos, read);
        const Float4 f = frac, g = oneMinusFrac, a = dampCoef, b = onePlusDampCoef, feedback = gain;
        Float4 older = lastRead, y = state;

        for (int done = 0; done < n;)
        {
            const int run = runBeforeWrap(read, n - done);
            const Float4* entries[4];
            runEntries(read, entries);
            Float4* const out = buffer.get() + writeIndex;
            const Float4* const in = input + done;
            Float4* const total = sum + done;

            for (int j = 0; j < run; ++j)
            {
                const Float4 current = readLanes(entries, j);
                const Float4 v = f * older + g * current;
                older = current;
                y = b * v - a * y;
                out[j] = feedback * y + feedback * in[j];
                total[j] += weight * y;
            }

            done += run;
            advanceBy(read, run);
            advanceWriteBy(run);
        }

        readPos = toPositions(read);
        lastRead = older;
        state = y;
    }

    // n samples of a bank of count combs sharing one input, summed in bank order with one more term
    // after them: sum[i] = weight * y0 + ... + weight * y(count - 1) + weight * last(i). The combs run
    // side by side, so their feedback loops overlap in time.
    template <int count, typename LastTerm>
    static void processBankAdding(DampedComb* combs, const Float4* input, Float4* sum, const Float4& weight,
                                  int n, LastTerm&& last) noexcept
    {
        // A single sample takes the per-sample step, which needs none of the runs' set-up.
        if (n == 1)
        {
            Float4 total;
            for (int c = 0; c < count; ++c)
                total += weight * combs[c].process(input[0]);
            sum[0] = total + weight * last(0);
            return;
        }

        int reads[count][4];
        Float4 f[count], g[count], a[count], b[count], feedback[count], older[count], y[count];
        for (int c = 0; c < count; ++c)
        {
            const DampedComb& comb = combs[c];
            toIndices(comb.readPos, reads[c]);
            f[c] = comb.frac;
            g[c] = comb.oneMinusFrac;
            a[c] = comb.dampCoef;
            b[c] = comb.onePlusDampCoef;
            feedback[c] = comb.gain;
            older[c] = comb.lastRead;
            y[c] = comb.state;
        }

        for (int done = 0; done < n;)
        {
            int run = n - done;
            const Float4* entries[count][4];
            Float4* out[count];
            for (int c = 0; c < count; ++c)
            {
                run = combs[c].runBeforeWrap(reads[c], run);
                combs[c].runEntries(reads[c], entries[c]);
                out[c] = combs[c].buffer.get() + combs[c].writeIndex;
            }

            for (int j = 0; j < run; ++j)
            {
                const Float4 x = input[done + j];
                Float4 total;
                for (int c = 0; c < count; ++c)
                {
                    const Float4 current = readLanes(entries[c], j);
                    const Float4 v = f[c] * older[c] + g[c] * current;
                    older[c] = current;
                    y[c] = b[c] * v - a[c] * y[c];
                    out[c][j] = feedback[c] * y[c] + feedback[c] * x;
                    total += weight * y[c];
                }
                sum[done + j] = total + weight * last(done + j);
            }

            done += run;
            for (int c = 0; c < count; ++c)
            {
                combs[c].advanceBy(reads[c], run);
                combs[c].advanceWriteBy(run);
            }
        }

        for (int c = 0; c < count; ++c)
        {
            DampedComb& comb = combs[c];
            comb.readPos = toPositions(reads[c]);
            comb.lastRead = older[c];
            comb.state = y[c];
        }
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
