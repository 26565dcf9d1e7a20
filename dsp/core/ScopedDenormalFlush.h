#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#if defined(__SSE2__) || defined(_M_X64)
#include <xmmintrin.h>
#define TOVI_DENORMAL_FLUSH_SSE 1
#else
#define TOVI_DENORMAL_FLUSH_SSE 0
#endif

// Flushes denormals to zero for its scope, as juce::ScopedNoDenormals does, but on x86 leaves the
// control register alone when the flags are already set, as they are inside the processor's block or
// under a host that sets them itself: writing the register costs far more than reading it, which shows
// in one-sample blocks. Other CPUs use juce::ScopedNoDenormals as it is.
class ScopedDenormalFlush
{
public:
#if TOVI_DENORMAL_FLUSH_SSE
    ScopedDenormalFlush() noexcept : saved(_mm_getcsr())
    {
        if ((saved & flushFlags) != flushFlags)
            _mm_setcsr(saved | flushFlags);
    }

    ~ScopedDenormalFlush()
    {
        if ((saved & flushFlags) != flushFlags)
            _mm_setcsr(saved);
    }
#endif

    ScopedDenormalFlush(const ScopedDenormalFlush&) = delete;
    ScopedDenormalFlush& operator=(const ScopedDenormalFlush&) = delete;

private:
#if TOVI_DENORMAL_FLUSH_SSE
    static constexpr unsigned int flushFlags = 0x8040; // flush-to-zero and denormals-are-zero
    const unsigned int saved;
#else
    const juce::ScopedNoDenormals scoped;
#endif
};
