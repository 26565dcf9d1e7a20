/*
 * Runs a reverb on mono, stereo or folded multichannel audio. The path is pre-delay,
 * pre-equaliser, early-reflection tap lines, all-pass diffuser, damped comb banks with one
 * modulated comb per side, output all-pass and post-equaliser, and the result is mixed with the
 * early reflections. Setters set a smoother target directly or post to a mailbox that is collected
 * by prepare and at the start of each block, and smoothers then glide the values sample by sample.
 * prepare must succeed before process does anything; it builds all three algorithms' tables, sizes
 * every line and loads the staged algorithm. Blocks are run in chunks, with all settings stepped
 * per sample into chunkSettings before any stage runs.
 */
#include "dsp/reverb/ReverbEngine.h"

#include "dsp/core/ChannelFolding.h"
#include "dsp/core/ScopedDenormalFlush.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

namespace
{
// Line lengths in seconds.
constexpr float preDelayLineSeconds = 0.31f;
// lineLength rounds each of these up to whole samples; 0.1 s at 44100 Hz gives 4410.
constexpr float tapLineSeconds = 0.08f;
constexpr float diffuserLineSeconds = 0.1f;
constexpr float combLineSeconds = 0.196f;
constexpr float modulatedCombLineSeconds = 0.5f;
constexpr float outputAllpassLineSeconds = 0.1f;

// In the mono serial form the four lanes chain into four all-passes that alternate between the two
// delays and signs. In the stereo form, lanes 0 and 2 carry left and right and get the same
// settings.
const Float4 outputAllpassDelaySeconds{0.00938f, 0.011f, 0.00938f, 0.011f};
const Float4 outputAllpassCoefficients{-0.6f, 0.6f, -0.6f, 0.6f};

// A modulation depth of 1 sweeps 0.015 s; the lanes of each side are spread a little in depth and
// rate so the four sweeps never line up.
constexpr float maxModulationSeconds = 0.015f;
// Depth offsets are added to a depth already in samples, and rate offsets to a rate in hertz,
// before each modulated comb clamps or converts the sum.
const Float4 modulationDepthOffsetsA{-0.05f, -0.03f, 0.0f, -0.02f};
const Float4 modulationDepthOffsetsB{-0.02f, 0.0f, -0.03f, -0.05f};
const Float4 modulationRateOffsetsA{-0.02f, -0.01f, 0.0f, 0.01f};
const Float4 modulationRateOffsetsB{0.01f, 0.0f, -0.01f, -0.02f};

// setDecay divides by the decay time and needs it above 0, so every decay passes through this
// floor first.
constexpr float minimumDecaySeconds = 0.001f;
constexpr float wetGain = 1.1f;
// Alternate comb lanes are inverted before the lanes are summed.
const Float4 combLaneSigns{1.0f, -1.0f, 1.0f, -1.0f};

// Starting values for the settings the constructor takes no argument for.
constexpr float initialModulationDepth = 0.25f;
constexpr float initialDiffusion = 1.0f;
constexpr float initialEarlyLateMix = 0.5f;
constexpr float initialEqFrequency = 1000.0f;
constexpr float initialEqQ = 0.1f;
constexpr float initialEqGainDecibels = 1.0f;
constexpr int initialEqType = 4;

int lineLength(float seconds, float rate) noexcept
{
    // Rounding up means a line is never shorter than the time it was asked for.
    return static_cast<int>(std::ceil(seconds * rate));
}

// Whole samples a comb line needs for its longest delay of any algorithm.
int longestCombDelay(const ReverbAlgorithm (&algorithms)[numReverbAlgorithms]) noexcept
{
    // Scans every comb delay of all three algorithms, in all four lanes, so one line length fits
    // whichever algorithm is loaded later. Algorithms that were not built have count 0 and add
    // nothing.
    float longest = 0.0f;
    for (const ReverbAlgorithm& algorithm : algorithms)
    {
        for (std::uint64_t i = 0; i < algorithm.combs.count; ++i)
        {
            const Float4& d = algorithm.combs.delays[i];
            longest = std::max({longest, d.lane0(), d.lane1(), d.lane2(), d.lane3()});
        }
    }
    // A longest delay of 9400.3 samples becomes 9401, and prepare adds one more sample.
    return static_cast<int>(std::ceil(longest));
}

void initialiseSmoother(LinearSmoother& smoother, float value) noexcept
{
    // Every smoother shares one ramp length and starts at its given value.
    smoother.setRampLength(ReverbEngine::settingRampLength);
    smoother.snapTo(value);
}

// Because of this, a NaN staged value always counts as a change, and applyStagedEqValues keeps its
// pending flag set for it.
bool differs(float staged, float applied) noexcept
{
    // A NaN differs from everything.
    return !(staged == applied);
}
} // namespace

