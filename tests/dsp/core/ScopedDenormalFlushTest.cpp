#include "dsp/core/ScopedDenormalFlush.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace
{
// Half the smallest normal float: a denormal unless the CPU flushes it.
float halfOfSmallestNormal()
{
    volatile float smallest = FLT_MIN;
    volatile float half = 0.5f;
    return smallest * half;
}

bool flushesDenormals()
{
    return halfOfSmallestNormal() == 0.0f;
}
} // namespace

#if defined(__SSE2__) || defined(_M_X64)
TEST(ScopedDenormalFlush, FlushesInsideAndRestoresTheCallersModeAfter)
{
    const unsigned int before = _mm_getcsr();
    _mm_setcsr(before & ~0x8040u);
    ASSERT_FALSE(flushesDenormals());

    {
        const ScopedDenormalFlush outer;
        EXPECT_TRUE(flushesDenormals());
        {
            // Already flushing: the inner scope leaves the register as the outer one set it.
            const ScopedDenormalFlush inner;
            EXPECT_TRUE(flushesDenormals());
        }
        EXPECT_TRUE(flushesDenormals());
        EXPECT_EQ(_mm_getcsr() & 0x8040u, 0x8040u);
    }
    EXPECT_FALSE(flushesDenormals());
    // The low six bits are sticky exception flags that the sums above may raise.
    EXPECT_EQ(_mm_getcsr() & ~0x3Fu, before & ~0x8040u & ~0x3Fu);

    // A caller that flushes already keeps flushing after the scope.
    _mm_setcsr(before | 0x8040u);
    {
        const ScopedDenormalFlush scope;
        EXPECT_TRUE(flushesDenormals());
    }
    EXPECT_TRUE(flushesDenormals());
    _mm_setcsr(before);
}
#else
TEST(ScopedDenormalFlush, FlushesInside)
{
    const ScopedDenormalFlush scope;
    EXPECT_TRUE(flushesDenormals());
}
#endif
