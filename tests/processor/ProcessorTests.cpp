/*
 * Drives the processor through its public surface: construction against complete and incomplete
 * data folders, loading and rejection of wavelet sets, pitch and block-size invariance of rendered
 * notes, the output chain's filters and gain ramps, the binary state block in host and preset
 * forms, and the per-block parameter snapshot. Most tests build a ProcessorRig over a fresh
 * temporary data folder, so each case starts from the start-up state. ChainRig additionally sets
 * room and reverb to 0 and calls processOutputChain directly on plain float arrays. The state
 * tests write raw little-endian words into blocks made by writeState, at offsets named by
 * StateBlock.
 */
#include <gtest/gtest.h>

#include "dsp/core/RandomSource.h"
#include "processor/ReverbTones.h"
#include "processor/WaveletSets.h"
#include "resources/Resources.h"
#include "storage/PresetStore.h"
#include "tests/processor/ProcessorTestSupport.h"

namespace
{
using Events = std::vector<std::pair<int, juce::MidiMessage>>;

// A note-on for `key` on MIDI channel 1 at velocity 100, placed at sample 0 so it lands in the
// first rendered block.
Events oneNote(int key)
{
    return {{0, juce::MidiMessage::noteOn(1, key, (juce::uint8)100)}};
}

// Serialises the processor's current state into a fresh block in the given form; tests compare the
// sizes and bytes of these blocks.
juce::MemoryBlock stateOf(FennorAudioProcessor& processor, StateBlock::Form form)
{
    juce::MemoryBlock block;
    processor.writeState(block, form);
    return block;
}

// Reads the four bytes at `offset` as a little-endian signed word; nothing here checks that offset
// + 4 lies within the block.
juce::int32 wordAt(const juce::MemoryBlock& block, int offset)
{
    return (juce::int32)juce::ByteOrder::littleEndianInt(static_cast<const char*>(block.getData()) + offset);
}

// Writes `word` lowest byte first whatever the host byte order, matching what wordAt reads back;
// like wordAt, it does not check the block's size.
void putWord(juce::MemoryBlock& block, int offset, juce::uint32 word)
{
    auto* bytes = static_cast<unsigned char*>(block.getData()) + offset;
    // For 0x11223344 the bytes become 44 33 22 11.
    for (int i = 0; i < 4; ++i)
        bytes[i] = (unsigned char)((word >> (8 * i)) & 0xff);
}

void putFloat(juce::MemoryBlock& block, int offset, float value)
{
    juce::uint32 word;
    std::memcpy(&word, &value, 4);
    putWord(block, offset, word);
}
} // namespace

//==============================================================================
TEST(ProcessorConstruction, LoadsSetZeroWithTwentyFourVoicesAndTheStartUpPreset)
{
    ProcessorRig rig;
    auto& processor = *rig.processor;
    // A complete folder raises no missing-files message.
    EXPECT_EQ(rig.notifier.count, 0);
    EXPECT_FALSE(processor.isSuspended());
    EXPECT_EQ(processor.getWaveletSetIndex(), 0);
    // Set 0 has 20 steps and 3 layers; compare 12 steps for set 2 and 13 for set 1 in the loading
    // test.
    EXPECT_EQ(processor.getStepCount(), 20);
    EXPECT_EQ(processor.getLayerCount(), 3);
    // Once set 0 has loaded, the synth holds all numVoices voices and exactly one sound.
    EXPECT_EQ(processor.getSynth().getNumVoices(), FennorAudioProcessor::numVoices);
    EXPECT_EQ(processor.getSynth().getNumSounds(), 1);

    // The start-up preset is found in the folder's library: "Mixed Voices" in the category
    // "General".
    const auto current = processor.getPresetStore().getCurrentPreset();
    EXPECT_TRUE(current.valid);
    EXPECT_EQ(current.name, juce::String("Mixed Voices"));
    EXPECT_EQ(processor.getPresetStore().getCategoryName(current.categoryIndex), juce::String("General"));
}

TEST(ProcessorConstruction, WithoutPresetsTheEmbeddedDefaultStateApplies)
{
    // Compared with the missing-wavelets case below, the false contents flag sits in the second
    // position, which this test's name ties to presets.
    ProcessorRig rig({true, false, true});
    auto& processor = *rig.processor;
    EXPECT_FALSE(processor.getPresetStore().getCurrentPreset().valid);
    // The default state is no preset of the library, so it is not shown as the start-up preset.
    EXPECT_EQ(processor.getPresetStore().getCurrentPreset().name, "missing preset");
    // These controller sources and this room index are the same ones the embedded "default_tovi"
    // resource sets when loaded as host state.
    EXPECT_EQ(processor.getSynth().getControllerSource(0), 1);
    EXPECT_EQ(processor.getSynth().getControllerSource(1), WaveSynth::channelPressureSource);
    EXPECT_EQ(processor.getRoomIndex(), 2);
}

