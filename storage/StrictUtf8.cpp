/*
 * Accepts a byte run only when it is well-formed UTF-8: each lead byte fixes how many continuation
 * bytes follow and the allowed range of the first one; an empty run passes.
 */
#include "storage/StrictUtf8.h"

#include <cstdint>

bool isStrictUtf8(const char* bytes, size_t numBytes) noexcept
{
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes);
    const auto* const end = p + numBytes;

    while (p < end)
    {
        const auto lead = *p++;

        if (lead < 0x80)
            continue;

        // The range of the first continuation byte is what rules out overlong forms, surrogates and
        // code points above U+10FFFF; the others are plain continuation bytes.
        int numContinuation = 0;
        std::uint8_t firstLow = 0x80, firstHigh = 0xbf;

        // Lead bytes 0xc0, 0xc1 and 0xf5 upward reach the final else. For example, ED A0 80 fails
        // because A0 is above the 0x9f limit set for 0xed.
        if (lead >= 0xc2 && lead <= 0xdf)
            numContinuation = 1;
        else if (lead == 0xe0)
            numContinuation = 2, firstLow = 0xa0;
        else if (lead == 0xed)
            numContinuation = 2, firstHigh = 0x9f;
        else if (lead >= 0xe1 && lead <= 0xef)
            numContinuation = 2;
        else if (lead == 0xf0)
            numContinuation = 3, firstLow = 0x90;
        else if (lead == 0xf4)
            numContinuation = 3, firstHigh = 0x8f;
        else if (lead >= 0xf1 && lead <= 0xf3)
            numContinuation = 3;
        else
            return false;

        // A sequence cut off by the end of the run is refused before any of its bytes are read.
        if (end - p < numContinuation || *p < firstLow || *p > firstHigh)
            return false;

        for (int i = 0; i < numContinuation; ++i, ++p)
            if ((*p & 0xc0) != 0x80)
                return false;
    }

    return true;
}
