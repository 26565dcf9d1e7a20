#pragma once

#include "dsp/reverb/DampedComb.h"
#include "dsp/core/Float4.h"
#include "dsp/core/LinearSmoother.h"
#include "dsp/reverb/ModulatedComb.h"
#include "dsp/reverb/ReverbAlgorithm.h"
#include "dsp/reverb/ReverbAllpass.h"
#include "dsp/reverb/ReverbPreDelay.h"
#include "dsp/reverb/ReverbSettingsMailbox.h"
#include "dsp/reverb/ReverbTapLine.h"
#include "dsp/core/SmoothedBiquad.h"

#include <cstdint>

// The algorithmic reverb: a cross-fading pre-delay, a pre-equaliser, two early-reflection tap lines,
// a diffuser all-pass, a bank of damped combs and a modulated comb per side, an output all-pass and a
// post-equaliser. It replaces its input channels with the wet signal (no dry path).
//
// A stereo signal travels as one Float4 {L, L, R, R}. Every delay block runs four delays per
// operation, so each comb bank holds up to 20 delays per side. Three algorithms ("Type One",
// "Type Two", "Type Three") differ in their tap, diffuser and comb tables.
//
// Threads:
// - Construction, prepare and reset: the thread that activates the processor, never while process
//   runs. prepare and the constructor are the only calls that allocate.
// - process: the audio thread.
// - setDecayTime and setSpread (the per-block host-parameter targets): the audio thread, before
//   process; or any thread while process cannot run (construction, before activation). A spread set
//   here wins over the tone spread collected at the same block start.
// - Every other setter (the reverb tone's settings): the message thread, at any time. They post to a
//   mailbox that process collects at the start of its next block (prepare collects it too), so a tone
//   takes effect at a block boundary and no engine field is written by two threads.
//
// Settings taken at a block start: algorithm, pre-delay (as a 4096-sample cross-fade between two read
// heads, started once no other fade runs), equaliser types and bypass flags. Followed sample by sample:
// decay, damping, spread, modulation rate and depth, diffusion and early/late mix (256-sample linear
// ramps) and the equaliser frequency, Q and gain (256-sample glides inside the equalisers).
class ReverbEngine
{
public:
    // Entries of the work buffer: numSamples x numChannels per block, each entry one sample in all
    // four lanes. Longer blocks are processed in pieces.
    static constexpr int workBufferEntries = 262144;
    static constexpr int settingRampLength = 256;

    // The processor passes (0.01, 1.3, 0.8, 0.7, 0.2). Modulation depth starts at 0.25, diffusion at
    // 1 and the early/late mix at 0.5. Allocates the work buffer and the LFO tables.
    ReverbEngine(float preDelayMs, float decaySeconds, float dampingHz, float spread,
                 float modulationRateHz) noexcept;
    ~ReverbEngine();

    ReverbEngine(const ReverbEngine&) = delete;
    ReverbEngine& operator=(const ReverbEngine&) = delete;

    // Sizes every line and builds the algorithm tables for the rate, then starts silent with the
    // staged algorithm loaded. Does nothing when the rate equals the one prepared for; a rate that is
    // not a positive finite number is ignored. When an allocation fails the engine stays unprepared
    // (process leaves its channels untouched) until a later prepare succeeds.
    void prepare(float newSampleRate) noexcept;

    // Clears every delay memory and filter state; the pre-delay heads and fade and the LFO phases stay.
    void reset() noexcept;

    // Replaces numSamples samples of each channel with the wet signal. numChannels is 1 (the mono path),
    // 2, 4, 5, 6 or 8; other counts, and any call before a successful prepare, leave the channels as
    // they are.
    void process(float* const* channels, int numSamples, int numChannels) noexcept;

    // Audio thread (see above). Seconds to fall by 60 dB; 0.001 s at the least.
    void setDecayTime(float seconds) noexcept;
    // Audio thread (see above). Stereo width 0 (mono) .. 1.
    void setSpread(float spread) noexcept;

