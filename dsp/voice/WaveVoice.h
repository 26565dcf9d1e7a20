#pragma once

#include "dsp/core/Biquad.h"
#include "dsp/core/Float4.h"
#include "dsp/voice/LegatoVoice.h"
#include "dsp/core/LinearSmoother.h"
#include "dsp/voice/VoiceEnvelope.h"
#include "dsp/voice/WaveletPlayer.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>

class LfoShapeSet;
class WaveSynth;
struct WaveletStepMap;

// One polyphonic voice: plays a note with one or two unison layers from the
// bound wavelet set, through four modulation lanes (gain, pitch, vowel,
// dynamics), each an envelope plus an LFO, with breath noise and a body
// filter tuned to the note.
//
// Hand-over with the processor, which owns everything the voice reads:
// - parameters: a pointer to the snapshot's 65 plain values (table order,
//   indices named in VoiceParameters.h), refreshed by the processor at every
//   block start and only read here;
// - the step map: read through the processor's pointer to its map, so a
//   reload is followed;
// - the record tables: the loader's scaled copies, which outlive the voice;
// - the LFO table: the LfoShapeSet's block table, which the processor takes
//   over with beginBlock() before the synthesiser renders;
// - the controller values: the synthesiser's atomics, read at block start.
// A render longer than the work buffers asserts and renders nothing.
//
// Every method runs on the audio thread inside the synthesiser's lock, except
// construction, setWaveletData and the first setCurrentPlaybackSampleRate,
// which the wavelet loader calls before adding the voice.
class WaveVoice final : public LegatoVoice
{
public:
    // Work-buffer capacity: startSample + numSamples of a render may not
    // exceed it (the processor splits longer host blocks).
    static constexpr int maxBlockSamples = 10000;
    static constexpr int maxUnisonLayers = 2;

    // Slot layout of the loader's tables (pitch step s, dynamics layer l at
    // s + 48 l) and of the voice's players (16 s + l).
    static constexpr int maxSteps = 48;
    static constexpr int maxLayers = 16;
    static constexpr int slotStride = maxSteps;
    static constexpr int playerStride = maxLayers;

    explicit WaveVoice(WaveSynth& owner);
    ~WaveVoice() override;

    // Binds the voice to a loaded set. Refuses (false, voice stays unbound and
    // silent) counts outside 1..48 steps and 2..16 layers, a slot with fewer
    // than two records, or a step frequency that is not finite and positive.
    bool setWaveletData(const WaveletStepMap* const* stepMapRef, const WaveletRecord* const* recordTables,
                        const int* recordCounts, const float* stepFrequencies, const float* parameterValues,
                        int numSteps, int numLayers, LfoShapeSet& shapes) noexcept;

    bool canPlaySound(juce::SynthesiserSound* sound) override;
    void startNote(int midiNoteNumber, float velocity, juce::SynthesiserSound* sound,
                   int currentPitchWheelPosition) noexcept override;
    void stopNote(float velocity, bool allowTailOff) noexcept override;
    void pitchWheelMoved(int newPitchWheelValue) noexcept override;
    void controllerMoved(int, int) noexcept override {}
    void renderNextBlock(juce::AudioBuffer<float>& output, int startSample, int numSamples) noexcept override;
    using juce::SynthesiserVoice::renderNextBlock;

    // renderNextBlock in two passes, so that the synthesiser can design the body filters of four voices
    // in one call between them: renderSignal renders the layers and says whether the voice sounds in
    // this block; designBodies designs, for the voices given, the body filters their first sample
    // needs; finishBlock runs the body filter and adds the voice to the output. Called in that order
    // for the same block, the voices' finishBlock calls in voice order, they give what renderNextBlock
    // gives.
    bool renderSignal(juce::AudioBuffer<float>& output, int startSample, int numSamples) noexcept;
    static void designBodies(WaveVoice* const* voices, int count, int startSample) noexcept;
    void finishBlock(juce::AudioBuffer<float>& output, int startSample, int numSamples) noexcept;

    // A rate that is not positive and finite (a voice added before the first
    // activation gets 0) is taken as 44100 Hz, so nothing divides by zero.
    void setCurrentPlaybackSampleRate(double newRate) noexcept override;

