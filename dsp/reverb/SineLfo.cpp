/*
 * Fills every lane of each entry with one sine cycle mapped to 0 .. 1: entry 16384 holds 1, and
 * entry 49152 holds 0.
 */
#include "dsp/reverb/SineLfo.h"

SineLfo::SineLfo() noexcept : table(allocateFloat4Array(tableSize))
{
    // If the allocation failed, the table stays null, and hasTable reports this.
    if (table == nullptr)
        return;

    constexpr float twoPi = 6.2831855f;
    constexpr float entryToTurn = 1.0f / static_cast<float>(tableSize);
    for (int i = 0; i < tableSize; ++i)
        table[i] = Float4(0.5f * std::sin(static_cast<float>(i) * entryToTurn * twoPi) + 0.5f);
}

void SineLfo::setIncrement(const Float4& entriesPerSample) noexcept
{
    increment = min4(max4(entriesPerSample, Float4::zero()), Float4(static_cast<float>(tableSize - 1)));
}
