#include <gtest/gtest.h>

#include <complex>
#include <cstring>
#include <functional>
#include <limits>

#include "dsp/core/RandomSource.h"
#include "dsp/voice/WaveVoice.h"
#include "processor/WaveletSets.h"
#include "tests/processor/ProcessorTestSupport.h"

// Hosts and inputs at the edges: long blocks, low rates, extreme pitches, values that are not
// numbers, wavelet files with a single flaw.
namespace
{
using Events = std::vector<std::pair<int, juce::MidiMessage>>;

void setNormalised(FennorAudioProcessor& p, int index, float value)
{
    p.getParameterObject(index)->setValueNotifyingHost(value);
}

// Above the rounding noise the room's block convolution spreads ahead of a note's start.
int firstSoundingSample(const juce::AudioBuffer<float>& audio)
{
    constexpr float threshold = 1e-8f;
    for (int i = 0; i < audio.getNumSamples(); ++i)
        if (std::abs(audio.getSample(0, i)) > threshold || std::abs(audio.getSample(1, i)) > threshold)
            return i;
    return -1;
}

float peakOf(const juce::AudioBuffer<float>& audio)
{
    return juce::jmax(audio.getMagnitude(0, 0, audio.getNumSamples()),
                      audio.getMagnitude(1, 0, audio.getNumSamples()));
}

// The frequency (Hz, 1 Hz steps) where the left lane of a biquad's response is largest.
double peakResponseFrequency(const BiquadCoefficients& c, double rate)
{
    double best = 0.0, bestMagnitude = -1.0;
    for (double f = 1.0; f < rate / 2.0; f += 1.0)
    {
        const std::complex<double> z1 = std::polar(1.0, -2.0 * juce::MathConstants<double>::pi * f / rate);
        const std::complex<double> z2 = z1 * z1;
        const auto h = ((double)c.b0.lane0() + (double)c.b1.lane0() * z1 + (double)c.b2.lane0() * z2) /
                       (1.0 + (double)c.a1.lane0() * z1 + (double)c.a2.lane0() * z2);
        if (std::abs(h) > bestMagnitude)
            bestMagnitude = std::abs(h), best = f;
    }
    return best;
}

const WaveVoice* voicePlaying(FennorAudioProcessor& p, int note)
{
    auto& synth = p.getSynth();
    for (int i = 0; i < synth.getNumVoices(); ++i)
        if (auto* voice = dynamic_cast<const WaveVoice*>(synth.getVoice(i)))
            if (voice->isVoiceActive() && voice->getCurrentlyPlayingNote() == note)
                return voice;
    return nullptr;
}
} // namespace

//==============================================================================
TEST(ProcessorHostBlocks, NotesInTheLaterPiecesOfALongBlockSoundAtTheirSamples)
{
    constexpr int longBlock = 16384;
    const int starts[] = {9999, 10000, 10001, 12000};

    for (const int start : starts)
    {
        const Events note = {{start, juce::MidiMessage::noteOn(1, 60, (juce::uint8)100)}};
        ProcessorRig longHost({}, 48000.0, longBlock);
        ProcessorRig shortHost({}, 48000.0, 128);
        const int inLongBlock = firstSoundingSample(longHost.render(longBlock / 48000.0, note, longBlock));
        const auto shortAudio = shortHost.render(longBlock / 48000.0, note, 128);
        const int inShortBlocks = firstSoundingSample(shortAudio);

        EXPECT_GE(inShortBlocks, start) << start;
        EXPECT_LE(inShortBlocks, start + 2) << start;
        EXPECT_NEAR(inLongBlock, inShortBlocks, 2) << start;
    }

    // All four in one block: each takes its own voice.
    ProcessorRig rig({}, 48000.0, longBlock);
    rig.processor->setLegatoEnabled(false);
    Events chord;
    for (int i = 0; i < 4; ++i)
        chord.push_back({starts[i], juce::MidiMessage::noteOn(1, 48 + 5 * i, (juce::uint8)100)});
    rig.render(longBlock / 48000.0, chord, longBlock);
    for (int i = 0; i < 4; ++i)
        EXPECT_NE(voicePlaying(*rig.processor, 48 + 5 * i), nullptr) << "note at " << starts[i];
}

