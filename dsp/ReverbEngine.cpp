/*
 * Runs a multichannel reverb: each sample is folded to stereo, pre-delayed and equalised, then fed
 * to tap lines for early reflections, a diffusing all-pass, and a bank of damped combs plus one
 * modulated comb per side, whose weighted lane sums pass an output all-pass and a second equaliser
 * before early and late are mixed and spread back over the layout. Decay and spread setters set
 * smoother targets directly, and every other setter posts to a mailbox that is drained in prepare
 * and at each block start. Changes to type, bypass, algorithm and pre-delay take effect per block,
 * and ramped coefficients are recomputed per sample. prepare must succeed before process does
 * anything, and a mono buffer takes a separate path through the serial all-pass forms.
 */
#include "dsp/ReverbEngine.h"

#include "dsp/ChannelFolding.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

namespace
{
// Line lengths in seconds.
constexpr float preDelayLineSeconds = 0.31f;
// Each line gets ceil(seconds × rate) samples, so line sizes scale with the sample rate.
constexpr float tapLineSeconds = 0.08f;
constexpr float diffuserLineSeconds = 0.1f;
constexpr float combLineSeconds = 0.196f;
constexpr float modulatedCombLineSeconds = 0.5f;
constexpr float outputAllpassLineSeconds = 0.1f;

// Alternate lanes use the two times; at 48 kHz, 0.011 s is about 528 samples.
const Float4 outputAllpassDelaySeconds{0.00938f, 0.011f, 0.00938f, 0.011f};
const Float4 outputAllpassCoefficients{-0.6f, 0.6f, -0.6f, 0.6f};

// A modulation depth of 1 sweeps 0.015 s; the lanes of each side are spread a little in depth and
// rate so the four sweeps never line up.
constexpr float maxModulationSeconds = 0.015f;
// These are added after the depth is converted to samples, so they are in samples: at depth 1 and
// 48 kHz lane 0 of side A sweeps 720 − 0.05.
const Float4 modulationDepthOffsetsA{-0.05f, -0.03f, 0.0f, -0.02f};
const Float4 modulationDepthOffsetsB{-0.02f, 0.0f, -0.03f, -0.05f};
// Added in hertz to the smoothed rate, so a 1 Hz setting runs lane 0 of side A at 0.98 Hz.
const Float4 modulationRateOffsetsA{-0.02f, -0.01f, 0.0f, 0.01f};
const Float4 modulationRateOffsetsB{0.01f, 0.0f, -0.01f, -0.02f};

// Floor on the decay passed to setDecay, which needs a time above 0; zero or negative settings
// become 1 ms.
constexpr float minimumDecaySeconds = 0.001f;
// Applied to both wet sides in the multichannel path only; processMono does not use it.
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
    // Rounds up, so a fractional sample count gains a whole sample: 0.5 s at 48 kHz gives exactly
    // 24000.
    return static_cast<int>(std::ceil(seconds * rate));
}

// Whole samples a comb line needs for its longest delay of any algorithm.
int longestCombDelay(const ReverbAlgorithm (&algorithms)[numReverbAlgorithms]) noexcept
{
    // The result is the maximum over every lane of every comb delay entry in all algorithms, which
    // are in samples once the tables are built for the rate.
    float longest = 0.0f;
    for (const ReverbAlgorithm& algorithm : algorithms)
    {
        for (std::uint64_t i = 0; i < algorithm.combs.count; ++i)
        {
            const Float4& d = algorithm.combs.delays[i];
            longest = std::max({longest, d.lane0(), d.lane1(), d.lane2(), d.lane3()});
        }
    }
    return static_cast<int>(std::ceil(longest));
}

void initialiseSmoother(LinearSmoother& smoother, float value) noexcept
{
    // jumpTo sets the value without a ramp, so the first block does not glide up from zero.
    smoother.setRampLength(ReverbEngine::settingRampLength);
    smoother.jumpTo(value);
}

// Used to decide whether a staged EQ value must be passed on; a NaN on either side always counts
// as a change.
bool differs(float staged, float applied) noexcept
{
    // A NaN differs from everything.
    return !(staged == applied);
}
} // namespace