    // Message thread: ramped settings.
    void setPreDelay(float milliseconds) noexcept;
    void setDampingFrequency(float hertz) noexcept;
    // At least 0.02 Hz keeps every LFO lane moving forwards.
    void setModulationRate(float hertz) noexcept;
    // 0 .. 1, scaled to at most 0.015 s of sweep.
    void setModulationDepth(float depth) noexcept;
    // 0 .. 1: share of diffused early reflections in the comb input.
    void setDiffusion(float diffusion) noexcept;
    // 0 .. 1: share of the late reverb in the wet signal.
    void setEarlyLateMix(float mix) noexcept;
    // The reverb tone's spread; replaced by setSpread wherever that is called for the same block.
    void setToneSpread(float spread) noexcept;

    // Message thread: staged equaliser settings (Hz, Q, dB; type 0 high-pass, 1 low shelf, 2 peak,
    // 3 high shelf, 4 low-pass).
    void setPreEqFrequency(float hertz) noexcept;
    void setPreEqQ(float q) noexcept;
    void setPreEqGain(float decibels) noexcept;
    void setPostEqFrequency(float hertz) noexcept;
    void setPostEqQ(float q) noexcept;
    void setPostEqGain(float decibels) noexcept;
    void setPreEqType(int type) noexcept;
    void setPostEqType(int type) noexcept;
    void setPreEqBypass(bool bypass) noexcept;
    void setPostEqBypass(bool bypass) noexcept;

    // Message thread: staged algorithm, 0 .. 2 (other values are clamped). A change resets every line
    // at the next block start.
    void setAlgorithm(int index) noexcept;

    // Inspection between blocks (tests and diagnostics), on the thread that runs process.
    bool isPrepared() const noexcept { return prepared; }
    float getSampleRate() const noexcept { return sampleRate; }
    int getAppliedAlgorithm() const noexcept { return appliedAlgorithm; }
    int getCombPairs() const noexcept { return combPairs; }
    const ReverbAlgorithm& getAlgorithmTables(int index) const noexcept { return algorithms[index]; }
    const ReverbPreDelay& getPreDelay() const noexcept { return preDelay; }
    const ReverbTapLine& getTapLine(int side) const noexcept { return side == 0 ? tapLineA : tapLineB; }
    const ReverbAllpass& getDiffuser() const noexcept { return diffuser; }
    const ReverbAllpass& getOutputAllpass() const noexcept { return outputAllpass; }
    const DampedComb& getComb(int side, int index) const noexcept
    {
        return side == 0 ? combsA[index] : combsB[index];
    }
    const ModulatedComb& getModulatedComb(int side) const noexcept { return side == 0 ? modCombA : modCombB; }
    const SmoothedBiquad& getPreEq() const noexcept { return preEq; }
    const SmoothedBiquad& getPostEq() const noexcept { return postEq; }

private:
    static constexpr int numCombs = 5;
    static constexpr int chunkLength = 128;

    // Which ramped settings take a step at a sample.
    enum SettingSteps : unsigned
    {
        spreadStep = 1,
        decayStep = 2,
        dampingStep = 4,
        rateStep = 8,
        depthStep = 16
    };

    // The settings of each sample of a chunk, stepped before its signal path runs. Decay is already
    // raised to its minimum and depth scaled to samples; a value is only written where it steps.
    struct ChunkSettings
    {
        Float4 spread[chunkLength];
        Float4 mix[chunkLength];
        Float4 diffusion[chunkLength];
        Float4 decay[chunkLength];
        Float4 damping[chunkLength];
        Float4 modulationRate[chunkLength];
        Float4 modulationDepth[chunkLength];
        std::uint8_t steps[chunkLength];
        unsigned anySteps = 0;
        Float4 lastDecay, lastDamping, lastModulationRate, lastModulationDepth;
    };

    // The signal between the stages of a chunk.
    struct ChunkBuffers
    {
        Float4 equalisedLeft[chunkLength]; // the pre-equalised mono signal on the mono path
        Float4 equalisedRight[chunkLength];
        Float4 earlyLeft[chunkLength];
        Float4 earlyRight[chunkLength];
        Float4 combInLeft[chunkLength];
        Float4 combInRight[chunkLength];
        Float4 sumLeft[chunkLength];
        Float4 sumRight[chunkLength];
        Float4 pair[chunkLength]; // a left-right pair through an all-pass
    };