TEST(ProcessorConstruction, MissingWaveletsSuspendAndNotifyOncePerRequest)
{
    // Only the first contents flag is false, which this test's name ties to the wavelet files.
    ProcessorRig rig({false, true, true});
    auto& processor = *rig.processor;
    // A failed load suspends the processor: no steps, layers or voices, and a set index of -1
    // rather than a stale 0.
    EXPECT_TRUE(processor.isSuspended());
    EXPECT_EQ(rig.notifier.count, 1);
    EXPECT_EQ(processor.getStepCount(), 0);
    EXPECT_EQ(processor.getLayerCount(), 0);
    EXPECT_EQ(processor.getSynth().getNumVoices(), 0);
    EXPECT_EQ(processor.getWaveletSetIndex(), -1);

    // The failed set is not claimed: asking again tries again, without a second message.
    processor.loadWaveletSet(0);
    // Retrying set 0 leaves the count at 1, while asking for set 2 raises it to 2.
    EXPECT_TRUE(processor.isSuspended());
    EXPECT_EQ(rig.notifier.count, 1);
    processor.loadWaveletSet(2);
    EXPECT_EQ(rig.notifier.count, 2);

    // Once the files are there, the same request succeeds and processing resumes.
    TestDataFolder complete;
    // Copying a complete folder's wavelet files into the rig's own folder lets the same request
    // succeed without rebuilding the processor.
    complete.getWaveletFolder().copyDirectoryTo(rig.data.getWaveletFolder());
    processor.loadWaveletSet(0);
    EXPECT_FALSE(processor.isSuspended());
    EXPECT_EQ(processor.getSynth().getNumVoices(), FennorAudioProcessor::numVoices);
    // A successful load raises no message, so the count stays at 2.
    EXPECT_EQ(rig.notifier.count, 2);
}

TEST(ProcessorWavelets, SetsLoadOnceAndIndicesOutsideTheRangeMeanSetZero)
{
    ProcessorRig rig;
    auto& processor = *rig.processor;
    // The requests run in order on one processor. Set 2 is asked for twice and must give the same
    // result both times. Both 5 and -1 fall back to set 0 with its 20 steps.
    const struct
    {
        int request;
        int loaded;
        int steps;
    } cases[] = {{2, 2, 12}, {2, 2, 12}, {1, 1, 13}, {5, 0, 20}, {-1, 0, 20}};

    for (const auto& c : cases)
    {
        processor.loadWaveletSet(c.request);
        EXPECT_EQ(processor.getWaveletSetIndex(), c.loaded) << c.request;
        EXPECT_EQ(processor.getStepCount(), c.steps) << c.request;
        EXPECT_FALSE(processor.isSuspended());
    }
    // None of these requests fails, so no missing-files message is raised.
    EXPECT_EQ(rig.notifier.count, 0);
}

TEST(ProcessorWavelets, StepMapFollowsTheStepFrequencies)
{
    WaveletStepMap map;
    const float frequencies[] = {400.0f, 300.0f, 200.0f};
    // The step frequencies fall from step 0 to step 2; the map holds a fractional step index for
    // each whole hertz.
    WaveletSets::buildStepMap(map, frequencies, 3);

    const struct
    {
        int hertz;
        float step;
    } cases[] = {{0, 2.0f},   {199, 2.0f}, {200, 2.0f}, {250, 1.5f},  {299, 1.01f},
                 {300, 1.0f}, {350, 0.5f}, {400, 0.0f}, {19999, 0.0f}};
    // Between two step frequencies the step is interpolated linearly. 250 Hz lies halfway from 200
    // Hz (step 2) to 300 Hz (step 1), giving 1.5, and 299 Hz gives 2 - 99/100 = 1.01. At or below
    // the lowest frequency the last step holds; at or above the highest, step 0 holds, up to index
    // 19999.
    for (const auto& c : cases)
        EXPECT_NEAR(map.entries[(size_t)c.hertz], c.step, 1e-5f) << c.hertz;
}