// The work buffer may come back null; prepare checks it and then leaves the engine unprepared.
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
        // Bypass has no applied copy: beginBlock compares it with the equaliser's own bypass
        // state.
        staged->bypass = false;
    }
}

ReverbEngine::~ReverbEngine() = default;

//==============================================================================
// Setters

void ReverbEngine::setDecayTime(float seconds) noexcept
{
    // Goes straight to the smoother, bypassing the mailbox; stepRampedCoefficients then glides the
    // comb gains one step per sample.
    decaySmoother.setTarget(seconds);
}

void ReverbEngine::setSpread(float spread) noexcept
{
    spreadSmoother.setTarget(spread);
    // The flag makes the next mailbox collection ignore a spread posted through setToneSpread, so
    // a direct setting wins over a tone's until the flag is cleared after that collection.
    spreadSetForNextBlock = true;
}

void ReverbEngine::setPreDelay(float milliseconds) noexcept
{
    // Takes effect when the mailbox is next collected, at the next block start or prepare.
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
    // Carried as a float and truncated back to int when applied.
    mailbox.post(ReverbSettingsMailbox::preEqType, static_cast<float>(type));
}

void ReverbEngine::setPostEqType(int type) noexcept
{
    mailbox.post(ReverbSettingsMailbox::postEqType, static_cast<float>(type));
}

void ReverbEngine::setPreEqBypass(bool bypass) noexcept
{
    // Read back as true for any value other than 0.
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
    // For example, -1 becomes 0 and any index past the last becomes the last algorithm.
    mailbox.post(ReverbSettingsMailbox::algorithm, static_cast<float>(clamped));
}

void ReverbEngine::collectMailbox() noexcept
{
    // The lambda runs once for each setting the mailbox hands over, in the order collect delivers
    // them.
    mailbox.collect([this](ReverbSettingsMailbox::Setting setting, float value)
                    { applyMailboxSetting(setting, value); });
    // Cleared only after collection, so a direct setSpread shadows tone spreads for exactly one
    // collection.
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
            // Skipped while a direct setSpread is waiting for the next block.
            if (!spreadSetForNextBlock)
                spreadSmoother.setTarget(value);
            break;
        case Mailbox::preEqFrequency:
            stagedPreEq.frequency = value;
            // Marks the EQ values for checking in the per-sample step; type and bypass changes are
            // picked up at block start instead and set no flag.
            stagedEqValuesPending = true;
            break;
        case Mailbox::preEqQ:
            stagedPreEq.q = value;
            stagedEqValuesPending = true;
            break;
        case Mailbox::preEqGain:
            stagedPreEq.gain = value;
            stagedEqValuesPending = true;
            break;
        case Mailbox::postEqFrequency:
            stagedPostEq.frequency = value;
            stagedEqValuesPending = true;
            break;
        case Mailbox::postEqQ:
            stagedPostEq.q = value;
            stagedEqValuesPending = true;
            break;
        case Mailbox::postEqGain:
            stagedPostEq.gain = value;
            stagedEqValuesPending = true;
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
            // Only staged here; beginBlock or prepare selects the algorithm.
            stagedAlgorithm = static_cast<int>(value);
            break;
        case Mailbox::numSettings:
            break;
    }
}

//==============================================================================
// Coefficient updates

void ReverbEngine::updateTapGains(const Float4& spread) noexcept
{
    const ReverbTable& taps = algorithms[appliedAlgorithm].taps;
    // The table holds two halves of n entries each.
    const int n = static_cast<int>(taps.count / 2);
    // The tap level in dB is scaled by spread and 1 − spread is added before conversion: at spread
    // 1 the table level is used as is, and at spread 0 every tap gets 1 dB whatever its level.
    const Float4 flatShare = 1.0f - spread;
    for (int k = 0; k < n; ++k)
        tapLineA.setTapGain(k, taps.gains[n + k] * decibelsToGain4(taps.levels[n + k] * spread + flatShare));
}