// The work buffer may come back null; prepare then never marks the engine as sized.
ReverbEngine::ReverbEngine(float preDelayMs, float decaySeconds, float dampingHz, float spread,
                           float modulationRateHz) noexcept
    : workBuffer(allocateFloat4Array(workBufferEntries))
{
    initialiseSmoother(preDelaySmoother, preDelayMs);
    initialiseSmoother(decaySmoother, decaySeconds);
    initialiseSmoother(dampingSmoother, dampingHz);
    initialiseSmoother(spreadSmoother, spread);
    initialiseSmoother(modulationRateSmoother, modulationRateHz);
    initialiseSmoother(modulationDepthSmoother, initialModulationDepth);
    initialiseSmoother(diffusionSmoother, initialDiffusion);
    initialiseSmoother(earlyLateMixSmoother, initialEarlyLateMix);

    // Staged and applied copies start equal, so none of them is passed on until it changes: the
    // equalisers keep their own built-in settings until a tone sets different ones.
    for (StagedEq* staged : {&stagedPreEq, &stagedPostEq})
    {
        staged->frequency = staged->appliedFrequency = initialEqFrequency;
        staged->q = staged->appliedQ = initialEqQ;
        staged->gain = staged->appliedGain = initialEqGainDecibels;
        staged->type = staged->appliedType = initialEqType;
        staged->bypass = false;
    }
}

ReverbEngine::~ReverbEngine() = default;

//==============================================================================
// Setters

void ReverbEngine::setDecayTime(float seconds) noexcept
{
    // Decay and spread go straight to their smoothers instead of through the mailbox.
    decaySmoother.setTarget(seconds);
}

void ReverbEngine::setSpread(float spread) noexcept
{
    spreadSmoother.setTarget(spread);
    // With this flag set, a tone spread collected from the mailbox in the same pass yields to this
    // value. collectMailbox clears the flag afterwards.
    spreadSetForNextBlock = true;
}

void ReverbEngine::setPreDelay(float milliseconds) noexcept
{
    // Posted settings take effect only when collectMailbox runs, which happens in prepare and at
    // the start of each processed block.
    mailbox.post(ReverbSettingsMailbox::preDelay, milliseconds);
}

void ReverbEngine::setDampingFrequency(float hertz) noexcept
{
    mailbox.post(ReverbSettingsMailbox::dampingFrequency, hertz);
}

void ReverbEngine::setModulationRate(float hertz) noexcept
{
    mailbox.post(ReverbSettingsMailbox::modulationRate, hertz);
}

void ReverbEngine::setModulationDepth(float depth) noexcept
{
    mailbox.post(ReverbSettingsMailbox::modulationDepth, depth);
}

void ReverbEngine::setDiffusion(float diffusion) noexcept
{
    mailbox.post(ReverbSettingsMailbox::diffusion, diffusion);
}

void ReverbEngine::setEarlyLateMix(float mix) noexcept
{
    mailbox.post(ReverbSettingsMailbox::earlyLateMix, mix);
}

void ReverbEngine::setToneSpread(float spread) noexcept
{
    mailbox.post(ReverbSettingsMailbox::spread, spread);
}

void ReverbEngine::setPreEqFrequency(float hertz) noexcept
{
    mailbox.post(ReverbSettingsMailbox::preEqFrequency, hertz);
}

void ReverbEngine::setPreEqQ(float q) noexcept
{
    mailbox.post(ReverbSettingsMailbox::preEqQ, q);
}

void ReverbEngine::setPreEqGain(float decibels) noexcept
{
    mailbox.post(ReverbSettingsMailbox::preEqGain, decibels);
}

void ReverbEngine::setPostEqFrequency(float hertz) noexcept
{
    mailbox.post(ReverbSettingsMailbox::postEqFrequency, hertz);
}

void ReverbEngine::setPostEqQ(float q) noexcept
{
    mailbox.post(ReverbSettingsMailbox::postEqQ, q);
}

void ReverbEngine::setPostEqGain(float decibels) noexcept
{
    mailbox.post(ReverbSettingsMailbox::postEqGain, decibels);
}

void ReverbEngine::setPreEqType(int type) noexcept
{
    // Types and bypass flags travel as floats, and applyMailboxSetting converts them back.
    mailbox.post(ReverbSettingsMailbox::preEqType, static_cast<float>(type));
}

void ReverbEngine::setPostEqType(int type) noexcept
{
    mailbox.post(ReverbSettingsMailbox::postEqType, static_cast<float>(type));
}

void ReverbEngine::setPreEqBypass(bool bypass) noexcept
{
    mailbox.post(ReverbSettingsMailbox::preEqBypass, bypass ? 1.0f : 0.0f);
}

void ReverbEngine::setPostEqBypass(bool bypass) noexcept
{
    mailbox.post(ReverbSettingsMailbox::postEqBypass, bypass ? 1.0f : 0.0f);
}

void ReverbEngine::setAlgorithm(int index) noexcept
{
    // The tables are read without a bound check, so the index is kept in range here.
    const int clamped = juce::jlimit(0, numReverbAlgorithms - 1, index);
    mailbox.post(ReverbSettingsMailbox::algorithm, static_cast<float>(clamped));
}

void ReverbEngine::collectMailbox() noexcept
{
    mailbox.collect([this](ReverbSettingsMailbox::Setting setting, float value)
                    { applyMailboxSetting(setting, value); });
    // Cleared after collecting, so setSpread only overrides tone spreads collected in the same
    // pass.
    spreadSetForNextBlock = false;
}