TEST(ProcessorWavelets, FileNamesFollowTheSetTables)
{
    // Names depend on set, layer and step; within set 0's first layer the prefix switches from
    // "ilvane" to "kov" between steps 8 and 9.
    EXPECT_EQ(WaveletSets::getFileName(0, 0, 0), juce::String("ilvane_d1_12.wlt"));
    EXPECT_EQ(WaveletSets::getFileName(0, 0, 8), juce::String("ilvane_d1_4.wlt"));
    EXPECT_EQ(WaveletSets::getFileName(0, 0, 9), juce::String("kov_d1_11.wlt"));
    EXPECT_EQ(WaveletSets::getFileName(0, 2, 19), juce::String("kov_d3_1.wlt"));
    EXPECT_EQ(WaveletSets::getFileName(1, 1, 12), juce::String("kov_d2_1.wlt"));
    EXPECT_EQ(WaveletSets::getFileName(2, 0, 11), juce::String("ilvane_d1_1.wlt"));
    // Each set and step also has a gain, checked here at step 19 of set 0 and step 0 of set 2.
    EXPECT_FLOAT_EQ(WaveletSets::getStepGain(0, 19), 2.7f);
    EXPECT_FLOAT_EQ(WaveletSets::getStepGain(2, 0), 0.5f);
}

namespace
{
// Writes a wavelet file of `records` records of `samples` samples each, then lets `damage` spoil it.
juce::MemoryBlock makeWaveletFile(int records, int samples, float smoothedFrequency)
{
    // Each record is a 32-byte header followed by `samples` 16-bit samples of one sine cycle at
    // amplitude 1000. The header holds a zero int, a float length, the smoothed frequency twice,
    // an 8-byte zero, the sample count at byte 24 and a closing zero int.
    juce::MemoryOutputStream out;
    for (int r = 0; r < records; ++r)
    {
        out.writeInt(0);
        // For 64 samples the length is 63.5, just below the count; the "length above its samples"
        // case replaces it with 100.
        out.writeFloat((float)samples - 0.5f);
        // Every record carries the same frequency. The cases below spoil only the first record, at
        // offsets 4, 12 and 24 of this header.
        out.writeFloat(smoothedFrequency);
        out.writeFloat(smoothedFrequency);
        out.writeInt64(0);
        out.writeInt(samples);
        out.writeInt(0);
        for (int i = 0; i < samples; ++i)
            out.writeShort((short)(1000.0 * std::sin(6.283185307 * i / samples)));
    }
    return out.getMemoryBlock();
}
} // namespace

TEST(ProcessorWavelets, MalformedFilesAreRejectedWithoutHangingOrReplacingTheSet)
{
    const struct
    {
        const char* what;
        std::function<juce::MemoryBlock()> make;
    } cases[] = {
        {"negative sample count",
         []
         {
             auto block = makeWaveletFile(12, 64, 300.0f);
             // Offset 24 is the first record's sample count; -5 is stored as the word 0xfffffffb.
             putWord(block, 24, (juce::uint32)-5);
             return block;
         }},
        {"huge sample count",
         []
         {
             auto block = makeWaveletFile(12, 64, 300.0f);
             // The largest positive int as a sample count, far more than the bytes the file holds.
             putWord(block, 24, 0x7fffffffu);
             return block;
         }},
        {"cut last record",
         []
         {
             auto block = makeWaveletFile(12, 64, 300.0f);
             // Dropping 10 bytes leaves the last record five 16-bit samples short.
             block.setSize(block.getSize() - 10);
             return block;
         }},
        {"too few records", [] { return makeWaveletFile(8, 64, 300.0f); }},
        {"length above its samples",
         []
         {
             auto block = makeWaveletFile(12, 64, 300.0f);
             // Offset 4 is the first record's float length, set above its 64 samples.
             putFloat(block, 4, 100.0f);
             return block;
         }},
        {"frequency not a number",
         []
         {
             auto block = makeWaveletFile(12, 64, 300.0f);
             // Offset 12 is the first record's second frequency float.
             putFloat(block, 12, std::numeric_limits<float>::quiet_NaN());
             return block;
         }},
        {"frequencies not falling", [] { return makeWaveletFile(12, 64, 5000.0f); }},
        {"empty file", [] { return juce::MemoryBlock(); }},
    };

    // Each case gets a fresh rig with set 0 loaded, so voicesBefore is the count of an intact set.
    for (const auto& c : cases)
    {
        ProcessorRig rig;
        auto& processor = *rig.processor;
        const int voicesBefore = processor.getSynth().getNumVoices();

        // Step 12 of the male set ("kov_d2_1.wlt", layer 1) is spoilt; set 1 is asked for.
        const auto file = rig.data.getWaveletFolder().getChildFile(WaveletSets::getFileName(1, 1, 12));
        const auto bytes = c.make();
        // An empty case is allowed past this check and then created below as a zero-length file,
        // so the file exists but holds nothing.
        ASSERT_TRUE(file.replaceWithData(bytes.getData(), bytes.getSize()) || bytes.getSize() == 0) << c.what;
        if (bytes.getSize() == 0)
        {
            ASSERT_TRUE(file.create().wasOk() && file.getSize() == 0);
        }

        // Set 1 is the set whose step 12 was spoiled. The request fails as a whole, with one
        // message and suspension.
        processor.loadWaveletSet(1);
        EXPECT_EQ(rig.notifier.count, 1) << c.what;
        EXPECT_TRUE(processor.isSuspended()) << c.what;
        EXPECT_EQ(processor.getWaveletSetIndex(), -1) << c.what;
        EXPECT_EQ(processor.getStepCount(), 0) << c.what;
        // The old voices keep the old, intact data.
        EXPECT_EQ(processor.getSynth().getNumVoices(), voicesBefore) << c.what;

        // Another set still loads and brings the instrument back.
        processor.loadWaveletSet(2);
        EXPECT_FALSE(processor.isSuspended()) << c.what;
        EXPECT_EQ(processor.getWaveletSetIndex(), 2) << c.what;
    }
}

