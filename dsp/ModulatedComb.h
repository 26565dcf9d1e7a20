#pragma once

#include "dsp/DampedComb.h"
#include "dsp/SineLfo.h"

// A damped comb whose output is read by a second head swept by a sine LFO around the comb's delay
// (chorus-like movement in the tail). The damped read only feeds back; the swept read, unfiltered, is
// the output. The input enters the loop unscaled.
class ModulatedComb : public DampedComb
{
public:
    // Sweep depth in samples per lane, kept so that the swept read stays within the line.
    void setDepth(const Float4& samples) noexcept;
    const Float4& getDepth() const noexcept { return depth; }

    SineLfo& getLfo() noexcept { return lfo; }
    bool hasLfoTable() const noexcept { return lfo.hasTable(); }

    Float4 process(const Float4& x) noexcept
    {
        const Float4 v = readInterpolated();

        const Float4 sweep = depth * lfo.next();
        const Float4 sweepWhole = trunc4(sweep);
        const Float4 sweepFrac = sweep - sweepWhole;
        const Float4 position = wrapAtLength(wrapBelowZero(readPos - sweepWhole, length4), length4);
        const Float4 s0 = sampleAt(position);
        const Float4 s1 = sampleAt(olderPositions(position));

        const Float4 y = damp(v);
        write(gain * y + x);
        advanceRead();
        advanceWrite();
        return sweepFrac * s1 + (1.0f - sweepFrac) * s0;
    }

private:
    SineLfo lfo;
    Float4 depth;
};