// A note-off a host placed past its block's end still releases the key, after the block, whether
// the block runs whole or in pieces; a long system exclusive beside it changes nothing.
TEST(ProcessorHostBlocks, EventsPastTheBlocksEndAreHandledAfterIt)
{
    const std::vector<juce::uint8> sysexBody(40, 0x22);
    for (const int block : {128, 16384})
    {
        ProcessorRig rig({}, 48000.0, block);
        auto& p = *rig.processor;
        p.setLegatoEnabled(false);
        juce::AudioBuffer<float> audio(2, block);
        juce::MidiBuffer midi;
        midi.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8)100), 0);
        midi.addEvent(juce::MidiMessage::createSysExMessage(sysexBody.data(), (int)sysexBody.size()), 7);
        midi.addEvent(juce::MidiMessage::noteOff(1, 60), block + 3);
        p.processBlock(audio, midi);

        const WaveVoice* voice = voicePlaying(p, 60);
        ASSERT_NE(voice, nullptr) << block;
        EXPECT_FALSE(voice->isKeyDown()) << block;
        EXPECT_TRUE(allFinite(audio)) << block;
        EXPECT_GT(peakOf(audio), 1e-4f) << block;
    }
}

TEST(ProcessorLowRates, ToneFiltersAtTheirExtremesStayStableAndBelowTheRateAt22050)
{
    constexpr double rate = 22050.0;
    for (const float air : {0.0f, 1.0f})
        for (const float nose : {0.0f, 1.0f})
            for (const float body : {0.0f, 1.0f})
            {
                ProcessorRig rig({}, rate, 512);
                auto& p = *rig.processor;
                p.setLegatoEnabled(false);
                setNormalised(p, ParameterIndex::air, air);
                setNormalised(p, ParameterIndex::nose, nose);
                setNormalised(p, ParameterIndex::body, body);

                Events chord;
                for (const int note : {48, 84, 127})
                    chord.push_back({0, juce::MidiMessage::noteOn(1, note, (juce::uint8)127)});
                const auto audio = rig.render(0.5, chord);
                const auto where = "air " + std::to_string(air) + " nose " + std::to_string(nose) + " body " +
                                   std::to_string(body);
                ASSERT_TRUE(allFinite(audio)) << where;
                EXPECT_LT(peakOf(audio), 8.0f) << where;
                EXPECT_GT(peakOf(audio), 1e-4f) << where;

                // Note 127 lies above the rate's limit: the voice's peak stops below 0.45 of the rate.
                if (body == 1.0f)
                {
                    const WaveVoice* voice = voicePlaying(p, 127);
                    ASSERT_NE(voice, nullptr);
                    EXPECT_LE(peakResponseFrequency(voice->getBodyFilter().getCoefficients(), rate),
                              0.45 * rate + 1.0)
                        << where;
                }
            }
}

// At 22,050 Hz the Air shelf (5600 Hz) and the Nose peak (2500 Hz) lie well below the rate's limit of
// 0.45 x rate; hosts running slower still put them above it: Air from 12,444 Hz down, Nose from
// 5,555 Hz down. There they stop at the limit, and the output stays stable at every setting.
TEST(ProcessorLowRates, AirAndNoseStayStableWhereTheRateIsTooLowForTheirCorners)
{
    for (const double rate : {11025.0, 8000.0, 4000.0})
        for (const float air : {0.0f, 0.5f, 1.0f})
            for (const float nose : {0.0f, 1.0f})
            {
                ProcessorRig rig({}, rate, 256);
                auto& p = *rig.processor;
                p.setLegatoEnabled(false);
                setNormalised(p, ParameterIndex::air, air);
                setNormalised(p, ParameterIndex::nose, nose);

                Events chord;
                for (const int note : {36, 48, 55})
                    chord.push_back({0, juce::MidiMessage::noteOn(1, note, (juce::uint8)110)});
                const auto audio = rig.render(1.0, chord);
                const auto where = "rate " + std::to_string(rate) + " air " + std::to_string(air) + " nose " +
                                   std::to_string(nose);
                ASSERT_TRUE(allFinite(audio)) << where;
                EXPECT_LT(peakOf(audio), 8.0f) << where;
                EXPECT_GT(peakOf(audio), 1e-4f) << where;
            }
}