    void changeLegatoNote(int midiNoteNumber, float velocity) noexcept override;
    bool isReleased() const noexcept override { return released; }
    int getLegatoNote() const noexcept override { return legatoNote; }

    // Follows "Num Voices": 1 or 2 unison layers (out-of-range and NaN values
    // are limited to that); dropped layers are switched off.
    void applyVoiceCount() noexcept;

    // Inspection.
    int getUnisonCount() const noexcept { return unisonCount; }
    double getEffectiveSampleRate() const noexcept { return rate; }
    const VoiceEnvelope& getEnvelope(int layer) const noexcept
    {
        return envelopes[static_cast<size_t>(layer)];
    }
    const LinearSmoother& getGlideSmoother(int layer) const noexcept
    {
        return glideSmoothers[static_cast<size_t>(layer)];
    }
    const LinearSmoother& getVelocitySmoother(int layer) const noexcept
    {
        return velocitySmoothers[static_cast<size_t>(layer)];
    }
    const LinearSmoother& getBendSmoother() const noexcept { return bendSmoother; }
    float getPanLeft(int layer) const noexcept { return panLeft[static_cast<size_t>(layer)]; }
    float getPanRight(int layer) const noexcept { return panRight[static_cast<size_t>(layer)]; }
    const Float4& getLfoPhases(int layer) const noexcept { return lfoPhases[static_cast<size_t>(layer)]; }
    const WaveletPlayer& getMasterPlayer(int layer) const noexcept
    {
        return *masterPlayers[static_cast<size_t>(layer)];
    }
    float getPitchBend() const noexcept { return pitchBend; }
    // The body filter in lanes 0 and 1 (lane 2 filters the breath noise).
    const Biquad& getBodyFilter() const noexcept { return bodyAndBreathFilter; }

private:
    float parameter(int index) const noexcept { return parameters[index]; }
    bool anyEnvelopeActive() const noexcept;
    void applyVoiceCount(int n) noexcept;
    bool isBound() const noexcept { return stepCount > 0; }

    struct BlockConstants;
    struct LayerState;
    struct ParameterConstants;

    // Both layers' inputs, paired lane by lane for the two-layer loop.
    struct PairInputs;

    // What one sample of a layer takes from the envelope, the smoothers and the controllers, and what
    // follows from those alone.
    struct SampleInputs
    {
        Float4 envelope;
        Float4 lfoDepth;
        Float4 positions;         // the envelope's part of the vowel and dynamics positions, saturated
        Float4 velocityPositions; // the velocity's, ctrl1's and ctrl2's contributions to them
        Float4 ctrl1Positions;
        Float4 ctrl2Positions;
        float pitchQuotient; // glide x bend / step frequency
        float pitchEnvelope; // 1 + (1 - pitch envelope) x weight
        float gain;          // velocity and controller gain
    };

    // The records the four players around a layer's step and dynamics positions read, for the
    // positions and fade records they were chosen for. Kept across blocks: the players' records
    // change only when the voice is bound again.
    struct ReadChoice
    {
        // Low step, high step, low layer, high layer: one four-lane compare checks them all.
        alignas(16) int32_t around[4]{-1, -1, -1, -1};
        float outWeight = -1.0f;
        float inWeight = -1.0f;
        WaveletPlayer::RecordQuad fadingOut{};
        WaveletPlayer::RecordQuad fadingIn{};
    };

