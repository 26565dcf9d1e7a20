#include "dsp/core/RandomSource.h"
#include "dsp/voice/WaveVoice.h"
#include "tests/dsp/voice/LfoCurves.h"
#include "tests/dsp/voice/VoiceTestRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define TOVI_POISON(address, bytes) ASAN_POISON_MEMORY_REGION(address, bytes)
#define TOVI_UNPOISON(address, bytes) ASAN_UNPOISON_MEMORY_REGION(address, bytes)
#else
#define TOVI_POISON(address, bytes) ((void)(address), (void)(bytes))
#define TOVI_UNPOISON(address, bytes) ((void)(address), (void)(bytes))
#endif

// Reads at the edges of what a voice may touch: the step map at the highest and lowest pitches, the
// records of a short wavelet set, and the work buffers of a render.
namespace
{
namespace P = VoiceParameters;

constexpr double sampleRate = 48000.0;
constexpr RandomState::Words generatorStart{123456789u, 362436069u, 521288629u, 88675123u};

// A step map with a fence on both sides. Under AddressSanitizer the fences are poisoned, so a read
// there is reported; elsewhere they hold `beyond`, which a stray read carries into the sound.
class FencedStepMap
{
public:
    // Past the highest frequency a voice can ask for: note 127 bent up two octaves, pitch envelope
    // at four times and the pitch LFO at +10 % come to about 221 kHz.
    static constexpr size_t fence = size_t{1} << 19;
    static constexpr size_t total = fence + WaveletStepMap::size + fence;

    FencedStepMap(const WaveletStepMap& content, float beyond) : storage(new float[total])
    {
        std::fill(storage.get(), storage.get() + total, beyond);
        map = ::new (static_cast<void*>(storage.get() + fence)) WaveletStepMap(content);
        TOVI_POISON(storage.get(), fence * sizeof(float));
        TOVI_POISON(storage.get() + fence + WaveletStepMap::size, fence * sizeof(float));
    }

    ~FencedStepMap() { TOVI_UNPOISON(storage.get(), total * sizeof(float)); }

    FencedStepMap(const FencedStepMap&) = delete;
    FencedStepMap& operator=(const FencedStepMap&) = delete;