void ReverbEngine::applyMailboxSetting(ReverbSettingsMailbox::Setting setting, float value) noexcept
{
    using Mailbox = ReverbSettingsMailbox;
    switch (setting)
    {
        case Mailbox::preDelay:
            preDelaySmoother.setTarget(value);
            break;
        case Mailbox::dampingFrequency:
            dampingSmoother.setTarget(value);
            break;
        case Mailbox::modulationRate:
            modulationRateSmoother.setTarget(value);
            break;
        case Mailbox::modulationDepth:
            modulationDepthSmoother.setTarget(value);
            break;
        case Mailbox::diffusion:
            diffusionSmoother.setTarget(value);
            break;
        case Mailbox::earlyLateMix:
            earlyLateMixSmoother.setTarget(value);
            break;
        case Mailbox::spread:
            // A direct setSpread since the last collection wins over a posted tone spread.
            if (!spreadSetForNextBlock)
                spreadSmoother.setTarget(value);
            break;
        case Mailbox::preEqFrequency:
            // EQ values are only staged here. The pending flag makes the per-sample path pass them
            // to the equaliser, while types and bypass are compared in beginBlock and need no
            // flag.
            stagedPreEq.frequency = value;
            stagedPreEqPending = true;
            break;
        case Mailbox::preEqQ:
            stagedPreEq.q = value;
            stagedPreEqPending = true;
            break;
        case Mailbox::preEqGain:
            stagedPreEq.gain = value;
            stagedPreEqPending = true;
            break;
        case Mailbox::postEqFrequency:
            stagedPostEq.frequency = value;
            stagedPostEqPending = true;
            break;
        case Mailbox::postEqQ:
            stagedPostEq.q = value;
            stagedPostEqPending = true;
            break;
        case Mailbox::postEqGain:
            stagedPostEq.gain = value;
            stagedPostEqPending = true;
            break;
        case Mailbox::preEqType:
            stagedPreEq.type = static_cast<int>(value);
            break;
        case Mailbox::postEqType:
            stagedPostEq.type = static_cast<int>(value);
            break;
        case Mailbox::preEqBypass:
            stagedPreEq.bypass = value != 0.0f;
            break;
        case Mailbox::postEqBypass:
            stagedPostEq.bypass = value != 0.0f;
            break;
        case Mailbox::algorithm:
            // beginBlock applies this by comparing it with stagedAlgorithmApplied.
            stagedAlgorithm = static_cast<int>(value);
            break;
        // Not a real setting; it is listed so the switch covers every enumerator.
        case Mailbox::numSettings:
            break;
    }
}

//==============================================================================
// Coefficient updates

void ReverbEngine::updateTapGains(const Float4& spread) noexcept
{
    // Tap k of the first line gets gain n + k times decibelsToGain4 of level(n + k) * spread + (1
    // - spread). Spread 0 gives every tap 1 dB, and spread 1 gives the table level alone. For
    // example, a level of -6 at spread 0.5 gives -3 + 0.5 = -2.5 dB.
    const ReverbTable& taps = algorithms[appliedAlgorithm].taps;
    const int n = static_cast<int>(taps.count / 2);
    const Float4 flatShare = 1.0f - spread;
    for (int k = 0; k < n; ++k)
        tapLineA.setTapGain(k, taps.gains[n + k] * decibelsToGain4(taps.levels[n + k] * spread + flatShare));
}

void ReverbEngine::updateCombGains(const Float4& seconds) noexcept
{
    const Float4 decay = max4(seconds, Float4(minimumDecaySeconds));
    // All numCombs pairs get the decay, not only the loaded combPairs, so combs that this
    // algorithm leaves idle are ready if another algorithm loads them.
    for (int k = 0; k < numCombs; ++k)
    {
        combsA[k].setDecay(decay);
        combsB[k].setDecay(decay);
    }
    modCombA.setDecay(decay);
    modCombB.setDecay(decay);
}

void ReverbEngine::updateDamping(const Float4& hertz) noexcept
{
    for (int k = 0; k < numCombs; ++k)
    {
        combsA[k].setDamping(hertz);
        combsB[k].setDamping(hertz);
    }
    modCombA.setDamping(hertz);
    modCombB.setDamping(hertz);
}

void ReverbEngine::updateModulationRate(const Float4& hertz) noexcept
{
    // Each side adds its own lane offsets to the rate before converting it to a table step per
    // sample.
    modCombA.getLfo().setIncrement(lfoIncrement(hertz, modulationRateOffsetsA));
    modCombB.getLfo().setIncrement(lfoIncrement(hertz, modulationRateOffsetsB));
}

void ReverbEngine::updateModulationDepth(const Float4& samples) noexcept
{
    // setDepth clamps each lane to what the line allows, so the applied depth can come out smaller
    // than this sum.
    modCombA.setDepth(samples + modulationDepthOffsetsA);
    modCombB.setDepth(samples + modulationDepthOffsetsB);
}

//==============================================================================
// Preparation