//==============================================================================
TEST(ProcessorSound, NotesHaveTheirPitchAtEveryRate)
{
    // Each rate gets its own rig. The measuring window starts one second in and lasts 0.35 s of
    // that rate's samples, for example 7717 samples at 22050 Hz.
    for (const double rate : {22050.0, 44100.0, 48000.0, 96000.0, 192000.0})
    {
        ProcessorRig rig({}, rate, 512);
        EXPECT_EQ(rig.processor->getCurrentSampleRate(), rate);
        const auto audio = rig.render(1.5, oneNote(57));
        ASSERT_TRUE(allFinite(audio)) << rate;
        const int start = (int)rate;
        const int length = (int)(rate * 0.35);
        EXPECT_GT(audio.getRMSLevel(0, start, length), 0.003f) << rate;
        EXPECT_NEAR(dominantFrequency(audio, 0, start, length, rate, 150.0, 300.0), 220.0, 3.0) << rate;
    }
}

TEST(ProcessorSound, BlockSizesDoNotChangeTheAudio)
{
    // Sizes run from one sample to 16384. Where the 24000 samples do not divide evenly, render
    // ends with a shorter final block.
    const int sizes[] = {1, 7, 512, 10000, 16384};
    juce::AudioBuffer<float> reference;
    for (const int size : sizes)
    {
        ProcessorRig rig({}, 48000.0, size);
        auto& processor = *rig.processor;
        // One voice, one layer: the voice's random draws follow one order whatever the block size.
        processor.getParameterObject(ParameterIndex::numVoices)->setValueNotifyingHost(0.0f);
        // The shared random state is saved before and restored after each render, so every block
        // size starts its voice from the same draws.
        const auto state = moduleRandomState().getWords();
        const auto audio = rig.render(0.5, oneNote(60), size);
        moduleRandomState().setWords(state);
        ASSERT_TRUE(allFinite(audio)) << size;

        // The first size, one sample per block, is the reference; every other size must match it
        // within a relative RMS difference of 1e-4.
        if (reference.getNumSamples() == 0)
            reference = audio;
        else
            EXPECT_LT(relativeDifference(reference, audio), 1e-4) << "block size " << size;
    }
}

//==============================================================================
namespace
{
// A rig with the output chain isolated: room and reverb at 0, output gain at full, one voice, and
// the given Air and Nose values.
struct ChainRig
{
    explicit ChainRig(float air = 0.5f, float nose = 0.5f)
    {
        auto& p = *rig.processor;
        p.getParameterObject(ParameterIndex::roomLevel)->setValueNotifyingHost(0.0f);
        p.getParameterObject(ParameterIndex::reverbLevel)->setValueNotifyingHost(0.0f);
        p.getParameterObject(ParameterIndex::outputGain)->setValueNotifyingHost(1.0f);
        p.getParameterObject(ParameterIndex::air)->setValueNotifyingHost(air);
        p.getParameterObject(ParameterIndex::nose)->setValueNotifyingHost(nose);
        p.getParameterObject(ParameterIndex::numVoices)->setValueNotifyingHost(0.0f);
        rig.render(0.01, {}); // a block takes the parameters into the snapshot
        // Preparing again after that render puts the chain at the start of its activation, which
        // the two-voice test relies on for its first-block ramp.
        p.prepareToPlay(48000.0, 512);
    }

    // Steady-state gain of a sine through the chain.
    float gainAt(double hertz)
    {
        // Twelve blocks of one continuous sine let the filters settle. Only the last block's input
        // and output peaks are compared, so the ratio is the steady-state gain.
        std::vector<float> left(4096), right(4096);
        float in = 0.0f, out = 0.0f;
        for (int block = 0; block < 12; ++block)
        {
            for (int i = 0; i < 4096; ++i)
                left[(size_t)i] = right[(size_t)i] =
                    (float)std::sin(6.283185307 * hertz * (block * 4096 + i) / 48000.0);
            // The input peak is taken before processing because processOutputChain overwrites the
            // buffers in place.
            if (block == 11)
                for (float x : left)
                    in = std::max(in, std::abs(x));
            rig.processor->processOutputChain(left.data(), right.data(), 4096);
        }
        for (float x : left)
            out = std::max(out, std::abs(x));
        return out / in;
    }

