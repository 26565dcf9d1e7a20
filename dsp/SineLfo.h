#pragma once

#include "dsp/Float4.h"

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
        const Float4 nextIndex = wrapAtLength(index + 1.0f, tableLength);
        const Float4 out = frac * gather(table.get(), nextIndex) + (1.0f - frac) * gather(table.get(), index);
        phase = wrapAtLength(phase + increment, tableLength);
        return out;
    }

private:
    AlignedArray<Float4> table;
    Float4 phase;
    Float4 increment;
    Float4 tableLength{static_cast<float>(tableSize)};
    Float4 frac;
};