void ReverbEngine::prepare(float newSampleRate) noexcept
{
    // The negated comparison also rejects NaN.
    if (!(newSampleRate > 0.0f) || !std::isfinite(newSampleRate))
    {
        jassertfalse;
        return;
    }
    // An unchanged rate needs no rebuild. A rate whose preparation failed was reset to 0, so it is
    // retried.
    if (newSampleRate == sampleRate)
        return;

    // Collected first so that targets posted before prepare, such as pre-delay, algorithm and EQ
    // values, are used for the sizes and the algorithm loaded below.
    collectMailbox();

    // process refuses to run until the very end, so a failure anywhere below leaves the engine
    // inactive.
    prepared = false;
    sampleRate = newSampleRate;
    sampleRate4 = Float4(newSampleRate);

    for (ReverbAlgorithm& algorithm : algorithms)
        releaseAlgorithmTables(algorithm);
    // The && chain stops at the first failure. Algorithms left unbuilt have count 0 and add
    // nothing to longestCombDelay.
    tablesBuilt = buildAlgorithmTables(algorithms[2], 2, sampleRate4) &&
                  buildAlgorithmTables(algorithms[1], 1, sampleRate4) &&
                  buildAlgorithmTables(algorithms[0], 0, sampleRate4);

    // sized carries through every later resize with &&, so after one failure no further line is
    // resized, although the rate and delay setters below still run.
    bool sized = tablesBuilt && workBuffer != nullptr && modCombA.hasLfoTable() && modCombB.hasLfoTable();

    // The pre-delay target in milliseconds becomes samples; 20 ms at 48000 Hz is 960.
    const float preDelaySamples = preDelaySmoother.getTargetValue() / 1000.0f * sampleRate;
    sized = sized && preDelay.resize(lineLength(preDelayLineSeconds, sampleRate));
    // Snapped rather than cross-faded, so the line starts at its target delay.
    preDelay.snapToDelay(Float4(preDelaySamples));

    sized = sized && tapLineA.resize(lineLength(tapLineSeconds, sampleRate));
    sized = sized && tapLineB.resize(lineLength(tapLineSeconds, sampleRate));
    sized = sized && diffuser.resize(lineLength(diffuserLineSeconds, sampleRate));

    // The longest comb delay can come to the nominal line length or beyond it (at 48 kHz and above), so
    // the lines get the room it needs: a delay is only read correctly below the line length.
    const int combLength =
        tablesBuilt ? std::max(lineLength(combLineSeconds, sampleRate), longestCombDelay(algorithms) + 1)
                    : lineLength(combLineSeconds, sampleRate);
    for (int k = 0; k < numCombs; ++k)
    {
        sized = sized && combsA[k].resize(combLength) && combsB[k].resize(combLength);
        // The rate is set even when sizing failed, because setDamping and setDecay rely on it
        // being set before them.
        combsA[k].setRate(sampleRate4);
        combsB[k].setRate(sampleRate4);
    }

    for (ModulatedComb* comb : {&modCombA, &modCombB})
    {
        sized = sized && comb->resize(lineLength(modulatedCombLineSeconds, sampleRate));
        comb->setRate(sampleRate4);
    }

    sized = sized && outputAllpass.resize(lineLength(outputAllpassLineSeconds, sampleRate));

    if (!sized)
    {
        // Retried by the next prepare; until then process leaves its input alone.
        sampleRate = 0.0f;
        return;
    }

    // The depth starts at the full 0.015 s span in samples (720 at 48 kHz). applyPendingChanges
    // then replaces it with the smoothed depth.
    updateModulationDepth(Float4(maxModulationSeconds * sampleRate));
    updateModulationRate(modulationRateSmoother.next4());

    // Delays in seconds per lane become samples; 0.011 s at 48000 Hz is 528.
    outputAllpass.setDelay(sampleRate4 * outputAllpassDelaySeconds);
    outputAllpass.setCoefficient(outputAllpassCoefficients);

    preEq.setSampleRate(sampleRate4);
    postEq.setSampleRate(sampleRate4);

    // The staged algorithm is loaded, so a block compares a later choice with it; otherwise choosing the
    // algorithm last applied by a block, between this prepare and the next block, would be ignored.
    selectAlgorithm(stagedAlgorithm);
    stagedAlgorithmApplied = stagedAlgorithm;

    // The equalisers would otherwise keep the previous rate's coefficients until their next glide or
    // type change; a recomputation with every ramp settled changes nothing else.
    preEq.setType(preEq.getType());
    postEq.setType(postEq.getType());

    // Runs after the algorithm has set the comb delays, which setDecay depends on. It re-derives
    // decay, damping and the LFO settings at the new rate and cross-fades the pre-delay to its
    // target.
    applyPendingChanges();
    prepared = true;
}

void ReverbEngine::selectAlgorithm(int index) noexcept
{
    // Debug builds flag a bad index, and the clamp keeps it in range otherwise.
    jassert(index >= 0 && index < numReverbAlgorithms);
    appliedAlgorithm = juce::jlimit(0, numReverbAlgorithms - 1, index);
    const ReverbAlgorithm& algorithm = algorithms[appliedAlgorithm];

    // Each tap line gets n taps reading the same delays, and the second line takes the right-half
    // gains.
    const int n = static_cast<int>(algorithm.taps.count / 2);
    for (int k = 0; k < n; ++k)
    {
        tapLineA.setTap(k, algorithm.taps.delays[k], algorithm.taps.gains[k]);
        tapLineB.setTap(k, algorithm.taps.delays[k], algorithm.taps.gains[n + k]);
    }
    tapLineA.setTapCount(n);
    tapLineB.setTapCount(n);
    updateTapGains(Float4(spreadSmoother.getCurrentValue()));

    diffuser.setDelay(algorithm.diffuser.delays[0]);
    diffuser.setCoefficient(algorithm.diffuser.coefficients[0]);

    // combPairs sets how many combs of each bank are processed; runBank has unrolled paths for 5
    // and 4 pairs.
    combPairs = static_cast<int>(algorithm.combs.count / 2);
    for (int k = 0; k < combPairs; ++k)
    {
        combsA[k].setDelay(algorithm.combs.delays[k]);
        combsB[k].setDelay(algorithm.combs.delays[combPairs + k]);
    }
    combScale = algorithm.combs.scale;

    modCombA.setDelay(algorithm.modulatedCombs.delays[0]);
    modCombB.setDelay(algorithm.modulatedCombs.delays[0]);

    // This must follow setDelay, because setDecay derives the gain from the comb's current delay.
    updateCombGains(Float4(decaySmoother.getCurrentValue()));
    // Clears every line and filter, so an algorithm change drops the running tail instead of
    // feeding old samples through the new delays.
    reset();
}

