/*
 * Allocates and clears the four-lane delay buffer and turns each lane's delay into a read position
 * and interpolation weights. resize and clear end by reapplying the stored delay, since the read
 * position is measured back from writeIndex.
 */
#include "dsp/core/SimdDelayLine.h"

#include <juce_core/juce_core.h>

bool SimdDelayLine::resize(int newLength) noexcept
{
    jassert(newLength > 0);

    if (buffer != nullptr && length == newLength)
    {
        std::memset(static_cast<void*>(buffer.get()), 0, sizeof(Float4) * static_cast<std::size_t>(length));
    }
    else
    {
        // Freed first, so a failed allocation leaves an empty line of length 0.
        buffer.reset();
        length = 0;
        length4 = Float4();

        if (newLength <= 0)
            return false;

        buffer.reset(allocateFloat4Array(static_cast<std::size_t>(newLength)));
        if (buffer == nullptr)
            return false;

        length = newLength;
        length4 = Float4(static_cast<float>(newLength));
    }

    // Reset before setDelay, which also clamps the kept delay to the new length.
    readPos = Float4();
    writeIndex = 0;
    setDelay(delay);
    return true;
}

void SimdDelayLine::setDelay(const Float4& samples) noexcept
{
    // max4 also turns NaN lanes into 0.
    delay = max4(samples, Float4::zero());
    if (buffer != nullptr)
        delay = min4(delay, Float4(static_cast<float>(length - 1)));

    const Float4 whole = trunc4(delay);
    frac = delay - whole;
    oneMinusFrac = 1.0f - frac;

    if (buffer != nullptr)
    {
        // Example: length 8, writeIndex 0, delay 2.5 gives whole 2 and frac 0.5. readPos is -2,
        // which wraps to 6, and lastRead takes entry 5, the older neighbour.
        readPos = wrapBelowZero(Float4(static_cast<float>(writeIndex)) - whole, length4);
        lastRead = sampleAt(olderPositions(readPos));
    }
}

void SimdDelayLine::clear() noexcept
{
    if (buffer == nullptr)
        return;

    std::memset(static_cast<void*>(buffer.get()), 0, sizeof(Float4) * static_cast<std::size_t>(length));
    readPos = Float4();
    writeIndex = 0;
    setDelay(delay);
}
