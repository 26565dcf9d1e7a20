#pragma once

#include "dsp/core/Float4.h"

// Four sine LFOs from 0 to 1, read from a shared-shape table of 65,536 entries with linear
// interpolation; each lane has its own phase and increment (table entries per sample).
class SineLfo
{
public:
    static constexpr int tableSize = 65536;

    // Builds the table (1 MiB); hasTable() tells whether the allocation succeeded.
    SineLfo() noexcept;
    SineLfo(const SineLfo&) = delete;
    SineLfo& operator=(const SineLfo&) = delete;

    bool hasTable() const noexcept { return table != nullptr; }
    const Float4& tableEntry(int index) const noexcept { return table[index]; }

    // Entries per sample, kept within 0 .. tableSize - 1 so the phase always stays inside the table.
    void setIncrement(const Float4& entriesPerSample) noexcept;
    const Float4& getIncrement() const noexcept { return increment; }
    const Float4& getPhase() const noexcept { return phase; }

    Float4 next() noexcept
    {
        const Float4 index = max4(trunc4(phase), Float4::zero());
        frac = phase - index;

        // The phase moves by a fraction of an entry per sample: the two entries are re-read only when
        // it has crossed into another one.
        if (!allLanesZero(index - readIndex))
        {
            readIndex = index;
            lower = gather(table.get(), index);
            upper = gather(table.get(), wrapAtLength(index + 1.0f, tableLength));
        }

        const Float4 out = frac * upper + (1.0f - frac) * lower;
        phase = wrapAtLength(phase + increment, tableLength);
        return out;
    }

private:
    AlignedArray<Float4> table;
    Float4 phase;
    Float4 increment;
    Float4 tableLength{static_cast<float>(tableSize)};
    Float4 frac;

    // Entries last read: index (-1 before the first read), index + 1 (wrapped), and their values.
    Float4 readIndex{-1.0f};
    Float4 lower, upper;
};