void ReverbEngine::applyPendingChanges() noexcept
{
    startPreDelayCrossFadeTo(preDelaySmoother.getTargetValue());
    updateCombGains(decaySmoother.next4());
    updateDamping(dampingSmoother.next4());
    updateModulationRate(modulationRateSmoother.next4());
    // A depth of 1 stands for maxModulationSeconds, converted here to samples.
    updateModulationDepth(modulationDepthSmoother.next4() * maxModulationSeconds * sampleRate);
}

void ReverbEngine::startPreDelayCrossFadeTo(float milliseconds) noexcept
{
    // Milliseconds to samples; 10 ms at 44100 Hz is 441.
    preDelay.startCrossFade(Float4(milliseconds / 1000.0f * sampleRate));
}

void ReverbEngine::reset() noexcept
{
    preDelay.clear();
    tapLineA.clear();
    tapLineB.clear();
    diffuser.clear();
    outputAllpass.clear();
    for (int k = 0; k < numCombs; ++k)
    {
        combsA[k].clear();
        combsB[k].clear();
    }
    modCombA.clear();
    modCombB.clear();
    preEq.snapToTargets();
    postEq.snapToTargets();
}

//==============================================================================
// Processing

void ReverbEngine::beginBlock() noexcept
{
    collectMailbox();

    // The algorithm is reloaded only when it changed since the last load, because selectAlgorithm
    // also clears every line.
    if (stagedAlgorithm != stagedAlgorithmApplied)
    {
        stagedAlgorithmApplied = stagedAlgorithm;
        selectAlgorithm(stagedAlgorithm);
    }

    // A pre-delay change waits for a running cross-fade to end, then jumps to its target as one fade.
    if (preDelaySmoother.isRamping() && !preDelay.isCrossFading())
    {
        const float target = preDelaySmoother.getTargetValue();
        // The smoother is snapped so it stops reporting a ramp; the line's own cross-fade carries
        // the transition.
        preDelaySmoother.snapTo(target);
        startPreDelayCrossFadeTo(target);
    }

    // Type and bypass changes reach the equalisers once per block. Frequency, Q and gain wait for
    // the per-sample path.
    applyStagedEqType(stagedPreEq, preEq);
    applyStagedEqType(stagedPostEq, postEq);
    if (stagedPreEq.bypass != preEq.isBypassed())
        preEq.setBypass(stagedPreEq.bypass);
    if (stagedPostEq.bypass != postEq.isBypassed())
        postEq.setBypass(stagedPostEq.bypass);
}

void ReverbEngine::applyStagedEqType(StagedEq& staged, SmoothedBiquad& eq) noexcept
{
    // The type is compared with the last one sent, not with the equaliser, so the stored number is
    // converted once per change.
    if (staged.type != staged.appliedType)
    {
        staged.appliedType = staged.type;
        eq.setType(SmoothedBiquad::kindFromStored(staged.type));
    }
}

void ReverbEngine::applyStagedEqValues(StagedEq& staged, SmoothedBiquad& eq) noexcept
{
    // Each of the three values is sent only when it differs from the copy last sent, and the gain
    // goes as a linear factor converted from decibels.
    if (differs(staged.frequency, staged.appliedFrequency))
    {
        staged.appliedFrequency = staged.frequency;
        eq.setFrequency(Float4(staged.frequency));
    }
    if (differs(staged.q, staged.appliedQ))
    {
        staged.appliedQ = staged.q;
        eq.setQ(Float4(staged.q));
    }
    if (differs(staged.gain, staged.appliedGain))
    {
        staged.appliedGain = staged.gain;
        eq.setGain(decibelsToGain4(Float4(staged.gain)));
    }
}

void ReverbEngine::applyStagedEqValues(StagedEq& staged, SmoothedBiquad& eq, bool& pending) noexcept
{
    // With nothing pending, the per-sample call costs a single test.
    if (!pending)
        return;

    applyStagedEqValues(staged, eq);

    // Staged values only change at block starts, so one pass settles them; a NaN never equals its
    // copy and is passed on again every sample.
    pending = std::isnan(staged.frequency) || std::isnan(staged.q) || std::isnan(staged.gain);
}

void ReverbEngine::process(float* const* channels, int numSamples, int numChannels) noexcept
{
    // If the engine is unprepared, or its last prepare failed, the buffer is left untouched.
    if (!prepared || numSamples < 0 || !isFoldableChannelCount(numChannels))
    {
        jassert(prepared && numSamples >= 0 && isFoldableChannelCount(numChannels));
        return;
    }

    // Denormal flushing holds for the whole block, through every piece and chunk.
    const ScopedDenormalFlush noDenormals;
    // Mailbox settings and algorithm changes land before any sample of the block.
    beginBlock();

    // Mono takes its own path, with the serial all-pass forms and no work buffer.
    if (numChannels == 1)
    {
        processMono(channels[0], numSamples);
        return;
    }

    // Blocks longer than the work buffer holds are taken in pieces.
    const int piece = workBufferEntries / numChannels;
    // There is room for eight channel pointers, so any layout isFoldableChannelCount accepts must
    // stay within eight channels.
    float* pieceChannels[8];
    for (int start = 0; start < numSamples; start += piece)
    {
        for (int c = 0; c < numChannels; ++c)
            pieceChannels[c] = channels[c] + start;
        processLayout(pieceChannels, std::min(piece, numSamples - start), numChannels);
    }
}