TEST(ProcessorRooms, AHostMaximumOf16384GivesTheRoomOf512)
{
    juce::AudioBuffer<float> reference;
    for (const int maximum : {512, 16384})
    {
        ProcessorRig rig({}, 48000.0, maximum);
        auto& p = *rig.processor;
        setNormalised(p, VoiceParameters::numVoices, 0.0f);
        setNormalised(p, ParameterIndex::roomLevel, 1.0f);
        setNormalised(p, ParameterIndex::reverbLevel, 0.0f);
        p.prepareToPlay(48000.0, maximum); // the room and reverb levels start where they are set
        const auto state = moduleRandomState().getWords();
        const auto audio =
            rig.render(0.75, {{0, juce::MidiMessage::noteOn(1, 60, (juce::uint8)100)}}, maximum);
        moduleRandomState().setWords(state);
        ASSERT_TRUE(allFinite(audio));

        if (reference.getNumSamples() == 0)
            reference = audio;
        else
            EXPECT_LT(relativeDifference(reference, audio), 1e-4);
    }
}

//==============================================================================
TEST(ProcessorHostileInput, AutomationToNotANumberAndBackLeavesEveryParameterFinite)
{
    ProcessorRig rig({}, 48000.0, 256);
    auto& p = *rig.processor;
    p.setLegatoEnabled(false);
    const float notANumber = std::numeric_limits<float>::quiet_NaN();

    for (int index = 0; index < numParameters; ++index)
    {
        const float before = normalisedOf(p.getParameterObject(index));
        Events notes = {{0, juce::MidiMessage::noteOn(1, 50 + index % 20, (juce::uint8)100)},
                        {0, juce::MidiMessage::noteOn(1, 70 + index % 20, (juce::uint8)60)}};

        setNormalised(p, index, notANumber);
        const auto during = rig.render(0.02, notes);
        juce::MemoryBlock state;
        p.writeState(state, StateBlock::Form::host);
        setNormalised(p, index, before);
        const auto after = rig.render(0.05, {});

        const auto name = parameterTable[(size_t)index].name;
        EXPECT_TRUE(allFinite(during)) << name;
        EXPECT_TRUE(allFinite(after)) << name;
        EXPECT_GT(peakOf(after), 0.0f) << name;
        for (int i = 0; i < numParameters; ++i)
        {
            float stored;
            std::memcpy(&stored, static_cast<const char*>(state.getData()) + 4 * i, 4);
            EXPECT_TRUE(std::isfinite(stored)) << name;
        }
    }
}

TEST(ProcessorHostileInput, ExtremePitchesReadOnlyInsideTheRecordsAndTheStepMap)
{
    const struct
    {
        int note;
        int wheel;
        float vowel;
        float pitchEnvelope; // normalised "Pitch ADSR Weight": 0 pulls down, 1 pushes up
    } cases[] = {
        {127, 16383, 1.0f, 1.0f},
        {127, 16383, 0.0f, 1.0f},
        {0, 0, 1.0f, 0.0f},
        {0, 0, 0.0f, 0.0f},
    };

    for (const auto& c : cases)
    {
        ProcessorRig rig;
        auto& p = *rig.processor;
        for (const int index : {VoiceParameters::pitchBendRange, VoiceParameters::pitchLfoRange,
                                VoiceParameters::ctrl1ToPitchLfoRange, VoiceParameters::dynamics})
            setNormalised(p, index, 1.0f);
        setNormalised(p, VoiceParameters::pitchLfoRate, 1.0f);
        setNormalised(p, VoiceParameters::vowel, c.vowel);
        setNormalised(p, VoiceParameters::pitchAdsrWeight, c.pitchEnvelope);

        const auto audio = rig.render(0.5, {{0, juce::MidiMessage::pitchWheel(1, c.wheel)},
                                            {0, juce::MidiMessage::controllerEvent(1, 1, 127)},
                                            {1, juce::MidiMessage::noteOn(1, c.note, (juce::uint8)127)}});
        EXPECT_TRUE(allFinite(audio)) << c.note << " " << c.vowel;
        EXPECT_NE(voicePlaying(p, c.note), nullptr) << c.note << " " << c.vowel;
    }
}

