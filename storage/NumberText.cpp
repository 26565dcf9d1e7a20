#include "storage/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace
{
// As in JUCE's reader: at most this many digits count, from the first significant one before the point
// or, for a number below one, from the point itself; later ones are dropped.
constexpr int maxDigits = 18;

// An exponent of this size already makes any 18-digit mantissa zero or infinite, so larger ones are cut
// to it before the copy is written.
constexpr std::int64_t exponentLimit = 100000;

// A written exponent stops growing here, far beyond anything the digits before it could make up for,
// so that the sums below cannot overflow.
constexpr std::int64_t exponentDigitsLimit = 1000000000000;

bool isDigit(char c) noexcept
{
    return c >= '0' && c <= '9';
}
} // namespace

std::optional<double> readNumberText(const juce::String& text) noexcept
{
    const char* p = text.getCharPointer().findEndOfWhitespace().getAddress();
    const bool negative = *p == '-';

    if (*p == '-' || *p == '+')
        ++p;

    // The value is the written digits times ten to the exponent; the point only moves the exponent, so
    // the copy has none. Room for a sign, the digits, 'e', the exponent's sign and digits, a terminator.
    char copy[1 + maxDigits + 1 + 1 + 6 + 1];
    char* out = copy;
    int numCounted = 0, numWritten = 0;
    bool anyDigit = false, pointFound = false;
    std::int64_t exponent = 0;

    if (negative)
        *out++ = '-';

    for (;; ++p)
    {
        if (isDigit(*p))
        {
            anyDigit = true;

            if (!pointFound && numCounted == 0 && *p == '0')
                continue;

            if (numCounted == maxDigits)
            {
                if (!pointFound)
                    ++exponent;
                continue;
            }

            ++numCounted;

            if (pointFound)
                --exponent;

            if (numWritten > 0 || *p != '0')
            {
                *out++ = *p;
                ++numWritten;
            }
        }
        else if (*p == '.' && !pointFound)
        {
            pointFound = true;
        }
        else
        {
            break;
        }
    }

    if (!anyDigit)
        return std::nullopt;

    if (*p == 'e' || *p == 'E')
    {
        const char* q = p + 1;
        const bool negativeExponent = *q == '-';

        if (*q == '-' || *q == '+')
            ++q;

        const char* const digits = q;
        std::int64_t written = 0;

        for (; isDigit(*q); ++q)
            if (written < exponentDigitsLimit)
                written = written * 10 + (*q - '0');

        // An 'e' without digits is text after the number.
        if (q != digits)
            exponent += negativeExponent ? -written : written;
    }

    // A zero keeps its sign only when digits after the point were read, as in JUCE's reader.
    if (numWritten == 0)
        return negative && pointFound && numCounted > 0 ? -0.0 : 0.0;

    exponent = juce::jlimit(-exponentLimit, exponentLimit, exponent);
    *out++ = 'e';
    const auto converted = std::to_chars(out, copy + sizeof(copy) - 1, exponent);

    if (converted.ec != std::errc())
        return std::nullopt;

    out = converted.ptr;
    *out = 0;

    char* end = nullptr;
    const double value = std::strtod(copy, &end);

    if (end != out || !std::isfinite(value))
        return std::nullopt;

    return value;
}