//==============================================================================
// The signal path runs stage by stage over chunks of up to chunkLength samples: every stage is
// fed-forward from the one before, so running one stage over the whole chunk before the next gives the
// same samples as running the whole path sample by sample, with each block's state kept in registers.
// Each stage applies the per-sample coefficient updates that concern it at the sample they belong to.

void ReverbEngine::stepSettings(int n, bool stereo) noexcept
{
    // Steps each smoother once per sample of the chunk, storing per-sample values and one bit per
    // ramping setting. anySteps ORs those bits, so stages can take their block forms when none is
    // set.
    ChunkSettings& c = chunkSettings;
    c.anySteps = 0;
    for (int i = 0; i < n; ++i)
    {
        unsigned steps = 0;
        if (stereo)
        {
            // isRamping is checked before next4, so the step that ends a ramp still counts.
            if (spreadSmoother.isRamping())
                steps |= spreadStep;
            // Spread is stepped only in stereo, because mono fixes the tap spread at 0.
            c.spread[i] = spreadSmoother.next4();
        }
        // Mix and diffusion are read every sample whether or not they ramp, so they need no step
        // bit.
        c.mix[i] = earlyLateMixSmoother.next4();
        c.diffusion[i] = diffusionSmoother.next4();
        // Settled settings are not advanced and their array entries keep older values; only the
        // step bits say which entries are fresh.
        if (decaySmoother.isRamping())
        {
            steps |= decayStep;
            c.decay[i] = max4(decaySmoother.next4(), Float4(minimumDecaySeconds));
            // The chunk's final value is kept for combs that do not run this chunk
            // (settleIdleComb).
            c.lastDecay = c.decay[i];
        }
        if (dampingSmoother.isRamping())
        {
            steps |= dampingStep;
            c.damping[i] = dampingSmoother.next4();
            c.lastDamping = c.damping[i];
        }
        if (modulationRateSmoother.isRamping())
        {
            steps |= rateStep;
            c.modulationRate[i] = modulationRateSmoother.next4();
            c.lastModulationRate = c.modulationRate[i];
        }
        if (modulationDepthSmoother.isRamping())
        {
            steps |= depthStep;
            // For example, depth 0.5 at 48000 Hz gives 0.5 * 0.015 * 48000 = 360 samples.
            c.modulationDepth[i] = modulationDepthSmoother.next4() * maxModulationSeconds * sampleRate;
            c.lastModulationDepth = c.modulationDepth[i];
        }
        c.steps[i] = static_cast<std::uint8_t>(steps);
        c.anySteps |= steps;
    }
}

Float4 ReverbEngine::lfoIncrement(const Float4& hertz, const Float4& laneOffsets) const noexcept
{
    // This is the phase step in table entries per sample. With a 1024-entry table, 1 Hz plus a 0
    // offset at 48000 Hz steps 1024 / 48000, about 0.0213 entries.
    return (hertz + laneOffsets) * static_cast<float>(SineLfo::tableSize) / sampleRate4;
}

void ReverbEngine::runComb(DampedComb& comb, const Float4* input, Float4* sum, int n) noexcept
{
    const ChunkSettings& c = chunkSettings;
    // combScale divides by the comb count and combLaneSigns flips lanes 1 and 3; both fold into
    // one weight per lane.
    const Float4 weight = combScale * combLaneSigns;
    // Only decay and damping change a damped comb, so a chunk without either runs the block form.
    // Otherwise each sample first applies its own step.
    if ((c.anySteps & (decayStep | dampingStep)) == 0)
    {
        comb.processAdding(input, sum, weight, n);
        return;
    }

    for (int i = 0; i < n; ++i)
    {
        if (c.steps[i] & decayStep)
            comb.setDecay(c.decay[i]);
        if (c.steps[i] & dampingStep)
            comb.setDamping(c.damping[i]);
        sum[i] += weight * comb.process(input[i]);
    }
}

void ReverbEngine::runModulatedComb(ModulatedComb& comb, const Float4& rateOffsets,
                                    const Float4& depthOffsets, const Float4* input, Float4* sum,
                                    int n) noexcept
{
    const ChunkSettings& c = chunkSettings;
    const Float4 weight = combScale * combLaneSigns;
    // The block form fits only when nothing but spread ramps, because rate and depth also change
    // this comb.
    if (c.anySteps == 0 || c.anySteps == spreadStep)
    {
        comb.processAdding(input, sum, weight, n);
        return;
    }

    for (int i = 0; i < n; ++i)
    {
        if (c.steps[i] & decayStep)
            comb.setDecay(c.decay[i]);
        if (c.steps[i] & dampingStep)
            comb.setDamping(c.damping[i]);
        if (c.steps[i] & rateStep)
            comb.getLfo().setIncrement(lfoIncrement(c.modulationRate[i], rateOffsets));
        if (c.steps[i] & depthStep)
            comb.setDepth(c.modulationDepth[i] + depthOffsets);
        sum[i] += weight * comb.process(input[i]);
    }
}

