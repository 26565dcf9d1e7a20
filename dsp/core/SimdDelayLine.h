#pragma once

#include "dsp/core/Float4.h"

#include <algorithm>

// Four delay lines in one: every entry of the buffer holds one sample of each of four lanes, the lanes
// share the length and the write index and each has its own fractional delay. Lane k of an entry is
// only ever read by lane k.
//
// Reads interpolate linearly between the sample trunc(delay) old (the newer neighbour) and the one a
// sample older: frac * older + (1 - frac) * newer, taken before the current input is written, so a
// delay of D >= 1 samples returns the input of D samples ago. Delays are kept within 0 .. length - 1,
// the range the line can hold.
//
// Base of the reverb's tap lines, pre-delay, all-passes and combs. resize is the only call that
// allocates; nothing here is shared between threads.
class SimdDelayLine
{
public:
    SimdDelayLine() = default;
    SimdDelayLine(const SimdDelayLine&) = delete;
    SimdDelayLine& operator=(const SimdDelayLine&) = delete;

    // Sizes the line to newLength entries and empties it: the buffer is kept (and zeroed) when the
    // length is unchanged, else reallocated. Read positions and write index go to 0 and the delay is
    // re-applied. False (and an empty line of length 0) when the buffer cannot be allocated.
    bool resize(int newLength) noexcept;

    // Per-lane delay in samples: negative and NaN lanes use 0, lanes above length - 1 use length - 1.
    void setDelay(const Float4& samples) noexcept;

    // Zero contents, read positions and write index; the delay is re-applied. A line without a buffer
    // is left as it is.
    void clear() noexcept;

    int getLength() const noexcept { return length; }
    bool hasBuffer() const noexcept { return buffer != nullptr; }
    const Float4& getDelay() const noexcept { return delay; }
    const Float4& getFrac() const noexcept { return frac; }
    const Float4& getReadPosition() const noexcept { return readPos; }
    int getWriteIndex() const noexcept { return writeIndex; }

protected:
    // Lane k of the entry at position k.
    Float4 sampleAt(const Float4& positions) const noexcept { return gather(buffer.get(), positions); }

    // Positions one entry older (wrapping below 0).
    Float4 olderPositions(const Float4& positions) const noexcept
    {
        return wrapBelowZero(positions - 1.0f, length4);
    }

    // The newer neighbour of the read: one interpolation step with the older one kept in lastRead.
    Float4 readInterpolated() noexcept
    {
        const Float4 current = sampleAt(readPos);
        const Float4 value = frac * lastRead + oneMinusFrac * current;
        lastRead = current;
        return value;
    }

    void write(const Float4& x) noexcept { buffer[writeIndex] = x; }

    void advanceWrite() noexcept
    {
        if (++writeIndex >= length)
            writeIndex = 0;
    }

    void advanceRead() noexcept { readPos = wrapAtLength(readPos + 1.0f, length4); }

    // Block processing walks positions that all move forward by one entry per sample in runs that end
    // before any of them (or the write index) wraps: within a run a read is four plain loads.

    static void toIndices(const Float4& positions, int (&indices)[4]) noexcept
    {
        for (int lane = 0; lane < 4; ++lane)
            indices[lane] = static_cast<int>(positions.lane(lane));
    }

    static Float4 toPositions(const int (&indices)[4]) noexcept
    {
        return Float4(static_cast<float>(indices[0]), static_cast<float>(indices[1]),
                      static_cast<float>(indices[2]), static_cast<float>(indices[3]));
    }

    // Samples, up to limit, before the write index or one of the positions reaches the end.
    int runBeforeWrap(const int (&indices)[4], int limit) const noexcept
    {
        int run = std::min(limit, length - writeIndex);
        for (int index : indices)
            run = std::min(run, length - index);
        return run;
    }

    void advanceBy(int (&indices)[4], int run) const noexcept
    {
        for (int& index : indices)
            index = (index + run == length) ? 0 : index + run;
    }

    void advanceWriteBy(int run) noexcept
    {
        writeIndex = (writeIndex + run == length) ? 0 : writeIndex + run;
    }

    // Lane k of entry j of a run starting at entries[k].
    static Float4 readLanes(const Float4* const (&entries)[4], int j) noexcept
    {
        return Float4(entries[0][j].lane0(), entries[1][j].lane1(), entries[2][j].lane2(),
                      entries[3][j].lane3());
    }

    void runEntries(const int (&indices)[4], const Float4* (&entries)[4]) const noexcept
    {
        for (int lane = 0; lane < 4; ++lane)
            entries[lane] = buffer.get() + indices[lane];
    }

    AlignedArray<Float4> buffer;
    int length = 0;
    Float4 length4;
    int writeIndex = 0;
    Float4 readPos;
    Float4 lastRead;
    Float4 delay;
    Float4 gain;
    Float4 frac;
    Float4 oneMinusFrac;
};