    const WaveletStepMap* map = nullptr;

private:
    std::unique_ptr<float[]> storage;
};

// Replaces a rig's wavelet set by one of short records, each record list and each record's samples a
// heap block of exactly its size, so a read one past any of them is reported under AddressSanitizer.
// Lists of different lengths make every player scale the master's record positions to its own.
class ExactShortRecords
{
public:
    explicit ExactShortRecords(VoiceTestRig& rig)
    {
        for (int l = 0; l < VoiceTestRig::layerCount; ++l)
            for (int s = 0; s < VoiceTestRig::stepCount; ++s)
            {
                const int count = 2 + 2 * s + l; // 2 .. 6 records
                auto list = std::make_unique<WaveletRecord[]>(static_cast<size_t>(count));
                for (int r = 0; r < count; ++r)
                {
                    const int n = 2 + (r + s + l) % 4; // 2 .. 5 samples
                    auto data = std::make_unique<int16_t[]>(static_cast<size_t>(n));
                    for (int i = 0; i < n; ++i)
                        data[static_cast<size_t>(i)] =
                            static_cast<int16_t>(VoiceTestRig::constantFor(s, l, r) * (i % 2 == 0 ? 1 : -1));
                    WaveletRecord& record = list[static_cast<size_t>(r)];
                    record.length = static_cast<float>(n);
                    record.frequency = rig.stepFrequencies[static_cast<size_t>(s)];
                    record.smoothedFrequency = record.frequency;
                    record.samples = data.get();
                    record.sampleCount = n;
                    samples.push_back(std::move(data));
                }
                const size_t slot = static_cast<size_t>(s + WaveVoice::slotStride * l);
                rig.recordTables[slot] = list.get();
                rig.recordCounts[slot] = count;
                lists.push_back(std::move(list));
            }
    }

private:
    std::vector<std::unique_ptr<WaveletRecord[]>> lists;
    std::vector<std::unique_ptr<int16_t[]>> samples;
};

struct ExtremePitch
{
    const char* what;
    int note;
    int wheel;
    float pitchAdsrWeight; // plain: -0.875 pulls the start down to 1/8, 3 pushes it up to 4 times
    float vowel;
    float dynamics;
};

// Both channels of a note held for a quarter of a second, in blocks of `block` samples.
std::vector<float> renderExtremePitch(const ExtremePitch& c, int layers, int block, float beyondTheMap)
{
    VoiceTestRig rig;
    ExactShortRecords records(rig);
    FencedStepMap fenced(*rig.stepMap, beyondTheMap);
    rig.stepMapPointer = fenced.map;

    rig.synth.setCurrentPlaybackSampleRate(sampleRate);
    rig.parameter(P::voiceRandomness) = 0.0f;
    rig.setQuickHeldEnvelope();
    rig.parameter(P::pitchAttack) = 1.0f; // the pitch envelope stays near its start
    rig.parameter(P::pitchAdsrWeight) = c.pitchAdsrWeight;
    rig.parameter(P::pitchBendRange) = 24.0f;
    rig.parameter(P::pitchBendAttack) = 0.0f;
    rig.parameter(P::pitchLfoRange) = 0.05f;
    rig.parameter(P::ctrl1ToPitchLfoRange) = 0.05f;
    rig.parameter(P::pitchLfoRate) = 10.0f;
    rig.parameter(P::vowel) = c.vowel;
    rig.parameter(P::dynamics) = c.dynamics;
    rig.parameter(P::voiceFluctuation) = 1.0f; // short fades: records change all the time
    rig.parameter(P::numVoices) = static_cast<float>(layers);
    for (int curve = 0; curve < LfoShapeSet::numCurves; ++curve)
        rig.shapes.setCurve(LfoCurves::square, curve, curve == LfoShapeSet::numCurves - 1);
    rig.addVoice();
    moduleRandomState().setWords(generatorStart);

    constexpr int samples = 12000;
    std::vector<float> out;
    juce::AudioBuffer<float> buffer(2, block);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::pitchWheel(1, c.wheel), 0);
    midi.addEvent(juce::MidiMessage::controllerEvent(1, 1, 127), 0);
    midi.addEvent(juce::MidiMessage::noteOn(1, c.note, static_cast<juce::uint8>(127)), 0);
    for (int done = 0; done < samples; done += block)
    {
        buffer.clear();
        rig.render(buffer, midi, 0, block);
        midi.clear();
        for (int channel = 0; channel < 2; ++channel)
            out.insert(out.end(), buffer.getReadPointer(channel), buffer.getReadPointer(channel) + block);
    }
    return out;
}
} // namespace

// Far above the step map's top the top entries (step 0) apply and far below its bottom entry 0
// does, for one layer and for two layers side by side, at one-sample and longer blocks; the voice
// reads nothing outside its records either. What lies past the map's ends never reaches the sound.
TEST(WaveVoiceExtremePitch, ReadsNothingOutsideShortRecordsOrTheStepMap)
{
    const ExtremePitch cases[] = {
        {"note 127 bent up, open vowel, loudest", 127, 16383, 3.0f, 1.0f, 1.0f},
        {"note 127 bent up, closed vowel, softest", 127, 16383, 3.0f, 0.0f, 0.0f},
        {"note 0 bent down, closed vowel, softest", 0, 0, -0.875f, 0.0f, 0.0f},
        {"note 0 bent down, open vowel, loudest", 0, 0, -0.875f, 1.0f, 1.0f},
    };

    for (const auto& c : cases)
        for (const int layers : {1, 2})
            for (const int block : {1, 128})
            {
                // Step 1 (the bottom) and a point between the steps lie beyond the map.
                const std::vector<float> lowestBeyond = renderExtremePitch(c, layers, block, 1.0f);
                const std::vector<float> betweenBeyond = renderExtremePitch(c, layers, block, 0.25f);
                const auto where = std::string(c.what) + ", " + std::to_string(layers) + " layer(s), block " +
                                   std::to_string(block);

                float peak = 0.0f;
                for (const float x : lowestBeyond)
                {
                    ASSERT_TRUE(std::isfinite(x)) << where;
                    peak = std::max(peak, std::abs(x));
                }
                EXPECT_GT(peak, 1e-3f) << where;
                ASSERT_EQ(lowestBeyond.size(), betweenBeyond.size());
                EXPECT_EQ(std::memcmp(lowestBeyond.data(), betweenBeyond.data(),
                                      lowestBeyond.size() * sizeof(float)),
                          0)
                    << where << ": a read past the step map changed the sound";
            }
}