void ReverbEngine::settleIdleComb(DampedComb& comb) noexcept
{
    // Combs that do not run still follow the decay and damping, as the algorithm may load them later.
    const ChunkSettings& c = chunkSettings;
    // Only the chunk's last value is needed, since these combs produce no samples in between.
    if (c.anySteps & decayStep)
        comb.setDecay(c.lastDecay);
    if (c.anySteps & dampingStep)
        comb.setDamping(c.lastDamping);
}

void ReverbEngine::settleIdleModulatedComb(ModulatedComb& comb, const Float4& rateOffsets,
                                           const Float4& depthOffsets) noexcept
{
    settleIdleComb(comb);
    const ChunkSettings& c = chunkSettings;
    if (c.anySteps & rateStep)
        comb.getLfo().setIncrement(lfoIncrement(c.lastModulationRate, rateOffsets));
    if (c.anySteps & depthStep)
        comb.setDepth(c.lastModulationDepth + depthOffsets);
}

void ReverbEngine::runBank(DampedComb* combs, ModulatedComb& modulatedComb, const Float4* input, Float4* sum,
                           int n) noexcept
{
    const Float4 weight = combScale * combLaneSigns;
    // The modulated comb runs one sample at a time as the bank's extra term, so its output joins
    // the sum at the sample it belongs to.
    const auto modulated = [&](int i) { return modulatedComb.process(input[i]); };
    switch (combPairs)
    {
        // processBankAdding assigns sum instead of adding to it, so only the default path clears
        // the sum first.
        case 5:
            DampedComb::processBankAdding<5>(combs, input, sum, weight, n, modulated);
            break;
        case 4:
            DampedComb::processBankAdding<4>(combs, input, sum, weight, n, modulated);
            break;
        default:
            std::fill(sum, sum + n, Float4());
            for (int k = 0; k < combPairs; ++k)
                combs[k].processAdding(input, sum, weight, n);
            modulatedComb.processAdding(input, sum, weight, n);
            break;
    }
}

void ReverbEngine::runCombBanks(bool stereo, int n) noexcept
{
    ChunkBuffers& b = chunkBuffers;

    // Without ramps every comb keeps its coefficients over the chunk and each bank runs as one.
    if ((chunkSettings.anySteps & ~unsigned(spreadStep)) == 0)
    {
        // A spread ramp alone changes only tap gains, so it keeps the bank paths.
        runBank(combsA, modCombA, b.combInLeft, b.sumLeft, n);
        if (stereo)
            runBank(combsB, modCombB, b.combInRight, b.sumRight, n);
        return;
    }

    // The per-comb paths add into the sums, so the sums start from zero.
    std::fill(b.sumLeft, b.sumLeft + n, Float4());
    if (stereo)
        std::fill(b.sumRight, b.sumRight + n, Float4());

    for (int k = 0; k < numCombs; ++k)
    {
        // Combs beyond the algorithm's pairs stay idle but follow decay and damping. In mono the
        // whole second bank stays idle the same way.
        if (k < combPairs)
        {
            runComb(combsA[k], b.combInLeft, b.sumLeft, n);
            if (stereo)
                runComb(combsB[k], b.combInRight, b.sumRight, n);
            else
                settleIdleComb(combsB[k]);
        }
        else
        {
            settleIdleComb(combsA[k]);
            settleIdleComb(combsB[k]);
        }
    }

    runModulatedComb(modCombA, modulationRateOffsetsA, modulationDepthOffsetsA, b.combInLeft, b.sumLeft, n);
    if (stereo)
        runModulatedComb(modCombB, modulationRateOffsetsB, modulationDepthOffsetsB, b.combInRight, b.sumRight,
                         n);
    else
        settleIdleModulatedComb(modCombB, modulationRateOffsetsB, modulationDepthOffsetsB);
}