    ProcessorRig rig;
};
} // namespace

TEST(ProcessorOutputChain, AirAndNoseShapeTheTone)
{
    const struct
    {
        float air, nose;
        double hertz;
        float expectedDb;
    } cases[] = {
        {1.0f, 0.5f, 1000.0, 0.0f},   // flat
        {1.0f, 0.5f, 10000.0, -0.6f}, // flat but for the fixed 12 kHz low-pass
        {0.0f, 0.5f, 15.0, 0.0f},     // the shelf leaves the lows
        {1.0f, 0.0f, 2500.0, -6.0f},  // nose down at its centre
        {1.0f, 1.0f, 2500.0, 6.0f},   // nose up
    };
    // Each case builds a fresh chain so no filter state carries over between settings; gains are
    // compared in dB within 0.5 dB.
    for (const auto& c : cases)
    {
        ChainRig chain(c.air, c.nose);
        const float db = juce::Decibels::gainToDecibels(chain.gainAt(c.hertz));
        EXPECT_NEAR(db, c.expectedDb, 0.5f) << "air " << c.air << " nose " << c.nose << " at " << c.hertz;
    }

    // Air 0 cuts the highs by up to 20 dB against Air 1.
    ChainRig dull(0.0f), bright(1.0f);
    // Dividing the two gains at 9 kHz cancels the fixed low-pass that both chains share, leaving
    // the effect of Air alone.
    const float difference = juce::Decibels::gainToDecibels(dull.gainAt(9000.0) / bright.gainAt(9000.0));
    EXPECT_LT(difference, -14.0f);
    EXPECT_GT(difference, -21.0f);
}

TEST(ProcessorOutputChain, OutputGainRampsOverOneBlockAndPeaksResetOnRead)
{
    ChainRig chain;
    auto& p = *chain.rig.processor;
    std::vector<float> left(512, 0.0f), right(512, 0.0f);
    // DC through the chain settles at the gain; measure the gain on the filtered signal of 1.
    auto runBlock = [&]
    {
        std::fill(left.begin(), left.end(), 1.0f);
        std::fill(right.begin(), right.end(), 1.0f);
        p.processOutputChain(left.data(), right.data(), 512);
    };
    // Forty 512-sample blocks of DC let the filters settle, so the last sample gives the settled
    // gain.
    for (int i = 0; i < 40; ++i)
        runBlock();
    const float settled = left[511];
    EXPECT_NEAR(settled, 1.0f, 0.01f);

    // The gain 0.5 is reached over one block: sample i of the next block is settled x (1 - 0.5 x
    // (i + 1) / 512), for example 0.75 x settled at i = 255.
    p.getParameterObject(ParameterIndex::outputGain)->setValueNotifyingHost(0.5f);
    runBlock();
    EXPECT_NEAR(left[0], settled * (1.0f - 0.5f / 512.0f), 1e-3f);
    EXPECT_NEAR(left[255], settled * (1.0f - 0.5f * 256.0f / 512.0f), 1e-3f);
    EXPECT_NEAR(left[511], settled * 0.5f, 1e-3f);
    runBlock();
    // From the following block the new gain holds from its first sample.
    EXPECT_NEAR(left[0], settled * 0.5f, 1e-3f);

    // Peaks: the loudest absolute sample since the last read, read and reset in one step.
    EXPECT_GE(p.takeOutputPeak(0), settled - 0.01f);
    // A second read straight after the first returns 0, because the first read reset the peak.
    EXPECT_EQ(p.takeOutputPeak(0), 0.0f);
}

