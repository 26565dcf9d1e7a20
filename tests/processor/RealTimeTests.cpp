#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <new>
#include <vector>

#include <gtest/gtest.h>

#include "processor/ReverbTones.h"
#include "tests/processor/ProcessorTestSupport.h"

// Every heap call in this test binary passes through here; while counting is on, the ones made on
// the counting thread are counted. JUCE's containers use malloc and realloc directly, so the C
// allocator is counted too, except under the sanitizers, whose runtimes own it.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TOVI_COUNTS_C_HEAP 0
#else
#define TOVI_COUNTS_C_HEAP 1
#endif

#if TOVI_COUNTS_C_HEAP
extern "C"
{
    void* __libc_malloc(std::size_t);
    void* __libc_calloc(std::size_t, std::size_t);
    void* __libc_realloc(void*, std::size_t);
    void* __libc_memalign(std::size_t, std::size_t);
    void __libc_free(void*);
}
#endif

namespace
{
std::atomic<bool> countingEnabled{false};
std::atomic<long> heapCallsSeen{0};
thread_local bool countingThread = false;

void countHeapCall() noexcept
{
    if (countingThread && countingEnabled.load(std::memory_order_relaxed))
        heapCallsSeen.fetch_add(1, std::memory_order_relaxed);
}

void* rawAllocate(std::size_t size) noexcept
{
#if TOVI_COUNTS_C_HEAP
    return __libc_malloc(size);
#else
    return std::malloc(size);
#endif
}

void rawFree(void* p) noexcept
{
#if TOVI_COUNTS_C_HEAP
    __libc_free(p);
#else
    std::free(p);
#endif
}

void* allocate(std::size_t size)
{
    countHeapCall();
    if (void* p = rawAllocate(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void release(void* p) noexcept
{
    if (p != nullptr)
        countHeapCall();
    rawFree(p);
}

// Counts the heap calls of the rendering thread while it lives.
struct HeapCallCounter
{
    HeapCallCounter()
    {
        heapCallsSeen = 0;
        countingThread = true;
        countingEnabled = true;
    }
    ~HeapCallCounter()
    {
        countingEnabled = false;
        countingThread = false;
    }
    long count() const { return heapCallsSeen.load(); }
};

// The message thread's work, done on the rendering thread between blocks: not counted.
template <typename Work>
void uncounted(Work&& work)
{
    countingThread = false;
    work();
    countingThread = true;
}
} // namespace

#if TOVI_COUNTS_C_HEAP
extern "C"
{
    void* malloc(std::size_t size)
    {
        countHeapCall();
        return __libc_malloc(size);
    }
    void* calloc(std::size_t count, std::size_t size)
    {
        countHeapCall();
        return __libc_calloc(count, size);
    }
    void* realloc(void* p, std::size_t size)
    {
        countHeapCall();
        return __libc_realloc(p, size);
    }
    void free(void* p)
    {
        if (p != nullptr)
            countHeapCall();
        __libc_free(p);
    }
    void* memalign(std::size_t alignment, std::size_t size)
    {
        countHeapCall();
        return __libc_memalign(alignment, size);
    }
    void* aligned_alloc(std::size_t alignment, std::size_t size)
    {
        countHeapCall();
        return __libc_memalign(alignment, size);
    }
    int posix_memalign(void** result, std::size_t alignment, std::size_t size)
    {
        countHeapCall();
        void* p = __libc_memalign(alignment, size);
        if (p == nullptr)
            return ENOMEM;
        *result = p;
        return 0;
    }
}
#endif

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
    countHeapCall();
    return rawAllocate(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    countHeapCall();
    return rawAllocate(size == 0 ? 1 : size);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    release(p);
}
void operator delete(void* p) noexcept
{
    release(p);
}
void operator delete[](void* p) noexcept
{
    release(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    release(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    release(p);
}

namespace
{
constexpr int hostMaximumBlock = 16384;

// Every tone, room and LFO shape the message thread can choose, one after the other.
void changeSelections(FennorAudioProcessor& p, int step)
{
    p.setReverbTone(step % ReverbTones::numTones);
    p.setRoom(step % FennorAudioProcessor::numRooms);
    p.setLfoShape(step % FennorAudioProcessor::numLfoShapes, step % FennorAudioProcessor::numLfoShapes, true);
}

// Thousands of events across one long block: more keys than voices, releases, controllers, bends.
void fillBusyBlock(juce::MidiBuffer& midi, int length)
{
    midi.clear();
    for (int i = 0; i < 3000; ++i)
    {
        const int sample = (int)((long)i * length / 3000);
        const int key = 30 + (i * 7) % 70;
        switch (i % 5)
        {
            case 0:
            case 1:
                midi.addEvent(juce::MidiMessage::noteOn(1 + i % 16, key, (juce::uint8)(20 + i % 100)),
                              sample);
                break;
            case 2:
                midi.addEvent(juce::MidiMessage::noteOff(1, 30 + ((i - 2) * 7) % 70), sample);
                break;
            case 3:
                midi.addEvent(juce::MidiMessage::controllerEvent(1, 1 + i % 3, i % 128), sample);
                break;
            default:
                midi.addEvent(juce::MidiMessage::pitchWheel(1, (i * 37) % 16384), sample);
                break;
        }
    }
}
} // namespace

TEST(ProcessorRealTime, BlocksMakeNoHeapCallsWhileVoicesAreStolenAndSettingsChange)
{
    ProcessorRig rig({}, 48000.0, hostMaximumBlock);
    auto& p = *rig.processor;

    juce::AudioBuffer<float> longBuffer(2, hostMaximumBlock);
    juce::AudioBuffer<float> buffer(2, 512);
    juce::MidiBuffer midi;
    midi.ensureSize(65536);
    // A system exclusive too long for a message object's own storage.
    const std::vector<juce::uint8> sysexBody(40, 0x11);
    const auto sysex = juce::MidiMessage::createSysExMessage(sysexBody.data(), (int)sysexBody.size());

    // Warm up: every selection once, both legato modes, a long busy block.
    for (int step = 0; step < 8; ++step)
    {
        changeSelections(p, step);
        p.setLegatoEnabled(step % 2 == 0);
        fillBusyBlock(midi, hostMaximumBlock);
        p.processBlock(longBuffer, midi);
    }

    HeapCallCounter counter;
    for (const bool legato : {false, true, false})
    {
        uncounted([&] { p.setLegatoEnabled(legato); });
        for (int block = 0; block < 120; ++block)
        {
            midi.clear();
            // 36 keys held at once, more than the 24 voices: without legato every later key steals.
            if (block < 36)
                midi.addEvent(juce::MidiMessage::noteOn(1, 36 + block, (juce::uint8)(60 + block)),
                              block * 11);
            else if (block < 72)
                midi.addEvent(juce::MidiMessage::noteOff(1, block), 100);
            midi.addEvent(juce::MidiMessage::controllerEvent(1, 64, block % 20 < 10 ? 127 : 0), 200);
            midi.addEvent(juce::MidiMessage::pitchWheel(1, (block * 500) % 16384), 300);
            midi.addEvent(juce::MidiMessage::channelPressureChange(1, block % 128), 400);
            midi.addEvent(sysex, 450);

            if (block % 6 == 0)
                uncounted([&] { changeSelections(p, block / 6); });
            p.getParameterObject(ParameterIndex::outputGain)
                ->setValueNotifyingHost((float)(block % 7) / 7.0f);
            p.getParameterObject(ParameterIndex::reverbSize)
                ->setValueNotifyingHost((float)(block % 5) / 5.0f);
            p.processBlock(buffer, midi);
        }

        uncounted([&] { fillBusyBlock(midi, hostMaximumBlock); });
        p.processBlock(longBuffer, midi);
    }
    EXPECT_EQ(counter.count(), 0);
    EXPECT_TRUE(allFinite(longBuffer));
}

// A long block cut into pieces with far more MIDI in one piece than any buffer reserved up front
// would hold: the pieces play the events where they lie, nothing is copied or grown.
TEST(ProcessorRealTime, LongBlockWithDenseMidiMakesNoHeapCalls)
{
    ProcessorRig rig({}, 48000.0, hostMaximumBlock);
    auto& p = *rig.processor;

    juce::AudioBuffer<float> longBuffer(2, hostMaximumBlock);
    juce::MidiBuffer midi;

    // Warm up with light long blocks only, so nothing sized for dense MIDI is left behind.
    for (int step = 0; step < 4; ++step)
    {
        changeSelections(p, step);
        midi.clear();
        midi.addEvent(juce::MidiMessage::noteOn(1, 60 + step, (juce::uint8)90), 10 + step * 4000);
        p.processBlock(longBuffer, midi);
    }

    // 12,000 note and controller events, over 7,000 of them in the first 10,000-sample piece.
    midi.clear();
    midi.ensureSize(1 << 18);
    constexpr int numEvents = 12000;
    for (int i = 0; i < numEvents; ++i)
    {
        const int sample = (int)((long)i * hostMaximumBlock / numEvents);
        if (i % 4 == 0)
            midi.addEvent(juce::MidiMessage::noteOn(1, 40 + (i / 4) % 48, (juce::uint8)80), sample);
        else if (i % 4 == 2)
            midi.addEvent(juce::MidiMessage::noteOff(1, 40 + (i / 4) % 48), sample);
        else
            midi.addEvent(juce::MidiMessage::controllerEvent(1, 1, i % 128), sample);
    }

    {
        HeapCallCounter counter;
        p.processBlock(longBuffer, midi);
        EXPECT_EQ(counter.count(), 0);
    }
    EXPECT_TRUE(allFinite(longBuffer));
}