void ReverbEngine::processLayout(float* const* channels, int numSamples, int numChannels) noexcept
{
    // All channels of the piece are interleaved, numChannels Float4 entries per sample, which is
    // why process limits pieces to the work buffer.
    interleaveChannelsToFloat4(channels, numChannels, numSamples, workBuffer.get());

    for (int start = 0; start < numSamples; start += chunkLength)
    {
        const int n = std::min(chunkLength, numSamples - start);
        const Float4* inputs = workBuffer.get() + start * numChannels;
        const ChunkSettings& c = chunkSettings;
        ChunkBuffers& b = chunkBuffers;
        // Stereo stepping also advances spread, which the output stage reads every sample.
        stepSettings(n, true);

        for (int i = 0; i < n; ++i)
        {
            Float4 left, right;
            // After folding to stereo, left and right travel in the low halves of one Float4, with
            // left read from lane 0 and right from lane 2. One pre-delay and one pre-equaliser
            // pass then serve both sides.
            foldLayoutToStereo(inputs + i * numChannels, numChannels, left, right);
            const Float4 delayed = preDelay.process(joinLowHalves(left, right));
            // The pre-equaliser runs in this per-sample loop because its staged values are applied
            // at a particular sample.
            applyStagedEqValues(stagedPreEq, preEq, stagedPreEqPending);
            const Float4 equalised = preEq.process(delayed);
            // Each side is broadcast to all four lanes, as the later stages work on four lanes per
            // side.
            b.equalisedLeft[i] = equalised.broadcastLane0();
            b.equalisedRight[i] = equalised.broadcastLane2();
        }

        // When spread ramps, tap gains change at their own samples, so the first tap line runs per
        // sample. The second line's gains never follow spread and it always runs as a block.
        if (c.anySteps & spreadStep)
        {
            for (int i = 0; i < n; ++i)
            {
                if (c.steps[i] & spreadStep)
                    updateTapGains(c.spread[i]);
                b.earlyLeft[i] = tapLineA.process(b.equalisedLeft[i]);
            }
        }
        else
        {
            tapLineA.processBlock(b.equalisedLeft, b.earlyLeft, n);
        }
        tapLineB.processBlock(b.equalisedRight, b.earlyRight, n);

        // Left and right are joined again so one diffuser runs both sides in parallel lanes.
        for (int i = 0; i < n; ++i)
            b.pair[i] = joinLowHalves(b.earlyLeft[i], b.earlyRight[i]);
        diffuser.processBlock(b.pair, b.pair, n);
        for (int i = 0; i < n; ++i)
        {
            // Diffusion cross-fades the equalised input with the diffused early reflections; 0.25
            // gives 0.75 of the input plus 0.25 diffused.
            const Float4 direct = 1.0f - c.diffusion[i];
            b.combInLeft[i] = direct * b.equalisedLeft[i] + c.diffusion[i] * b.pair[i].broadcastLane0();
            b.combInRight[i] = direct * b.equalisedRight[i] + c.diffusion[i] * b.pair[i].broadcastLane2();
        }

        runCombBanks(true, n);

        // Each bank's weighted four lanes are summed into one value per side before the output
        // all-pass.
        for (int i = 0; i < n; ++i)
            b.pair[i] = joinLowHalves(horizontalSum(b.sumLeft[i]), horizontalSum(b.sumRight[i]));
        outputAllpass.processBlock(b.pair, b.pair, n);

        // One Float4 per output channel, up to eight.
        Float4 outputs[8];
        for (int i = 0; i < n; ++i)
        {
            applyStagedEqValues(stagedPostEq, postEq, stagedPostEqPending);
            const Float4 late =
                postEq.process(joinLowHalves(b.pair[i].broadcastLane0(), b.pair[i].broadcastLane2()));

            const Float4& mix = c.mix[i];
            // The early reflections are weighted by float4Point707 times (1 - mix), opposite the
            // late part's mix, and wetGain scales both together.
            const Float4 earlyShare = float4Point707 * (1.0f - mix);
            const Float4 wetLeft = wetGain * (mix * late.broadcastLane0() + earlyShare * b.earlyLeft[i]);
            const Float4 wetRight = wetGain * (mix * late.broadcastLane2() + earlyShare * b.earlyRight[i]);

            const Float4& spread = c.spread[i];
            spreadStereoToLayout(wetLeft, wetRight, outputs, numChannels);
            // Spread cross-fades the two front channels from the layout spread (spread 1) to the
            // same mono sum in both (spread 0). Channels from 2 up take the layout output alone.
            const Float4 mono = float4Point707 * (wetLeft + wetRight) * (1.0f - spread);
            const int sample = start + i;
            channels[0][sample] = (spread * outputs[0] + mono).lane0();
            channels[1][sample] = (spread * outputs[1] + mono).lane0();
            for (int channel = 2; channel < numChannels; ++channel)
                channels[channel][sample] = outputs[channel].lane0();
        }
    }
}

void ReverbEngine::processMono(float* samples, int numSamples) noexcept
{
    // Mono sets the tap gains as for spread 0 once per block, so stepSettings skips spread here.
    updateTapGains(Float4::zero());

    for (int start = 0; start < numSamples; start += chunkLength)
    {
        const int n = std::min(chunkLength, numSamples - start);
        float* const chunk = samples + start;
        const ChunkSettings& c = chunkSettings;
        ChunkBuffers& b = chunkBuffers;
        stepSettings(n, false);

        for (int i = 0; i < n; ++i)
        {
            const Float4 delayed = preDelay.process(Float4(chunk[i]));
            applyStagedEqValues(stagedPreEq, preEq, stagedPreEqPending);
            b.equalisedLeft[i] = preEq.process(delayed);
        }

        // Tap gains stay fixed in mono, so the block form always fits.
        tapLineA.processBlock(b.equalisedLeft, b.earlyLeft, n);

        for (int i = 0; i < n; ++i)
        {
            // This runs per sample because the serial form feeds each lane from the last output of
            // the lane above it.
            const Float4 diffused = diffuser.processSerial(b.earlyLeft[i]);
            b.combInLeft[i] =
                (1.0f - c.diffusion[i]) * b.equalisedLeft[i] + c.diffusion[i] * diffused.broadcastLane0();
        }

        runCombBanks(false, n);

        for (int i = 0; i < n; ++i)
        {
            // Serial again: the four output all-pass lanes cascade, and lane 0 carries the result
            // into the post-equaliser.
            const Float4 diffusedLate = outputAllpass.processSerial(horizontalSum(b.sumLeft[i]));
            applyStagedEqValues(stagedPostEq, postEq, stagedPostEqPending);
            const Float4 late = postEq.process(diffusedLate.broadcastLane0());
            // Mono mixes early and late linearly, without the stereo path's wetGain or early-level
            // scaling.
            chunk[i] = (c.mix[i] * late + (1.0f - c.mix[i]) * b.earlyLeft[i]).lane0();
        }
    }
}
