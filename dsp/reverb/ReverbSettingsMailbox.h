#pragma once

#include <atomic>
#include <cstdint>

// Hands reverb settings from the message thread to the audio thread without a lock.
//
// The writer (message thread) posts a value per setting; the reader (the audio thread, at the start of
// a block) collects every setting posted since its last collection, each with its latest value. Each
// slot keeps a value and a count of posts; only the writer stores them, and only the reader keeps
// its own record of the counts it has seen, so no field is written by both threads. A setting posted
// twice before a collection is collected once, with the later value.
class ReverbSettingsMailbox
{
public:
    enum Setting
    {
        preDelay,
        dampingFrequency,
        modulationRate,
        modulationDepth,
        diffusion,
        earlyLateMix,
        spread,
        preEqFrequency,
        preEqQ,
        preEqGain,
        postEqFrequency,
        postEqQ,
        postEqGain,
        preEqType,
        postEqType,
        preEqBypass,
        postEqBypass,
        algorithm,
        numSettings
    };

    // Writer side.
    void post(Setting setting, float value) noexcept
    {
        Slot& slot = slots[setting];
        slot.value.store(value, std::memory_order_relaxed);
        slot.posts.fetch_add(1, std::memory_order_release);
        totalPosts.fetch_add(1, std::memory_order_release);
    }

    // Reader side: calls apply(setting, value) for each setting posted since the last call, in the
    // order of the Setting list. Returns at once when nothing was posted.
    template <typename Apply>
    void collect(Apply&& apply) noexcept
    {
        const std::uint32_t total = totalPosts.load(std::memory_order_acquire);
        if (total == collectedTotal)
            return;
        collectedTotal = total;

        for (int i = 0; i < numSettings; ++i)
        {
            const std::uint32_t posts = slots[i].posts.load(std::memory_order_acquire);
            if (posts != collectedPosts[i])
            {
                collectedPosts[i] = posts;
                apply(static_cast<Setting>(i), slots[i].value.load(std::memory_order_relaxed));
            }
        }
    }

private:
    struct Slot
    {
        std::atomic<float> value{0.0f};
        std::atomic<std::uint32_t> posts{0};
    };
    static_assert(std::atomic<float>::is_always_lock_free, "the audio thread must never wait");

    // Written by the writer only.
    Slot slots[numSettings];
    std::atomic<std::uint32_t> totalPosts{0};

    // Written by the reader only.
    std::uint32_t collectedPosts[numSettings] = {};
    std::uint32_t collectedTotal = 0;
};