void ReverbEngine::updateCombGains(const Float4& seconds) noexcept
{
    // Negative or zero decay times are raised to 1 ms before reaching setDecay.
    const Float4 decay = max4(seconds, Float4(minimumDecaySeconds));
    for (int k = 0; k < numCombs; ++k)
    {
        // setDecay derives the gain from each comb's current delay and rate, so both must already
        // be set: prepare sets the rate and selectAlgorithm the delays before calling this.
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
    // The increment is in table entries per sample: a 1 Hz lane at 48 kHz with a table of N
    // entries advances N/48000 entries and goes round once a second.
    const float entries = static_cast<float>(SineLfo::tableSize);
    modCombA.getLfo().setIncrement((hertz + modulationRateOffsetsA) * entries / sampleRate4);
    modCombB.getLfo().setIncrement((hertz + modulationRateOffsetsB) * entries / sampleRate4);
}

void ReverbEngine::updateModulationDepth(const Float4& samples) noexcept
{
    // setDepth clamps each lane so the swept read stays within the modulated comb's line.
    modCombA.setDepth(samples + modulationDepthOffsetsA);
    modCombB.setDepth(samples + modulationDepthOffsetsB);
}

//==============================================================================
// Preparation

void ReverbEngine::prepare(float newSampleRate) noexcept
{
    // Rejects zero, negative, NaN (every comparison with it is false) and infinite rates; the
    // engine keeps its previous state.
    if (!(newSampleRate > 0.0f) || !std::isfinite(newSampleRate))
    {
        jassertfalse;
        return;
    }
    // Same rate keeps all buffers and state. After a failed prepare sampleRate is 0, so any valid
    // rate gets past here and retries.
    if (newSampleRate == sampleRate)
        return;

    // Drained first, so the staged algorithm and smoother targets are current before anything is
    // built from them.
    collectMailbox();

    // Cleared before any work, so process does nothing if a step below fails and returns early.
    prepared = false;
    sampleRate = newSampleRate;
    sampleRate4 = Float4(newSampleRate);

    for (ReverbAlgorithm& algorithm : algorithms)
        releaseAlgorithmTables(algorithm);
    // The && chain stops at the first table that fails to build, and tablesBuilt is then false.
    tablesBuilt = buildAlgorithmTables(algorithms[2], 2, sampleRate4) &&
                  buildAlgorithmTables(algorithms[1], 1, sampleRate4) &&
                  buildAlgorithmTables(algorithms[0], 0, sampleRate4);

    // Each resize below is attempted only while everything before it has succeeded.
    bool sized = tablesBuilt && workBuffer != nullptr && modCombA.hasLfoTable() && modCombB.hasLfoTable();

    // For example, 20 ms at 48 kHz becomes 960 samples.
    const float preDelaySamples = preDelaySmoother.getTargetValue() / 1000.0f * sampleRate;
    sized = sized && preDelay.resize(lineLength(preDelayLineSeconds, sampleRate));
    preDelay.jumpToDelay(Float4(preDelaySamples));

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
        // Rates are set whether or not sizing succeeds, so setDamping and setDecay see the new
        // rate later.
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

    // Sets full depth, 0.015 s in samples; applyPendingChanges below replaces it with the smoothed
    // depth.
    updateModulationDepth(Float4(maxModulationSeconds * sampleRate));
    updateModulationRate(modulationRateSmoother.next4());

    // Delay in samples per lane: rate × seconds.
    outputAllpass.setDelay(sampleRate4 * outputAllpassDelaySeconds);
    outputAllpass.setCoefficient(outputAllpassCoefficients);

    preEq.setSampleRate(sampleRate4);
    postEq.setSampleRate(sampleRate4);

    // Needs the combs sized and their rates set, since it sets delays and then decay gains, and
    // clears every line.
    selectAlgorithm(stagedAlgorithm);

    // The equalisers would otherwise keep the previous rate's coefficients until their next glide or
    // type change; a recomputation with every ramp settled changes nothing else.
    preEq.setType(preEq.getType());
    postEq.setType(postEq.getType());

    // Runs after the algorithm is selected so comb gains are computed for its delays.
    applyPendingChanges();
    prepared = true;
}

void ReverbEngine::selectAlgorithm(int index) noexcept
{
    // The assert flags a bad index in debug builds; the clamp keeps release builds reading within
    // the tables.
    jassert(index >= 0 && index < numReverbAlgorithms);
    appliedAlgorithm = juce::jlimit(0, numReverbAlgorithms - 1, index);
    const ReverbAlgorithm& algorithm = algorithms[appliedAlgorithm];

    const int n = static_cast<int>(algorithm.taps.count / 2);
    for (int k = 0; k < n; ++k)
    {
        // Both sides share the delays; line A takes gains from the first half and line B from the
        // second.
        tapLineA.setTap(k, algorithm.taps.delays[k], algorithm.taps.gains[k]);
        tapLineB.setTap(k, algorithm.taps.delays[k], algorithm.taps.gains[n + k]);
    }
    tapLineA.setTapCount(n);
    tapLineB.setTapCount(n);
    // Spread is taken at its current smoothed value, without advancing the ramp.
    updateTapGains(Float4(spreadSmoother.getCurrentValue()));

    // Only the first entry is used; it holds one value per lane.
    diffuser.setDelay(algorithm.diffuser.delays[0]);
    diffuser.setCoefficient(algorithm.diffuser.coefficients[0]);

    // The first half of the comb entries goes to the left bank and the second half to the right;
    // combs past combPairs are left unused by the processing loops.
    combPairs = static_cast<int>(algorithm.combs.count / 2);
    for (int k = 0; k < combPairs; ++k)
    {
        combsA[k].setDelay(algorithm.combs.delays[k]);
        combsB[k].setDelay(algorithm.combs.delays[combPairs + k]);
    }
    combScale = algorithm.combs.scale;

    // Both modulated combs take the same delay entry.
    modCombA.setDelay(algorithm.modulatedCombs.delays[0]);
    modCombB.setDelay(algorithm.modulatedCombs.delays[0]);

    // Gains are set after the new delays because setDecay depends on the delay.
    updateCombGains(Float4(decaySmoother.getCurrentValue()));
    // Clears every line so the previous algorithm's signal is not read through the new delays.
    reset();
}

void ReverbEngine::applyPendingChanges() noexcept
{
    // Pre-delay moves by cross-fade, and the other calls take one step of each ramp.
    startPreDelayCrossFadeTo(preDelaySmoother.getTargetValue());
    updateCombGains(decaySmoother.next4());
    updateDamping(dampingSmoother.next4());
    updateModulationRate(modulationRateSmoother.next4());
    updateModulationDepth(modulationDepthSmoother.next4() * maxModulationSeconds * sampleRate);
}

void ReverbEngine::startPreDelayCrossFadeTo(float milliseconds) noexcept
{
    // Milliseconds to samples at the current rate.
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
    // Settles any ramp in progress on each equaliser.
    preEq.snapToTargets();
    postEq.snapToTargets();
}

//==============================================================================
// Processing

void ReverbEngine::beginBlock() noexcept
{
    collectMailbox();

    // Reselects only when the staged index changed since the last block.
    if (stagedAlgorithm != stagedAlgorithmApplied)
    {
        stagedAlgorithmApplied = stagedAlgorithm;
        selectAlgorithm(stagedAlgorithm);
    }

    // A pre-delay change waits for a running cross-fade to end, then jumps to its target as one fade.
    if (preDelaySmoother.isRamping() && !preDelay.isCrossFading())
    {
        const float target = preDelaySmoother.getTargetValue();
        // Ending the ramp keeps the next block from starting the same fade again.
        preDelaySmoother.jumpTo(target);
        startPreDelayCrossFadeTo(target);
    }

    // Type and bypass changes apply only at block starts.
    applyStagedEqType(stagedPreEq, preEq);
    applyStagedEqType(stagedPostEq, postEq);
    // Compared with the equaliser's own state, so a repeat of the current bypass setting does
    // nothing.
    if (stagedPreEq.bypass != preEq.isBypassed())
        preEq.setBypass(stagedPreEq.bypass);
    if (stagedPostEq.bypass != postEq.isBypassed())
        postEq.setBypass(stagedPostEq.bypass);
}

void ReverbEngine::applyStagedEqType(StagedEq& staged, SmoothedBiquad& eq) noexcept
{
    // The applied copy is updated first, so a type is passed on once per change.
    if (staged.type != staged.appliedType)
    {
        staged.appliedType = staged.type;
        eq.setType(staged.type);
    }
}

void ReverbEngine::applyStagedEqValues(StagedEq& staged, SmoothedBiquad& eq) noexcept
{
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
        // The staged gain is in decibels and the equaliser takes a linear gain.
        eq.setGain(decibelsToGain4(Float4(staged.gain)));
    }
}

