#pragma once

#include <juce_core/juce_core.h>

#if JUCE_LINUX || JUCE_MAC
#include <csignal>
#include <sys/resource.h>
#endif

// Makes every file write of this process fail past a few bytes, as on a full or read-only disk (the
// tests may run as root, whom a read-only folder does not stop).
class FailingWrites
{
public:
    FailingWrites()
    {
#if JUCE_LINUX || JUCE_MAC
        getrlimit(RLIMIT_FSIZE, &saved);
        savedHandler = std::signal(SIGXFSZ, SIG_IGN);
        auto limited = saved;
        limited.rlim_cur = 100;
        setrlimit(RLIMIT_FSIZE, &limited);
#endif
    }

    ~FailingWrites()
    {
#if JUCE_LINUX || JUCE_MAC
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, savedHandler);
#endif
    }

private:
#if JUCE_LINUX || JUCE_MAC
    rlimit saved{};
    void (*savedHandler)(int) = nullptr;
#endif
};
