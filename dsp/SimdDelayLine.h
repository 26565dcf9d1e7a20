#pragma once

#include "dsp/Float4.h"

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