    // A staged equaliser: the values last collected and the copies last passed to the equaliser.
    struct StagedEq
    {
        float frequency, q, gain;
        float appliedFrequency, appliedQ, appliedGain;
        int type, appliedType;
        bool bypass;
    };

    void collectMailbox() noexcept;
    void applyMailboxSetting(ReverbSettingsMailbox::Setting setting, float value) noexcept;
    void beginBlock() noexcept;
    void startPreDelayCrossFadeTo(float milliseconds) noexcept;
    static void applyStagedEqType(StagedEq& staged, SmoothedBiquad& eq) noexcept;

    void selectAlgorithm(int index) noexcept;
    void applyPendingChanges() noexcept;
    void processMono(float* samples, int numSamples) noexcept;
    void processLayout(float* const* channels, int numSamples, int numChannels) noexcept;

    // Steps every ramped setting n samples ahead into chunkSettings (the spread only in stereo).
    void stepSettings(int n, bool stereo) noexcept;
    void runCombBanks(bool stereo, int n) noexcept;
    void runBank(DampedComb* combs, ModulatedComb& modulatedComb, const Float4* input, Float4* sum,
                 int n) noexcept;
    void runComb(DampedComb& comb, const Float4* input, Float4* sum, int n) noexcept;
    void runModulatedComb(ModulatedComb& comb, const Float4& rateOffsets, const Float4& depthOffsets,
                          const Float4* input, Float4* sum, int n) noexcept;
    void settleIdleComb(DampedComb& comb) noexcept;
    void settleIdleModulatedComb(ModulatedComb& comb, const Float4& rateOffsets,
                                 const Float4& depthOffsets) noexcept;
    Float4 lfoIncrement(const Float4& hertz, const Float4& laneOffsets) const noexcept;

    static void applyStagedEqValues(StagedEq& staged, SmoothedBiquad& eq) noexcept;
    static void applyStagedEqValues(StagedEq& staged, SmoothedBiquad& eq, bool& pending) noexcept;

    void updateTapGains(const Float4& spread) noexcept;
    void updateCombGains(const Float4& seconds) noexcept;
    void updateDamping(const Float4& hertz) noexcept;
    void updateModulationRate(const Float4& hertz) noexcept;
    void updateModulationDepth(const Float4& samples) noexcept;

    float sampleRate = 0.0f;
    Float4 sampleRate4;
    ReverbTapLine tapLineA;
    ReverbTapLine tapLineB;
    ReverbPreDelay preDelay;
    ReverbAllpass diffuser;
    ReverbAllpass outputAllpass;
    int combPairs = 0;
    DampedComb combsA[numCombs];
    DampedComb combsB[numCombs];
    ModulatedComb modCombA;
    ModulatedComb modCombB;
    SmoothedBiquad preEq;
    SmoothedBiquad postEq;

    LinearSmoother preDelaySmoother;
    LinearSmoother decaySmoother;
    LinearSmoother dampingSmoother;
    LinearSmoother spreadSmoother;
    LinearSmoother modulationRateSmoother;
    LinearSmoother modulationDepthSmoother;
    LinearSmoother diffusionSmoother;
    LinearSmoother earlyLateMixSmoother;

    StagedEq stagedPreEq;
    StagedEq stagedPostEq;
    // Set when a staged equaliser frequency, Q or gain may differ from its applied copy.
    bool stagedPreEqPending = false;
    bool stagedPostEqPending = false;
    int stagedAlgorithm = 0;
    int stagedAlgorithmApplied = 0;

    AlignedArray<Float4> workBuffer;
    Float4 combScale{1.0f};
    ReverbAlgorithm algorithms[numReverbAlgorithms];
    int appliedAlgorithm = 0;
    bool tablesBuilt = false;
    bool prepared = false;

    ChunkSettings chunkSettings;
    ChunkBuffers chunkBuffers;

    ReverbSettingsMailbox mailbox;
    // The tone spread collected at a block start is dropped when setSpread came first.
    bool spreadSetForNextBlock = false;
};