void ReverbEngine::applyStagedEqValues() noexcept
{
    // Returns early when no EQ value has arrived, so most samples skip all six comparisons.
    if (!stagedEqValuesPending)
        return;

    applyStagedEqValues(stagedPreEq, preEq);
    applyStagedEqValues(stagedPostEq, postEq);

    // Staged values only change at block starts; a NaN never equals its copy and is passed on again
    // every sample, so the check stays on while one is staged.
    stagedEqValuesPending = false;
    // A staged NaN keeps the flag set and is passed on again each sample.
    for (const StagedEq* staged : {&stagedPreEq, &stagedPostEq})
        for (float value : {staged->frequency, staged->q, staged->gain})
            stagedEqValuesPending = stagedEqValuesPending || std::isnan(value);
}

void ReverbEngine::stepRampedCoefficients() noexcept
{
    // Only ramping parameters are recomputed; a glide on decay or damping touches every comb each
    // sample.
    if (decaySmoother.isRamping())
        updateCombGains(decaySmoother.next4());
    if (dampingSmoother.isRamping())
        updateDamping(dampingSmoother.next4());
    if (modulationRateSmoother.isRamping())
        updateModulationRate(modulationRateSmoother.next4());
    if (modulationDepthSmoother.isRamping())
        updateModulationDepth(modulationDepthSmoother.next4() * maxModulationSeconds * sampleRate);
    applyStagedEqValues();
}