TEST(ProcessorOutputChain, TwoUnisonVoicesTakeTheFactorAfterAnActivationAtHalfGain)
{
    ChainRig chain;
    auto& p = *chain.rig.processor;
    // Output gain 0.8, and the voice-count parameter at 1, which the snapshot reads as two voices.
    p.getParameterObject(ParameterIndex::outputGain)->setValueNotifyingHost(0.8f);
    p.getParameterObject(ParameterIndex::numVoices)->setValueNotifyingHost(1.0f);
    chain.rig.render(0.01, {}); // the snapshot now holds two voices
    p.prepareToPlay(48000.0, 512);

    std::vector<float> left(512), right(512);
    auto runBlock = [&]
    {
        std::fill(left.begin(), left.end(), 1.0f);
        std::fill(right.begin(), right.end(), 1.0f);
        p.processOutputChain(left.data(), right.data(), 512);
    };
    // The same chain at unit gain shows what the filters alone make of the first block.
    ChainRig unit;
    std::vector<float> unitLeft(512, 1.0f), unitRight(512, 1.0f);
    // This unit-gain chain's first block holds the filters' own response, so dividing by it
    // isolates the gain ramp.
    unit.rig.processor->processOutputChain(unitLeft.data(), unitRight.data(), 512);

    // Activation divides by the voice count (0.4); the first block ramps from there to 0.8 x 0.707.
    runBlock();
    for (const int i : {100, 255, 511})
    {
        // At i = 255 the expected gain is 0.4 + (0.5656 - 0.4) x 256/512 = 0.4828.
        const float expectedGain = 0.4f + (0.8f * 0.707f - 0.4f) * (float)(i + 1) / 512.0f;
        EXPECT_NEAR(left[(size_t)i] / unitLeft[(size_t)i], expectedGain, 2e-3f) << i;
    }
    for (int i = 0; i < 40; ++i)
        runBlock();
    // Once settled, the gain stays at 0.8 x 0.707, about 0.566.
    EXPECT_NEAR(left[511], 0.8f * 0.707f, 0.01f);
}

TEST(ProcessorOutputChain, RoomLevelZeroLeavesTheDrySignalAndReverbLevelZeroTheRoomSignal)
{
    ChainRig chain;
    std::vector<float> left(512, 0.0f), right(512, 0.0f);
    // A unit impulse in sample 0 of both channels.
    left[0] = right[0] = 1.0f;
    chain.rig.processor->processOutputChain(left.data(), right.data(), 512);
    // With room and reverb at 0 the output is the filtered impulse alone: it dies away quickly.
    float tail = 0.0f;
    // The stretch from sample 200 to the end of the block is where any room or reverb tail would
    // still show.
    for (int i = 200; i < 512; ++i)
        tail = std::max(tail, std::abs(left[(size_t)i]));
    EXPECT_LT(tail, 1e-4f);
}

//==============================================================================
TEST(ProcessorState, RoundTripsEveryParameterAndSelection)
{
    ProcessorRig first;
    auto& a = *first.processor;
    // Each parameter gets (i x 37) mod 100 / 100, for example 0.37, 0.74 and 0.11 for parameters 1
    // to 3, so a swapped or dropped word shows up.
    for (int i = 0; i < numParameters; ++i)
        a.getParameterObject(i)->setValueNotifyingHost((float)((i * 37) % 100) / 100.0f);
    a.setLegatoEnabled(false);
    a.setReverbTone(4);
    a.setLfoShape(3, 1, true);
    a.loadWaveletSet(2);
    a.setControllerSource(0, 11);
    a.setControllerSource(1, WaveSynth::keyPositionSource);
    a.setRoom(3);

    // The host form has a fixed length and holds hashes of the current category and preset names;
    // the preset form has its own fixed length.
    const auto hostState = stateOf(a, StateBlock::Form::host);
    EXPECT_EQ(hostState.getSize(), (size_t)StateBlock::hostFormBytes);
    EXPECT_EQ(stateOf(a, StateBlock::Form::preset).getSize(), (size_t)StateBlock::presetFormBytes);
    EXPECT_EQ(wordAt(hostState, StateBlock::categoryHashOffset), PresetStore::hashName("General"));
    EXPECT_EQ(wordAt(hostState, StateBlock::presetHashOffset), PresetStore::hashName("Mixed Voices"));

    ProcessorRig second;
    auto& b = *second.processor;
    // Loading the host block into a second processor must give back the same block byte for byte.
    b.setStateInformation(hostState.getData(), (int)hostState.getSize());
    EXPECT_EQ(stateOf(b, StateBlock::Form::host), hostState);
    EXPECT_EQ(b.getWaveletSetIndex(), 2);
    EXPECT_EQ(b.getLfoShape(1), 3);
    EXPECT_EQ(b.getControllerSource(0), 11);
    EXPECT_FALSE(b.isLegatoEnabled());
}

