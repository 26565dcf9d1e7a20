#pragma once

#include "dsp/reverb/DampedComb.h"
#include "dsp/reverb/SineLfo.h"

#include <limits>

// A damped comb whose output is read by a second head swept by a sine LFO around the comb's delay
// (chorus-like movement in the tail). The damped read only feeds back; the swept read, unfiltered, is
// the output. The input enters the loop unscaled.
class ModulatedComb : public DampedComb
{
public:
    // As the damped comb's, each also dropping what the swept read remembers.
    bool resize(int newLength) noexcept
    {
        forgetSweptRead();
        return DampedComb::resize(newLength);
    }
    void setDelay(const Float4& samples) noexcept
    {
        forgetSweptRead();
        DampedComb::setDelay(samples);
    }
    void clear() noexcept
    {
        forgetSweptRead();
        DampedComb::clear();
    }

    // Sweep depth in samples per lane, kept so that the swept read stays within the line and short of
    // the entry being written.
    void setDepth(const Float4& samples) noexcept;
    const Float4& getDepth() const noexcept { return depth; }

    SineLfo& getLfo() noexcept { return lfo; }
    bool hasLfoTable() const noexcept { return lfo.hasTable(); }

    Float4 process(const Float4& x) noexcept
    {
        const Float4 v = readInterpolated();
        const Float4 swept = sweptRead(readPos);
        const Float4 y = damp(v);
        write(gain * y + x);
        advanceRead();
        advanceWrite();
        return swept;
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
            Float4 position = toPositions(read);

            for (int j = 0; j < run; ++j)
            {
                const Float4 current = readLanes(entries, j);
                const Float4 v = f * older + g * current;
                older = current;

                const Float4 swept = sweptRead(position);

                y = b * v - a * y;
                out[j] = feedback * y + input[done + j];
                position += 1.0f;
                sum[done + j] += weight * swept;
            }

            done += run;
            advanceBy(read, run);
            advanceWriteBy(run);
        }

        readPos = toPositions(read);
        lastRead = older;
        state = y;
    }

private:
    // The line read trunc(delay) + depth x lfo samples back from a read position, before this sample's
    // input is written. While the whole part of the sweep stays put the older neighbour is the newer one
    // of the sample before (the depth is kept short of the delay, so that entry is never the one written).
    Float4 sweptRead(const Float4& position) noexcept
    {
        const Float4 sweep = depth * lfo.next();
        const Float4 sweepWhole = trunc4(sweep);
        const Float4 sweepFrac = sweep - sweepWhole;
        const Float4 at = wrapAtLength(wrapBelowZero(position - sweepWhole, length4), length4);
        const Float4 newer = sampleAt(at);
        const Float4 older =
            allLanesZero(sweepWhole - lastSweepWhole) ? lastSweptNewer : sampleAt(olderPositions(at));
        lastSweepWhole = sweepWhole;
        lastSweptNewer = newer;
        return sweepFrac * older + (1.0f - sweepFrac) * newer;
    }

    void forgetSweptRead() noexcept { lastSweepWhole = Float4(std::numeric_limits<float>::quiet_NaN()); }

    SineLfo lfo;
    Float4 depth;

    // The swept read's last whole sweep (NaN when the line has changed since) and newer neighbour.
    Float4 lastSweepWhole{std::numeric_limits<float>::quiet_NaN()};
    Float4 lastSweptNewer;
};
