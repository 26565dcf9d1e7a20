/*
 * Checks the saved state's byte layout. The helpers read and write little-endian 32-bit words and
 * floats at layout offsets in a MemoryBlock, so a test can inspect what getStateInformation or
 * writeState produced, or patch a valid block and feed it to StateBlock::read, readState or
 * setStateInformation. Covered are the named offsets, out-of-range selections and parameters,
 * non-finite parameter values, and byte-exact save and restore round trips.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <utility>
#include <vector>

#include "processor/StateBlock.h"
#include "tests/processor/ProcessorTestSupport.h"

namespace
{
juce::int32 wordAt(const juce::MemoryBlock& block, int offset)
{
    // littleEndianInt gives the same value on any host byte order; nothing checks that offset + 4
    // lies inside the block.
    return (juce::int32)juce::ByteOrder::littleEndianInt(static_cast<const char*>(block.getData()) + offset);
}

float floatAt(const juce::MemoryBlock& block, int offset)
{
    // memcpy reinterprets the bits without breaking aliasing rules; the word 0x3F800000, for
    // example, yields 1.0f.
    const auto word = (juce::uint32)wordAt(block, offset);
    float value;
    std::memcpy(&value, &word, sizeof(value));
    return value;
}

void putWord(juce::MemoryBlock& block, int offset, juce::int32 word)
{
    // Least significant byte first, matching wordAt; shifting an unsigned copy keeps negative
    // words exact, so -1 becomes four 0xff bytes.
    auto* bytes = static_cast<unsigned char*>(block.getData()) + offset;
    for (int i = 0; i < 4; ++i)
        bytes[i] = (unsigned char)(((juce::uint32)word >> (8 * i)) & 0xff);
}

void putFloat(juce::MemoryBlock& block, int offset, float value)
{
    juce::int32 word;
    std::memcpy(&word, &value, sizeof(word));
    putWord(block, offset, word);
}

int parameterOffset(int index)
{
    // Parameter i is a float i words past parametersOffset; index 2 lies at parametersOffset + 2 ×
    // wordBytes.
    return StateBlock::parametersOffset + index * StateBlock::wordBytes;
}

juce::MemoryBlock hostStateOf(FennorAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation(block);
    return block;
}
} // namespace

// Each selection lands in the word the layout names, so readers of saved projects and preset files
// find it there.
TEST(StateBlock, EachSelectionIsWrittenAtItsNamedOffset)
{
    ProcessorRig rig;
    auto& p = *rig.processor;
    // Each case gives a label, a change to apply, the offset to read and the word expected there.
    const struct
    {
        const char* what;
        std::function<void()> change;
        int offset;
        juce::int32 expected;
    } cases[] = {
        {"legato off", [&] { p.setLegatoEnabled(false); }, StateBlock::legatoOffset, 0},
        {"legato on", [&] { p.setLegatoEnabled(true); }, StateBlock::legatoOffset, 1},
        {"tone", [&] { p.setReverbTone(4); }, StateBlock::reverbToneOffset, 4},
        {"pitch shape", [&] { p.setLfoShape(1, 0, false); }, StateBlock::lfoShapesOffset, 1},
        {"gain shape", [&] { p.setLfoShape(3, 3, true); },
         StateBlock::lfoShapesOffset + 3 * StateBlock::wordBytes, 3},
        {"wavelet set", [&] { p.loadWaveletSet(1); }, StateBlock::waveletSetOffset, 1},
        {"controller 1", [&] { p.setControllerSource(0, 7); }, StateBlock::controllerSourcesOffset, 7},
        {"controller 2", [&] { p.setControllerSource(1, -1); },
         StateBlock::controllerSourcesOffset + StateBlock::wordBytes, -1},
        {"room", [&] { p.setRoom(3); }, StateBlock::roomOffset, 3},
    };
    // All cases run in order on one processor, so each block also carries the earlier changes;
    // only the named word is checked.
    for (const auto& c : cases)
    {
        c.change();
        const auto block = hostStateOf(p);
        // An assertion, so wordAt is never reached on a block shorter than the host form.
        ASSERT_EQ(block.getSize(), (size_t)StateBlock::hostFormBytes) << c.what;
        EXPECT_EQ(wordAt(block, c.offset), c.expected) << c.what;
    }
}

// A tone, LFO shape or room outside its range reads as 0 in the reader itself, whatever the setters
// it feeds would do with it, and the processor ends up on 0 from any earlier selection.
TEST(StateBlock, SelectionsOutsideTheirRangeReadAsZero)
{
    ProcessorRig rig;
    auto& p = *rig.processor;
    juce::MemoryBlock valid;
    // A valid preset from the defaults; each hostile value patches a fresh copy of it.
    p.writeState(valid, StateBlock::Form::preset);

    // Small values on both sides of zero alongside the two extremes of a 32-bit int.
    const juce::int32 hostile[] = {6, 7, -1, 100, INT_MAX, INT_MIN};
    for (const juce::int32 value : hostile)
    {
        auto block = valid;
        putWord(block, StateBlock::reverbToneOffset, value);
        for (int lane = 0; lane < EngineControl::numLfoLanes; ++lane)
            putWord(block, StateBlock::lfoShapesOffset + lane * StateBlock::wordBytes, value);
        putWord(block, StateBlock::roomOffset, value);

        for (const auto form : {StateBlock::Form::preset, StateBlock::Form::host})
        {
            const auto contents = StateBlock::read(block.getData(), (int)block.getSize(), form);
            EXPECT_EQ(contents.reverbTone, 0) << value;
            for (const int shape : contents.lfoShapes)
                EXPECT_EQ(shape, 0) << value;
            // An out-of-range room still counts as present and is read as 0.
            EXPECT_TRUE(contents.hasRoom);
            EXPECT_EQ(contents.room, 0) << value;
        }

        // Nonzero selections first, so a 0 afterwards can only come from readState.
        p.setReverbTone(3);
        p.setRoom(2);
        for (int lane = 0; lane < EngineControl::numLfoLanes; ++lane)
            p.setLfoShape(2, lane, false);
        p.readState(block.getData(), (int)block.getSize(), StateBlock::Form::preset);
        EXPECT_EQ(p.getReverbToneIndex(), 0) << value;
        EXPECT_EQ(p.getRoomIndex(), 0) << value;
        for (int lane = 0; lane < EngineControl::numLfoLanes; ++lane)
            EXPECT_EQ(p.getLfoShape(lane), 0) << value << " lane " << lane;
    }
}

// Whatever reaches a parameter or a block to be written, the saved state never carries a value
// that is not a number: it carries that parameter's default.
TEST(StateBlock, NonFiniteParameterValuesAreSavedAsTheirDefaults)
{
    const float nonFinite[] = {std::numeric_limits<float>::quiet_NaN(),
                               std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity()};

    // Parameters cycle through NaN, +∞ and −∞ by i % 3 before the writer sees them.
    StateBlock::Contents contents;
    for (int i = 0; i < numParameters; ++i)
        contents.parameters[(size_t)i] = nonFinite[i % 3];
    juce::MemoryBlock written;
    StateBlock::write(written, contents, StateBlock::Form::preset);

    ProcessorRig rig;
    auto& p = *rig.processor;
    for (int i = 0; i < numParameters; ++i)
        p.getHostParameter(i)->setValueNotifyingHost(nonFinite[(i + 1) % 3]);
    const auto saved = hostStateOf(p);

    for (int i = 0; i < numParameters; ++i)
    {
        const float defaultValue = p.getHostParameter(i)->getDefaultValue();
        // EXPECT_EQ compares floats exactly, so a saved NaN fails even against itself.
        EXPECT_EQ(floatAt(written, parameterOffset(i)), defaultValue) << "writer, parameter " << i;
        EXPECT_EQ(floatAt(saved, parameterOffset(i)), defaultValue) << "processor, parameter " << i;
    }
}

// A stored parameter value outside 0..1 (a damaged project or a hand-made preset) is read as the
// nearest end: the host and the editor are told that value, never one a normalised parameter cannot
// hold. Values inside the range pass unchanged.
TEST(StateBlock, StoredValuesOutsideZeroToOneReachTheHostAsTheNearestEnd)
{
    const struct
    {
        // Each case is a stored float and the value the reader must give; nextafter is one ulp
        // above 1, and negative denorm_min is the nearest float below 0.
        float stored, read;
    } cases[] = {
        {1.5f, 1.0f},
        {std::nextafter(1.0f, 2.0f), 1.0f},
        {std::numeric_limits<float>::max(), 1.0f},
        {-0.25f, 0.0f},
        {-std::numeric_limits<float>::denorm_min(), 0.0f},
        {-std::numeric_limits<float>::max(), 0.0f},
        {0.375f, 0.375f},
    };
    constexpr int numCases = (int)std::size(cases);

    // Records every parameter change reported to listeners; the index can fall outside the
    // parameter range, which is why the loop further down filters it.
    struct HostValues final : juce::AudioProcessorListener
    {
        std::vector<std::pair<int, float>> told;
        void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float value) override
        {
            told.push_back({index, value});
        }
        void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    } host;

    ProcessorRig rig;
    auto& p = *rig.processor;
    juce::MemoryBlock block;
    p.writeState(block, StateBlock::Form::preset);
    for (int i = 0; i < numParameters; ++i)
        putFloat(block, parameterOffset(i), cases[i % numCases].stored);

    const auto contents = StateBlock::read(block.getData(), (int)block.getSize(), StateBlock::Form::preset);
    // The reader is checked first on its own, then readState runs with the listener attached only
    // for its duration.
    ASSERT_EQ(contents.parameterCount, numParameters);
    p.addListener(&host);
    p.readState(block.getData(), (int)block.getSize(), StateBlock::Form::preset);
    p.removeListener(&host);

    for (int i = 0; i < numParameters; ++i)
    {
        const auto& c = cases[i % numCases];
        EXPECT_EQ(contents.parameters[(size_t)i], c.read) << "parameter " << i << " stored as " << c.stored;
        EXPECT_EQ(normalisedOf(p.getParameterObject(i)), c.read) << "parameter " << i;
    }
    for (const auto& [index, value] : host.told)
    {
        if (index >= 0 && index < numParameters)
        {
            EXPECT_EQ(value, cases[index % numCases].read) << "parameter " << index << " told to the host";
        }
    }
    // Needs at least one report per parameter, so the check on host.told cannot pass on a nearly
    // empty list.
    EXPECT_GE(host.told.size(), (size_t)numParameters);
}

// A host that saves, restores and saves again must get the same bytes every time, or projects
// drift with every session.
TEST(StateBlock, RandomStatesSurviveFiftyRoundTripsByteForByte)
{
    ProcessorRig rig;
    auto& p = *rig.processor;
    // Every trip patches a copy of this start-up block; checking its size first keeps every
    // patched offset inside it.
    const auto startUp = hostStateOf(p);
    ASSERT_EQ(startUp.getSize(), (size_t)StateBlock::hostFormBytes);

    // A fixed seed makes the fifty states the same on every run.
    juce::Random random(20261214);
    for (int trip = 0; trip < 50; ++trip)
    {
        auto state = startUp; // keeps the current preset's hashes
        for (int i = 0; i < numParameters; ++i)
        {
            // Whole range, with the ends and values a single ulp from them.
            const int pick = random.nextInt(10);
            // Picks 0 to 3 each come up one time in ten and force an end or a value next to one;
            // the rest draw from nextFloat.
            const float value = pick == 0   ? 0.0f
                                : pick == 1 ? 1.0f
                                : pick == 2 ? std::nextafter(1.0f, 0.0f)
                                : pick == 3 ? std::numeric_limits<float>::denorm_min()
                                            : random.nextFloat();
            putFloat(state, parameterOffset(i), value);
        }
        putWord(state, StateBlock::legatoOffset, random.nextInt(2));
        putWord(state, StateBlock::reverbToneOffset, random.nextInt(EngineControl::numReverbTones));
        for (int lane = 0; lane < EngineControl::numLfoLanes; ++lane)
            putWord(state, StateBlock::lfoShapesOffset + lane * StateBlock::wordBytes,
                    random.nextInt(EngineControl::numLfoShapes));
        putWord(state, StateBlock::waveletSetOffset, random.nextInt(EngineControl::numWaveletSets));
        // The range is -2 to 127.
        putWord(state, StateBlock::controllerSourcesOffset, random.nextInt(130) - 2);
        putWord(state, StateBlock::controllerSourcesOffset + StateBlock::wordBytes, random.nextInt(130) - 2);
        putWord(state, StateBlock::roomOffset, random.nextInt(EngineControl::numRooms));

        p.setStateInformation(state.getData(), (int)state.getSize());
        const auto firstSave = hostStateOf(p);
        // The first save must match the patched bytes exactly, so each value written must be
        // stored back as it was; the second restore checks that a save reproduces itself.
        ASSERT_EQ(firstSave, state) << "trip " << trip;

        p.setStateInformation(firstSave.getData(), (int)firstSave.getSize());
        ASSERT_EQ(hostStateOf(p), firstSave) << "trip " << trip;
    }
}
