#include <atomic>
#include <cstdlib>
#include <new>

#include <gtest/gtest.h>

#include "tests/processor/ProcessorTestSupport.h"

// Every allocation in this test binary passes through here; while counting is on, the ones made on
// the counting thread are counted.
namespace
{
std::atomic<bool> countingEnabled{false};
std::atomic<long> allocationsSeen{0};
thread_local bool countingThread = false;

void* allocate(std::size_t size)
{
    if (countingEnabled.load(std::memory_order_relaxed) && countingThread)
        allocationsSeen.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

struct AllocationCounter
{
    AllocationCounter()
    {
        allocationsSeen = 0;
        countingThread = true;
        countingEnabled = true;
    }
    ~AllocationCounter()
    {
        countingEnabled = false;
        countingThread = false;
    }
    long count() const { return allocationsSeen.load(); }
};
} // namespace

void* operator new(std::size_t size)
{
    return allocate(size);
}
void* operator new[](std::size_t size)
{
    return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate(size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate(size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

TEST(ProcessorRealTime, BlocksAllocateNothingWhileVoicesSingAndSettingsChange)
{
    ProcessorRig rig({}, 48000.0, 512);
    auto& p = *rig.processor;

    // Warm up: notes, controllers, a long block cut into pieces, every room and tone once.
    std::vector<std::pair<int, juce::MidiMessage>> events;
    for (int i = 0; i < 30; ++i)
        events.push_back({i * 700, juce::MidiMessage::noteOn(1 + i % 3, 48 + (i * 5) % 30, (juce::uint8)90)});
    rig.render(1.0, events);

    juce::AudioBuffer<float> buffer(2, 512);
    juce::MidiBuffer midi;
    midi.ensureSize(4096);

    AllocationCounter counter;
    for (int block = 0; block < 200; ++block)
    {
        midi.clear();
        if (block % 10 == 0)
        {
            midi.addEvent(juce::MidiMessage::noteOn(1, 40 + block % 40, (juce::uint8)100), 17);
            midi.addEvent(juce::MidiMessage::controllerEvent(1, 1, block % 128), 33);
            midi.addEvent(juce::MidiMessage::pitchWheel(1, 8192 + block * 20), 100);
            midi.addEvent(juce::MidiMessage::channelPressureChange(1, block % 128), 200);
        }
        if (block % 10 == 5)
            midi.addEvent(juce::MidiMessage::noteOff(1, 40 + (block - 5) % 40), 300);
        p.getParameterObject(ParameterIndex::outputGain)->setValueNotifyingHost((float)(block % 7) / 7.0f);
        p.getParameterObject(ParameterIndex::reverbSize)->setValueNotifyingHost((float)(block % 5) / 5.0f);
        p.processBlock(buffer, midi);
    }
    EXPECT_EQ(counter.count(), 0);
}