    void renderLayers(int start, int end, const BlockConstants& block) noexcept;
    // Two sounding layers, sample by sample, with the work both do the same way side by side in
    // lanes 0 and 1; the result is that of renderLayerSample for a, then b, at every sample.
    template <bool steady>
    void renderLayerPair(LayerState& a, LayerState& b, int start, int end,
                         const BlockConstants& block) noexcept;
    // Picks the records the four players around the positions read for a fade's two records.
    void chooseRecords(ReadChoice& choice, int lowStep, int highStep, int lowLayer, int highLayer,
                       float outWeight, float inWeight) noexcept;
    SampleInputs nextInputs(LayerState& layer, int i, const BlockConstants& block) noexcept;
    // nextInputs of a, then of b, paired: what both layers share is worked out once.
    PairInputs nextPairInputs(LayerState& a, LayerState& b, int i, const BlockConstants& block) noexcept;
    template <bool steady>
    void renderLayerSample(LayerState& layer, int i, const BlockConstants& block) noexcept;
    // The parameter constants for the parameters and rate of now, under the synthesiser's serial.
    void makeParameterConstants(std::uint32_t serial) noexcept;
    void applyBodyAndBreath(juce::AudioBuffer<float>& output, int start, int end) noexcept;
    void applyBodyAndBreathToOneSample(juce::AudioBuffer<float>& output, int i) noexcept;
    // Sample i's frequency limited for the body filter, and whether the filter's design already serves it.
    float bodyFrequencyAt(int i) const noexcept;
    bool bodyDesignHolds(float bodyFrequency) const noexcept;
    // New body coefficients in lanes 0 and 1, the breath filter's kept in lane 2.
    void setBodyCoefficients(float b0, float b1, float b2, float a1, float a2) noexcept;

    WaveSynth& synth;

    std::array<VoiceEnvelope, maxUnisonLayers> envelopes;
    std::array<LinearSmoother, maxUnisonLayers> glideSmoothers;
    std::array<LinearSmoother, maxUnisonLayers> velocitySmoothers;
    std::array<float, maxUnisonLayers> panLeft{{1.0f, 1.0f}};
    std::array<float, maxUnisonLayers> panRight{{1.0f, 1.0f}};
    std::array<Float4, maxUnisonLayers> lfoPhases;
    std::array<WaveletPlayer*, maxUnisonLayers> masterPlayers{};
    std::array<ReadChoice, maxUnisonLayers> readChoices{};
    std::array<SampleInputs, maxUnisonLayers> heldInputs{};
    LinearSmoother bendSmoother;
    LinearSmoother ctrl1Smoother;
    LinearSmoother ctrl2Smoother;

    // What a block passes from stage to stage, sample by sample: the bend ratio, ctrl1, ctrl2, the
    // frequency and the stereo pair of a sample side by side in one line, so that a one-sample block
    // touches one line where five buffers would take five. Zeroed at construction: a read of an entry
    // no layer wrote stays finite.
    static constexpr int scratchStride = 8;
    static constexpr int bendRatioSlot = 0;
    static constexpr int ctrl1Slot = 1;
    static constexpr int ctrl2Slot = 2;
    static constexpr int frequencySlot = 3;
    static constexpr int stereoSlot = 4; // left, then right
    AlignedArray<float> sampleScratch;
    float* scratchAt(int i) const noexcept { return sampleScratch.get() + scratchStride * i; }
    // Made again only when a parameter or the rate changes: small host blocks would otherwise repeat
    // them every few samples.
    std::unique_ptr<ParameterConstants> parameterConstants;

    bool panToggle = false;
    int legatoNote = -1;
    std::array<WaveletPlayer, maxSteps * maxLayers> players;
    const WaveletStepMap* const* stepMap = nullptr;
    const float* parameters = nullptr;
    // Lanes 0 and 1 filter the body, lane 2 the breath noise one sample ahead of the signal it
    // shapes, lane 3 idles: one step serves both filters.
    Biquad bodyAndBreathFilter;
    // The breath filter's b0, b1, b2, a1, a2, each in lane 0 of its own Float4, ready to join the body's.
    Float4 breathCoefficients[5];
    // What the body filter's coefficients were designed for, so a block that starts at the same
    // frequency does not design them again, and the bend ratio with its inputs. Small host blocks
    // would otherwise repeat this work every few samples.
    float bodyDesignFrequency = std::nanf(""), bodyDesignGain = std::nanf("");
    double bodyDesignRate = 0.0;
    // A body design made by designBodies for the block's first sample: b0, b1, b2, a1, a2.
    bool bodyPredesigned = false;
    float bodyPredesign[5]{};
    float ratioBend = std::nanf(""), ratioSemitones = std::nanf(""), ratioForBend = 1.0f;
    bool released = false;
    float pitchBend = 0.0f;
    int stepCount = 0;
    int layerCount = 0;
    int unisonCount = 1;
    LfoShapeSet* lfoShapes = nullptr;
    double rate = 44100.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(WaveVoice)
};