void ReverbEngine::process(float* const* channels, int numSamples, int numChannels) noexcept
{
    // Unprepared engines, negative lengths and unsupported layouts leave the buffer untouched; the
    // assert reports them in debug builds.
    if (!prepared || numSamples < 0 || !isFoldableChannelCount(numChannels))
    {
        jassert(prepared && numSamples >= 0 && isFoldableChannelCount(numChannels));
        return;
    }

    // Keeps the feedback loops from slowing down on denormal values while their tails decay.
    const juce::ScopedNoDenormals noDenormals;
    // Runs once per call, so mailbox settings and algorithm switches apply at call boundaries, not
    // per piece.
    beginBlock();

    if (numChannels == 1)
    {
        processMono(channels[0], numSamples);
        return;
    }

    // Blocks longer than the work buffer holds are taken in pieces.
    const int piece = workBufferEntries / numChannels;
    float* pieceChannels[8];
    for (int start = 0; start < numSamples; start += piece)
    {
        for (int c = 0; c < numChannels; ++c)
            pieceChannels[c] = channels[c] + start;
        processLayout(pieceChannels, std::min(piece, numSamples - start), numChannels);
    }
}

void ReverbEngine::processLayout(float* const* channels, int numSamples, int numChannels) noexcept
{
    // One Float4 per channel per sample, so sample i of channel c sits at i × numChannels + c.
    interleaveChannelsToFloat4(channels, numChannels, numSamples, workBuffer.get());

    // The sign pattern inverts alternate lanes and combScale sets the overall comb level.
    const Float4 combWeights = combScale * combLaneSigns;
    Float4 outputs[8];

    for (int i = 0; i < numSamples; ++i)
    {
        // Read before next4 so the step that ends the ramp still updates the tap gains.
        const bool spreadRamping = spreadSmoother.isRamping();
        const Float4 spread = spreadSmoother.next4();
        if (spreadRamping)
            updateTapGains(spread);
        const Float4 mix = earlyLateMixSmoother.next4();
        const Float4 diffusion = diffusionSmoother.next4();
        stepRampedCoefficients();

        Float4 left, right;
        foldLayoutToStereo(workBuffer.get() + i * numChannels, numChannels, left, right);
        // Left goes in the low lanes and right in the high lanes, which is why lanes 0 and 2 are
        // broadcast below.
        const Float4 delayed = preDelay.process(joinLowHalves(left, right));
        const Float4 equalised = preEq.process(delayed);
        const Float4 equalisedLeft = equalised.broadcastLane0();
        const Float4 equalisedRight = equalised.broadcastLane2();

        const Float4 earlyLeft = tapLineA.process(equalisedLeft);
        const Float4 earlyRight = tapLineB.process(equalisedRight);
        const Float4 diffused = diffuser.process(joinLowHalves(earlyLeft, earlyRight));

        // Diffusion 1 feeds the combs only diffused signal; 0 feeds them only the equalised input.
        const Float4 direct = 1.0f - diffusion;
        const Float4 combInLeft = direct * equalisedLeft + diffusion * diffused.broadcastLane0();
        const Float4 combInRight = direct * equalisedRight + diffusion * diffused.broadcastLane2();

        Float4 sumLeft, sumRight;
        for (int k = 0; k < combPairs; ++k)
        {
            // The left bank processes left input and the right bank right, each comb output
            // weighted per lane before summing.
            sumLeft += combWeights * combsA[k].process(combInLeft);
            sumRight += combWeights * combsB[k].process(combInRight);
        }
        sumLeft += combWeights * modCombA.process(combInLeft);
        sumRight += combWeights * modCombB.process(combInRight);

        const Float4 diffusedLate =
            outputAllpass.process(joinLowHalves(horizontalSum(sumLeft), horizontalSum(sumRight)));
        const Float4 late =
            postEq.process(joinLowHalves(diffusedLate.broadcastLane0(), diffusedLate.broadcastLane2()));

        // At mix 0.5, late gets 0.5 and early about 0.354, both then multiplied by 1.1.
        const Float4 earlyShare = float4Point707 * (1.0f - mix);
        const Float4 wetLeft = wetGain * (mix * late.broadcastLane0() + earlyShare * earlyLeft);
        const Float4 wetRight = wetGain * (mix * late.broadcastLane2() + earlyShare * earlyRight);

        spreadStereoToLayout(wetLeft, wetRight, outputs, numChannels);
        // Spread 0 sends the same 0.707 × (L + R) to both front channels; spread 1 uses only the
        // layout outputs. Channels from 2 up ignore spread.
        const Float4 mono = float4Point707 * (wetLeft + wetRight) * (1.0f - spread);
        channels[0][i] = (spread * outputs[0] + mono).lane0();
        channels[1][i] = (spread * outputs[1] + mono).lane0();
        for (int c = 2; c < numChannels; ++c)
            channels[c][i] = outputs[c].lane0();
    }
}