// A render call outside the voice's work buffers or outside the output buffer renders nothing and
// leaves the voice as it was: the note goes on as if the call had never been made.
TEST(WaveVoiceRenderRange, ACallOutsideTheWorkBuffersOrTheOutputChangesNothing)
{
    struct Call
    {
        const char* what;
        int bufferLength;
        int start;
        int count;
    };
    const Call calls[] = {
        {"longer than the work buffers", WaveVoice::maxBlockSamples + 1, 0, WaveVoice::maxBlockSamples + 1},
        {"ending past the work buffers", WaveVoice::maxBlockSamples + 10, WaveVoice::maxBlockSamples - 10,
         20},
        {"ending past the output", 512, 500, 13},
        {"longer than the output", 512, 0, 600},
        {"starting before the output", 512, -1, 10},
    };
    constexpr float untouched = 0.25f;
    constexpr int block = 512;

    // Two layers, a block before the call and one after it.
    const auto play = [&](const Call* call)
    {
        VoiceTestRig rig;
        rig.synth.setCurrentPlaybackSampleRate(sampleRate);
        rig.setQuickHeldEnvelope();
        rig.parameter(P::numVoices) = 2.0f;
        rig.parameter(P::pitchLfoRange) = 0.02f;
        rig.parameter(P::vowelLfoRange) = 0.3f;
        rig.setSineLfos();
        WaveVoice* voice = rig.addVoice();
        moduleRandomState().setWords(generatorStart);
        rig.synth.noteOn(1, 60, 1.0f);

        std::vector<float> out;
        const auto renderBlock = [&]()
        {
            juce::AudioBuffer<float> buffer(2, block);
            buffer.clear();
            rig.shapes.beginBlock();
            voice->renderNextBlock(buffer, 0, block);
            for (int channel = 0; channel < 2; ++channel)
                out.insert(out.end(), buffer.getReadPointer(channel), buffer.getReadPointer(channel) + block);
        };

        renderBlock();
        if (call != nullptr)
        {
            juce::AudioBuffer<float> buffer(2, call->bufferLength);
            for (int channel = 0; channel < 2; ++channel)
                juce::FloatVectorOperations::fill(buffer.getWritePointer(channel), untouched,
                                                  call->bufferLength);
            rig.shapes.beginBlock();
            voice->renderNextBlock(buffer, call->start, call->count);
            int written = 0;
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < call->bufferLength; ++i)
                    written += buffer.getSample(channel, i) != untouched ? 1 : 0;
            EXPECT_EQ(written, 0) << call->what;
            EXPECT_TRUE(voice->isVoiceActive()) << call->what;
        }
        renderBlock();
        return out;
    };

    const std::vector<float> reference = play(nullptr);
    ASSERT_GT(*std::max_element(reference.begin(), reference.end()), 0.01f);
    for (const Call& call : calls)
    {
        const std::vector<float> interrupted = play(&call);
        ASSERT_EQ(interrupted.size(), reference.size());
        EXPECT_EQ(std::memcmp(interrupted.data(), reference.data(), reference.size() * sizeof(float)), 0)
            << call.what << ": the call changed the note";
    }
}