TEST(ProcessorState, PresetsLeaveSourcesAndCurrentPresetAloneAndAHostStateWithoutHashesNamesNone)
{
    ProcessorRig rig;
    auto& p = *rig.processor;
    auto block = stateOf(p, StateBlock::Form::preset);
    // The first controller source is set to 11 in an otherwise untouched preset block.
    putWord(block, StateBlock::controllerSourcesOffset, 11);
    // Read as a preset, the block leaves controller source 0 at 1 and keeps the current preset.
    p.readState(block.getData(), (int)block.getSize(), StateBlock::Form::preset);
    EXPECT_EQ(p.getControllerSource(0), 1);

    EXPECT_TRUE(p.getPresetStore().getCurrentPreset().valid);

    // The same block as a host state sets the sources, and names no preset.
    p.setStateInformation(block.getData(), (int)block.getSize());
    // Read through setStateInformation as host state, the same block sets source 0 to 11. Having
    // no preset hashes, it leaves no valid current preset.
    EXPECT_EQ(p.getControllerSource(0), 11);
    EXPECT_FALSE(p.getPresetStore().getCurrentPreset().valid);
    EXPECT_EQ(p.getPresetStore().getCurrentPreset().name, "missing preset");
}

TEST(ProcessorState, ShortLegacyAndHostileBlocks)
{
    ProcessorRig rig;
    auto& p = *rig.processor;
    const auto full = stateOf(p, StateBlock::Form::preset);

    // 260 bytes: parameters, then legato off, tone 0, shapes 0, set 0; room and sources unchanged.
    p.setReverbTone(3);
    p.setLfoShape(2, 0, true);
    p.setRoom(4);
    // The block stops right before legatoOffset.
    juce::MemoryBlock parametersOnly(full.getData(), StateBlock::legatoOffset);
    p.setStateInformation(parametersOnly.getData(), (int)parametersOnly.getSize());
    EXPECT_FALSE(p.isLegatoEnabled());
    EXPECT_EQ(p.getReverbToneIndex(), 0);
    EXPECT_EQ(p.getLfoShape(0), 0);
    EXPECT_EQ(p.getWaveletSetIndex(), 0);
    EXPECT_EQ(p.getRoomIndex(), 4);

    // 2 bytes: parameter 0 becomes 0.
    const char two[2] = {1, 2};
    p.setStateInformation(two, 2);
    EXPECT_EQ(normalisedOf(p.getParameterObject(0)), 0.0f);

    // Out-of-range selections fall back to 0; words that are not numbers or outside 0..1 are mended.
    auto hostile = full;
    // Parameter words sit wordBytes apart, starting at parametersOffset.
    const auto parameter = [](int index)
    { return StateBlock::parametersOffset + index * StateBlock::wordBytes; };
    putFloat(hostile, parameter(0), std::numeric_limits<float>::quiet_NaN());
    putFloat(hostile, parameter(1), 7.5f);
    putFloat(hostile, parameter(2), -3.0f);
    putWord(hostile, StateBlock::reverbToneOffset, 9);
    // -3 is stored as the word 0xfffffffd.
    putWord(hostile, StateBlock::lfoShapesOffset, (juce::uint32)-3);
    putWord(hostile, StateBlock::waveletSetOffset, 77);
    putWord(hostile, StateBlock::controllerSourcesOffset, 5000);
    putWord(hostile, StateBlock::roomOffset, 7);
    p.setStateInformation(hostile.getData(), (int)hostile.getSize());
    // NaN resets the parameter to its default, while 7.5 clamps to 1 and -3.0 clamps to 0.
    EXPECT_NEAR(normalisedOf(p.getParameterObject(0)), 0.1f, 1e-6f); // the default of "Vowel"
    EXPECT_EQ(normalisedOf(p.getParameterObject(1)), 1.0f);
    EXPECT_EQ(normalisedOf(p.getParameterObject(2)), 0.0f);
    EXPECT_EQ(p.getReverbToneIndex(), 0);
    EXPECT_EQ(p.getLfoShape(0), 0);
    EXPECT_EQ(p.getWaveletSetIndex(), 0);
    // The out-of-range source 5000 falls back to defaultCtrl1Source rather than to 0, unlike the
    // selections above.
    EXPECT_EQ(p.getControllerSource(0), WaveSynth::defaultCtrl1Source);
    EXPECT_EQ(p.getRoomIndex(), 0);
}

TEST(ProcessorState, EmbeddedDefaultStateInHostModeLeavesNoCurrentPreset)
{
    ProcessorRig rig;
    auto& p = *rig.processor;
    int size = 0;
    // The embedded "default_tovi" resource has the legacy form's size; loaded as host state, it
    // sets sources and room but leaves no current preset.
    const char* state = Resources::getNamedResource("default_tovi", size);
    ASSERT_EQ(size, StateBlock::legacyFormBytes);
    p.setStateInformation(state, size);
    EXPECT_EQ(p.getControllerSource(0), 1);
    EXPECT_EQ(p.getControllerSource(1), WaveSynth::channelPressureSource);
    EXPECT_EQ(p.getRoomIndex(), 2);
    EXPECT_FALSE(p.getPresetStore().getCurrentPreset().valid);
}