void ReverbEngine::processMono(float* samples, int numSamples) noexcept
{
    // Spread 0 makes the tap gains the flat-share value for the whole block.
    updateTapGains(Float4::zero());
    const Float4 combWeights = combScale * combLaneSigns;

    for (int i = 0; i < numSamples; ++i)
    {
        const Float4 mix = earlyLateMixSmoother.next4();
        const Float4 diffusion = diffusionSmoother.next4();
        stepRampedCoefficients();

        const Float4 delayed = preDelay.process(Float4(samples[i]));
        const Float4 equalised = preEq.process(delayed);
        const Float4 early = tapLineA.process(equalised);
        // The serial form chains the four lanes into one cascade, so its result is read from lane
        // 0.
        const Float4 diffused = diffuser.processSerial(early);
        const Float4 combIn = (1.0f - diffusion) * equalised + diffusion * diffused.broadcastLane0();

        Float4 sum;
        for (int k = 0; k < combPairs; ++k)
            sum += combWeights * combsA[k].process(combIn);
        sum += combWeights * modCombA.process(combIn);

        // The serial output all-pass cascades its lanes; lane 0 is taken below.
        const Float4 diffusedLate = outputAllpass.processSerial(horizontalSum(sum));
        const Float4 late = postEq.process(diffusedLate.broadcastLane0());
        // The mono mix applies neither wetGain nor the 0.707 early scaling used in the
        // multichannel path.
        samples[i] = (mix * late + (1.0f - mix) * early).lane0();
    }
}