//==============================================================================
namespace
{
constexpr int recordHeaderBytes = 32;
constexpr int recordFrequencyOffset = 8;
constexpr int recordSmoothedFrequencyOffset = 12;
constexpr int recordSampleCountOffset = 24;

// Byte offsets of the records of a wavelet file.
std::vector<size_t> recordOffsets(const juce::MemoryBlock& file)
{
    std::vector<size_t> offsets;
    const auto* bytes = static_cast<const char*>(file.getData());
    for (size_t offset = 0; offset + recordHeaderBytes <= file.getSize();)
    {
        offsets.push_back(offset);
        const auto samples =
            (size_t)juce::ByteOrder::littleEndianInt(bytes + offset + recordSampleCountOffset);
        offset += recordHeaderBytes + 2 * samples;
    }
    return offsets;
}

void putFloatAt(juce::MemoryBlock& file, size_t offset, float value)
{
    juce::uint32 word;
    std::memcpy(&word, &value, 4);
    auto* bytes = static_cast<unsigned char*>(file.getData()) + offset;
    for (int i = 0; i < 4; ++i)
        bytes[i] = (unsigned char)((word >> (8 * i)) & 0xff);
}
} // namespace

TEST(ProcessorWavelets, AFileWithOneFlawIsRejectedWithoutReplacingTheRunningSet)
{
    const struct
    {
        const char* what;
        std::function<void(juce::MemoryBlock&)> spoil;
    } cases[] = {
        {"one record frequency above the range",
         [](juce::MemoryBlock& file) {
             putFloatAt(file, recordOffsets(file)[3] + recordFrequencyOffset,
                        WaveletSets::highestFrequency + 1.0f);
         }},
        {"one smoothed frequency below the range",
         [](juce::MemoryBlock& file)
         {
             putFloatAt(file, recordOffsets(file)[3] + recordSmoothedFrequencyOffset,
                        WaveletSets::lowestFrequency * 0.5f);
         }},
        // The step frequency leaves out four records at each end, so this file fails that rule too.
        {"one record fewer than the least", [](juce::MemoryBlock& file)
         { file.setSize(recordOffsets(file)[(size_t)WaveletSets::minRecordsPerFile - 1]); }},
    };

    for (const auto& c : cases)
    {
        ProcessorRig rig;
        auto& p = *rig.processor;
        ASSERT_EQ(p.getWaveletSetIndex(), 0);
        const auto* firstVoice = p.getSynth().getVoice(0);

        // Step 12 of the male set: the lowest step, so a changed step frequency still falls.
        const auto file = rig.data.getWaveletFolder().getChildFile(WaveletSets::getFileName(1, 1, 12));
        juce::MemoryBlock bytes;
        ASSERT_TRUE(file.loadFileAsData(bytes));
        ASSERT_GT(recordOffsets(bytes).size(), (size_t)WaveletSets::minRecordsPerFile) << c.what;
        c.spoil(bytes);
        ASSERT_TRUE(file.replaceWithData(bytes.getData(), bytes.getSize()));

        p.loadWaveletSet(1);
        EXPECT_EQ(rig.notifier.count, 1) << c.what;
        EXPECT_EQ(p.getWaveletSetIndex(), -1) << c.what;
        EXPECT_EQ(p.getSynth().getVoice(0), firstVoice) << c.what << ": the voices were replaced";
    }
}

// Nine records are the fewest a file may hold: such a file is accepted, and as the first four and the
// last four records are left out, its step frequency is record 4's smoothed frequency alone.
TEST(ProcessorWavelets, AFileOfExactlyNineRecordsIsAcceptedWithRecordFoursFrequency)
{
    ProcessorRig rig;
    auto& p = *rig.processor;

    // The last layer decides a step's frequency; step 12 of the male set is its lowest.
    constexpr int step = 12;
    const auto file = rig.data.getWaveletFolder().getChildFile(WaveletSets::getFileName(1, 2, step));
    juce::MemoryBlock bytes;
    ASSERT_TRUE(file.loadFileAsData(bytes));
    const auto offsets = recordOffsets(bytes);
    ASSERT_GT(offsets.size(), (size_t)WaveletSets::minRecordsPerFile);
    bytes.setSize(offsets[(size_t)WaveletSets::minRecordsPerFile]);

    // A little lower than the file's own, so the steps still fall and the value is this record's.
    const size_t fourth = offsets[4] + recordSmoothedFrequencyOffset;
    float original;
    std::memcpy(&original, static_cast<const char*>(bytes.getData()) + fourth, 4);
    const float recordFour = original * 0.97f;
    putFloatAt(bytes, fourth, recordFour);
    ASSERT_TRUE(file.replaceWithData(bytes.getData(), bytes.getSize()));

    p.loadWaveletSet(1);
    EXPECT_EQ(rig.notifier.count, 0);
    ASSERT_EQ(p.getWaveletSetIndex(), 1);
    EXPECT_EQ(p.getStepFrequencies()[step], recordFour);
}