TEST(ProcessorSelections, TonesAndRoomsOutsideTheirRangeAreZero)
{
    ProcessorRig rig;
    auto& p = *rig.processor;
    // Each bad tone follows a valid 3, so a result of 0 shows a reset rather than an unchanged
    // start.
    for (const int tone : {7, -1})
    {
        p.setReverbTone(3);
        p.setReverbTone(tone);
        EXPECT_EQ(p.getReverbToneIndex(), 0);
    }
    p.setRoom(3);
    // Room 5 is out of range and follows a valid 3.
    p.setRoom(5);
    EXPECT_EQ(p.getRoomIndex(), 0);
}

TEST(ReverbToneBlocks, ShortBlocksReadMissingRowsAsTheirMinimum)
{
    // Eight bytes cover only the first two settings; every later row reads as its minimum, for
    // example 20 Hz for the EQ frequency and damping, and -16 dB gain.
    const float words[2] = {0.5f, 0.75f};
    const auto s = ReverbTones::readToneSettings(words, 8);
    EXPECT_FLOAT_EQ(s.preDelayMs, 150.0f);
    EXPECT_TRUE(s.preEqBypass);
    EXPECT_EQ(s.preEqType, 0);
    EXPECT_FLOAT_EQ(s.preEqFrequency, 20.0f);
    EXPECT_FLOAT_EQ(s.preEqQ, 0.1f);
    EXPECT_FLOAT_EQ(s.preEqGain, -16.0f);
    EXPECT_FLOAT_EQ(s.dampingHz, 20.0f);
    EXPECT_EQ(s.algorithm, 0);

    const struct
    {
        const char* resource;
        int algorithm;
    } tones[] = {{"normal_drp", 1}, {"dark_drp", 2}, {"bright_drp", 0}, {"boomy_drp", 0}};
    // Each tone resource is 108 bytes, 27 four-byte words, and names the algorithm listed with it.
    for (const auto& t : tones)
    {
        int size = 0;
        const char* data = Resources::getNamedResource(t.resource, size);
        ASSERT_EQ(size, 108) << t.resource;
        EXPECT_EQ(ReverbTones::readToneSettings(data, size).algorithm, t.algorithm) << t.resource;
    }

    // The third word selects the pre-EQ type: 0.625 reads as type 2 and 0.875 as type 4.
    float typeWords[3] = {0.0f, 0.0f, 0.625f};
    EXPECT_EQ(ReverbTones::readToneSettings(typeWords, 12).preEqType, 2);
    typeWords[2] = 0.875f;
    EXPECT_EQ(ReverbTones::readToneSettings(typeWords, 12).preEqType, 4);
}

TEST(ProcessorParameters, EveryValueSetBeforeABlockReachesItsSnapshot)
{
    // Block size 1, so each runBlock processes a single sample and takes one snapshot.
    ProcessorRig rig({}, 48000.0, 1);
    auto& p = *rig.processor;
    juce::AudioBuffer<float> buffer(2, 1);
    juce::MidiBuffer midi;
    auto runBlock = [&]
    {
        buffer.clear();
        p.processBlock(buffer, midi);
    };
    // The snapshot holds plain values, so each expected entry is the normalised value converted
    // through the parameter's range.
    const auto plain = [&](int index, float normalised)
    { return p.getParameterObject(index)->convertFrom0to1(normalised); };

    // One value, several at once, a value set back to where it was, and blocks with no change between.
    const struct
    {
        int index;
        float value;
    } steps[] = {{ParameterIndex::air, 0.25f},        {ParameterIndex::outputGain, 0.75f},
                 {ParameterIndex::nose, 0.125f},      {ParameterIndex::air, 0.25f},
                 {ParameterIndex::reverbLevel, 1.0f}, {ParameterIndex::air, 0.5f}};
    // A first block before any change takes the start-up values into the snapshot.
    runBlock();
    for (const auto& step : steps)
    {
        p.getParameterObject(step.index)->setValueNotifyingHost(step.value);
        runBlock();
        EXPECT_EQ(p.getParameterSnapshot()[step.index], plain(step.index, step.value)) << step.index;
        // A second block with nothing changed must leave the entry as it was, including for air
        // set back to the 0.25 it already had.
        runBlock();
        EXPECT_EQ(p.getParameterSnapshot()[step.index], plain(step.index, step.value)) << step.index;
    }
    // At the end each parameter touched above still matches its current value, including air,
    // which was set three times.
    for (const int index : {(int)ParameterIndex::air, (int)ParameterIndex::outputGain,
                            (int)ParameterIndex::nose, (int)ParameterIndex::reverbLevel})
        EXPECT_EQ(p.getParameterSnapshot()[index], plain(index, p.getParameterObject(index)->getValue()))
            << index;
}
