/*
 * Checks isStrictUtf8 against a table of byte strings, each labelled and marked well-formed or
 * not. Boundary sequences for each length and around the surrogates must pass. Legacy single-byte
 * encodings, overlong forms, surrogates, values above the top code point, invalid lead bytes and
 * truncated or interrupted sequences must fail.
 */
#include "storage/StrictUtf8.h"

#include <gtest/gtest.h>

#include <string>

TEST(StrictUtf8, AcceptsEveryWellFormedSequenceAndNothingElse)
{
    const struct
    {
        const char* description;
        // Held as std::string so each case's length comes from size() rather than a terminator,
        // and the empty case has an explicit length of zero.
        std::string bytes;
        bool wellFormed;
    } cases[] = {
        {"empty", "", true},
        {"ASCII up to DEL", "Zoom \x7f", true},
        {"first and last two-byte", "\xc2\x80\xdf\xbf", true},
        {"first three-byte", "\xe0\xa0\x80", true},
        {"last before the surrogates", "\xed\x9f\xbf", true},
        {"first after the surrogates", "\xee\x80\x80", true},
        {"last three-byte", "\xef\xbf\xbf", true},
        {"first four-byte", "\xf0\x90\x80\x80", true},
        {"U+10FFFF", "\xf4\x8f\xbf\xbf", true},
        {"Windows-1252 euro sign", "\x80", false},
        {"Latin-1 e acute", "caf\xe9", false},
        {"overlong slash", "\xc0\xaf", false},
        {"overlong two-byte", "\xc1\xbf", false},
        {"overlong three-byte", "\xe0\x9f\xbf", false},
        {"overlong four-byte", "\xf0\x8f\xbf\xbf", false},
        {"first surrogate", "\xed\xa0\x80", false},
        {"last surrogate", "\xed\xbf\xbf", false},
        {"above U+10FFFF", "\xf4\x90\x80\x80", false},
        {"lead byte F5", "\xf5\x80\x80\x80", false},
        {"byte FF", "\xff", false},
        {"cut three-byte at the end", "ab\xe2\x82", false},
        {"cut four-byte followed by ASCII",
         "\xf0\x9f\x98"
         "a",
         false},
        {"continuation missing in the middle",
         "\xe2"
         "a\x82",
         false},
    };

    for (const auto& c : cases)
    {
        // Attaches the row's description to any failure in this iteration, so one loop covers
        // every row and still names the row that failed.
        SCOPED_TRACE(c.description);
        EXPECT_EQ(isStrictUtf8(c.bytes.data(), c.bytes.size()), c.wellFormed);
    }
}
