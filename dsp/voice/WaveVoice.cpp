/*
 * Renders one note as a set of unison layers. Each layer blends four wavelet players, chosen by a
 * pitch step (looked up in a frequency-to-step map) and a dynamics layer, and the records they
 * read are chosen by a vowel position. setWaveletData binds the player grid and
 * setCurrentPlaybackSampleRate prepares it. startNote draws each layer's randomness, envelope
 * times, glide and pan. Rendering has two stages that share a per-sample scratch buffer:
 * renderSignal writes the control values, runs the layers and leaves stereo sums and a frequency
 * in scratch. finishBlock then adds a frequency-tracking body peak and breath noise into the
 * output, and designBodies may run between the stages for one-sample blocks.
 */
#include "dsp/voice/WaveVoice.h"

#include "dsp/voice/LfoShapeSet.h"
#include "dsp/core/RandomSource.h"
#include "dsp/voice/VoiceParameters.h"
#include "dsp/voice/WaveSound.h"
#include "dsp/voice/WaveSynth.h"
#include "dsp/voice/WaveletStepMap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace P = VoiceParameters;

namespace
{
// Used in place of any host rate that is not finite and positive.
constexpr double fallbackSampleRate = 44100.0;
// Length in samples of the smoother ramps set at a note start, right after each smoother snaps to
// its first value; at 48000 Hz this is about 5.3 ms.
constexpr int noteStartRampLength = 256;
// The wheel value minus the centre, divided by the scale, gives a bend in [-1, 1): 0 gives -1,
// 8192 gives 0 and 16383 gives about 0.99988.
constexpr int pitchWheelCentre = 8192;
constexpr float pitchWheelScale = 8192.0f;
// With 440 at note 69 and twelve notes to the octave, noteFrequencyOf gives 880 for note 81 and
// about 261.63 for note 60.
constexpr int referenceNote = 69;
constexpr float referenceFrequency = 440.0f;
constexpr float semitonesPerOctave = 12.0f;

// A layer's velocity is scaled by 1 - |draw| x randomness x 0.4; at randomness 1 a draw of
// magnitude 0.5 turns velocity 0.8 into 0.64.
constexpr double velocityRandomDepth = 0.4;
// Keeps velocity modulation from scaling an envelope time to zero: amount 1 at velocity 1 still
// leaves a factor of 0.001.
constexpr float velocityModScale = 0.999f;
constexpr double envelopeRandomDepth = 0.35;
// Envelope times are the parameter squared times this scale: an attack of 0.5 gives 1.25 before
// the random and velocity factors.
constexpr float envelopeTimeScale = 5.0f;
// Decay time of the pitch, vowel and dynamics lanes, whose sustain level is fixed at 1.
constexpr float fixedDecayTime = 0.1f;
// LFO start phases are randomness squared x |draw| x 0.5, so at randomness 0 every layer starts
// its LFOs at phase 0.
constexpr float lfoPhaseRandomDepth = 0.5f;
// Detune of a layer in a multi-layer note: frequency x (1 + draw x randomness x 0.01).
constexpr float detuneDepth = 0.01f;
// The start-glide length is |draw| x rate x randomness x 0.5 + 0.1 samples, truncated. At 48000 Hz
// with a draw of 0.5 and randomness 1 that is 12000 samples; at randomness 0 the 0.1 truncates to
// 0.
constexpr float startGlideDepth = 0.025f;
constexpr double startGlideSeconds = 0.5;
constexpr double startGlideOffset = 0.1;
// Corner of the breath-noise high-pass. startNote lowers it to maxCornerFraction x rate when that
// is smaller.
constexpr float breathHighPassFrequency = 7000.0f;

// Panorama mode uses p = (frequency - 20) / 400 clamped to [0, 1]. At 20 Hz or below the left
// stays full and the right loses width; at 420 Hz or above it is the other way round.
constexpr float panoramaLowFrequency = 20.0f;
constexpr float panoramaSpan = 400.0f;

// How the layers of a note spread across the stereo field, numbered as the spatial type stores them; any
// other stored number leaves every layer in the centre.
enum class PanMode : int
{
    random = 0,
    panorama = 1,
    dubbing = 2
};

// Spread of unison layer j when unisonCount layers sound (row unisonCount - 1).
constexpr float unisonSpreadTable[4][4] = {{0.0f, 0.0f, 0.0f, 0.0f},
                                           {-1.0f, 1.0f, 0.0f, 0.0f},
                                           {-1.0f, 0.0f, 1.0f, 0.0f},
                                           {-1.0f, -0.5f, 0.5f, 1.0f}};

// The fluctuation parameter sets speed = 0.1 x fluctuation + 0.005 and keep = (1 - 0.5 x
// fluctuation)^0.3, both passed to WaveletPlayer::step: fluctuation 0 gives 0.005 and 1,
// fluctuation 1 gives 0.105 and about 0.812.
constexpr double fluctuationSpeedScale = 0.1;
constexpr double fluctuationSpeedOffset = 0.005;
constexpr float fluctuationKeepScale = 0.5f;
constexpr float fluctuationKeepExponent = 0.3f;

// Upper bound of the dynamics position, so (layerCount - 1) x position stays below the top layer
// index. With 4 layers the most is 2.997: low layer 2, fraction 0.997 towards layer 3.
constexpr float highestDynamicsPosition = 0.999f;
// The body peak never goes above this frequency, nor above maxCornerFraction x rate.
constexpr float highestBodyFrequency = 10000.0f;
constexpr float bodyQ = 0.5f;
// Body gain in decibels is 24 x body - 12, so body 0, 0.5 and 1 give -12, 0 and +12 dB.
// decibelsToNepers (ln 10 / 20) turns decibels into the natural exponent, giving gains of about
// 0.251, 1 and 3.98.
constexpr float bodyRangeDecibels = 24.0f;
constexpr float bodyOffsetDecibels = 12.0f;
constexpr float decibelsToNepers = 0.115129255f;
// Breath noise enters as |x| x 0.01 x noise, so it scales with the layers' signal and vanishes
// when they are silent.
constexpr float breathNoiseDepth = 0.01f;

// Whole number nearest to x, halves away from zero, limited to [low, high];
// NaN gives nanValue.
int roundedParameter(float x, int low, int high, int nanValue) noexcept
{
    // NaN must be caught before clamping: std::max and std::min return a NaN first argument
    // unchanged, and converting NaN to int is undefined. Examples: 2.5 gives 3, -0.5 gives -1
    // (halves round away from zero), and 7.2 with high 4 gives 4.
    if (std::isnan(x))
        return nanValue;
    const float rounded =
        std::round(std::min(std::max(x, static_cast<float>(low)), static_cast<float>(high)));
    return static_cast<int>(rounded);
}

// A sample count from seconds x rate, truncated; NaN and negative give 0.
int sampleCount(double samples) noexcept
{
    constexpr double longest = 1.0e9;
    // The negated comparison sends NaN, zero and negatives alike to 0. The cap at 1e9 keeps the
    // truncating cast within int.
    if (!(samples > 0.0))
        return 0;
    return static_cast<int>(std::min(samples, longest));
}

// max(0, min(limit, x)) in every lane with a positive limit: a NaN x gives the limit, a zero x keeps
// its sign (max4 with the zero first returns x unless 0 > x).
Float4 clampToLimits(const Float4& x, const Float4& limits) noexcept
{
    return max4(Float4::zero(), min4(x, limits));
}

// Gain of a modulation amount m for a source value w.
float modulationGain(float m, float w) noexcept
{
    // A positive m lowers the gain as w falls: m 0.5 with w 0.2 gives 0.6, and w 1 gives 1. A
    // negative m lowers it as w rises: m -0.5 with w 0.2 gives 0.9, and w 1 gives 0.5.
    return m > 0.0f ? 1.0f - m * (1.0f - w) : 1.0f + m * w;
}

float noteFrequencyOf(int midiNoteNumber) noexcept
{
    return std::pow(2.0f, static_cast<float>(midiNoteNumber - referenceNote) / semitonesPerOctave) *
           referenceFrequency;
}

AlignedArray<float> allocateZeroedFloats(int count) noexcept
{
    // The byte count is count x sizeof(float), taken in size_t so a large count does not overflow
    // int first.
    return AlignedArray<float>(
        static_cast<float*>(allocateAligned(static_cast<std::size_t>(count) * sizeof(float))));
}
} // namespace

// Every sample of a block reads these. renderSignal sets lfoTable, stepMapEntries and
// controlsSteady at each block; everything else is made from the parameters and rate by
// makeParameterConstants.
struct WaveVoice::BlockConstants
{
    // Per-lane LFO depth in the order pitch, vowel, dynamics, gain. A sample's depth is ctrl1 x
    // lfoDepthPerCtrl1 + lfoDepthBase.
    Float4 lfoDepthPerCtrl1;
    Float4 lfoDepthBase;
    // Phase step per sample: the LFO rate parameter divided by the sample rate. A rate of 5 at
    // 50000 Hz steps 0.0001.
    Float4 lfoIncrement;
    // speed and keep are the fluctuation values handed to every master's step; a paired period is
    // entered only when a master was derived for the same keep.
    float speed;
    float keep;
    // These two pointers are refreshed at every block, since the shape set's table and the step
    // map may change between blocks.
    const Float4* lfoTable;
    const float* stepMapEntries;

    // ctrl1, ctrl2 and the bend ratio hold one value through the block.
    bool controlsSteady;

    // Scales how far the pitch envelope's lane pulls the pitch, through 1 + (1 - envelope) x
    // weight.
    float pitchAdsrWeight;
    // Vowel and dynamics positions side by side, in the envelope's vowel and dynamics lanes (the
    // other two lanes are unused).
    Float4 positionAdsrWeight;
    // Like the weight above, lanes 0 and 1 are zero here and in the three modulation vectors, so
    // those lanes of a position sum stay zero.
    Float4 positionOffset;
    Float4 velocityPositionMod;
    Float4 ctrl1PositionMod;
    Float4 ctrl2PositionMod;
    // Per-lane upper bounds for the last clamp: 1 for vowel and 0.999 for dynamics.
    Float4 positionLimit;
    // The three gain modulation amounts passed to modulationGain with velocity, ctrl1 and ctrl2.
    float velocityGainMod;
    float ctrl1GainMod;
    float ctrl2GainMod;
};

// The block constants that follow from the parameters and the rate alone, with the parameter values
// and rate they were made from.
struct WaveVoice::ParameterConstants
{
    // Copy of the parameter block these constants came from. When the synthesiser's serial is 0,
    // renderSignal compares it bitwise with the live values.
    std::array<float, P::numParameters> values{};
    std::uint32_t serial = 0; // the synthesiser's parameter serial, when it counts
    double rate = 0.0;        // 0 until made: no voice runs at that rate
    BlockConstants block{};
    // Controller smoother ramp lengths in samples: the attack parameter x rate, truncated.
    int ctrl1Ramp = 0;
    int ctrl2Ramp = 0;
    // Pitch-bend range in whole semitones, within [-128, 128]; NaN gives 0.
    int bendRange = 0;
    // The unison layer count applied at each block, within [1, maxUnisonLayers]; NaN gives 1.
    int voiceCount = 1;
    // Linear gain of the body peak filter.
    float bodyGain = 1.0f;
    float bodyFrequencyLimit = highestBodyFrequency;
};

// What one unison layer carries through a block.
struct WaveVoice::LayerState
{
    // The layer's slot in the voice's arrays, used to write its LFO phases back after the block.
    int index;
    VoiceEnvelope* envelope;
    LinearSmoother* velocity;
    LinearSmoother* glide;
    WaveletPlayer* master;
    // Working copy of the layer's four LFO phases, advanced once per sample.
    Float4 phase;
    // left and right are the layer's pan gains from startNote.
    float left;
    float right;
    // The layer's cached player records; chooseRecords is called only when its key or fade weights
    // change.
    ReadChoice* choice;
    // Steady: the envelope holds and every smoother the layer reads has settled, so each sample's
    // inputs are these, worked out once at the block start.
    bool steady;
    // Points at inputs computed once at the block start when the layer is steady; otherwise null
    // and unused.
    const SampleInputs* held;
};

// Scratch holds scratchStride floats per sample for up to maxBlockSamples samples. The first two
// layers' masters are players 0 and 1, which in the step-major grid are step 0's first two layers.
WaveVoice::WaveVoice(WaveSynth& owner)
    : synth(owner), sampleScratch(allocateZeroedFloats(scratchStride * maxBlockSamples)),
      parameterConstants(std::make_unique<ParameterConstants>())
{
    jassert(sampleScratch != nullptr);
    masterPlayers[0] = &players[0];
    masterPlayers[1] = &players[1];
}

WaveVoice::~WaveVoice() = default;

bool WaveVoice::setWaveletData(const WaveletStepMap* const* stepMapRef,
                               const WaveletRecord* const* recordTables, const int* recordCounts,
                               const float* stepFrequencies, const float* parameterValues, int numSteps,
                               int numLayers, LfoShapeSet& shapes) noexcept
{
    // All checks come before anything is stored, so a rejected call leaves the previous binding in
    // place. It needs 1 to maxSteps steps and 2 to maxLayers layers, each step frequency finite
    // and positive, and each table non-null with at least two records.
    const bool countsFit = numSteps >= 1 && numSteps <= maxSteps && numLayers >= 2 && numLayers <= maxLayers;
    if (!countsFit || stepMapRef == nullptr || recordTables == nullptr || recordCounts == nullptr ||
        stepFrequencies == nullptr || parameterValues == nullptr)
        return false;

    for (int s = 0; s < numSteps; ++s)
    {
        if (!std::isfinite(stepFrequencies[s]) || stepFrequencies[s] <= 0.0f)
            return false;
        for (int l = 0; l < numLayers; ++l)
            if (recordTables[s + slotStride * l] == nullptr || recordCounts[s + slotStride * l] < 2)
                return false;
    }

    stepMap = stepMapRef;
    parameters = parameterValues;
    // A constants rate of 0 forces renderSignal to rebuild the constants at the next block, since
    // no prepared rate is 0.
    parameterConstants->rate = 0.0;
    stepCount = numSteps;
    layerCount = numLayers;
    lfoShapes = &shapes;
    legatoNote = -1;
    released = false;
    pitchBend = 0.0f;

    for (int s = 0; s < numSteps; ++s)
        for (int l = 0; l < numLayers; ++l)
            players[static_cast<size_t>(playerStride * s + l)].bind(
                recordTables[s + slotStride * l], recordCounts[s + slotStride * l], stepFrequencies[s]);

    masterPlayers[0] = &players[0];
    masterPlayers[1] = &players[1];
    // Cached record choices, the unison count and the pan alternation start afresh with the new
    // data.
    readChoices = {};
    unisonCount = 1;
    panToggle = false;
    return true;
}

bool WaveVoice::canPlaySound(juce::SynthesiserSound* sound)
{
    // Only a sound that is a WaveSound is accepted.
    return dynamic_cast<WaveSound*>(sound) != nullptr;
}

void WaveVoice::setCurrentPlaybackSampleRate(double newRate) noexcept
{
    juce::SynthesiserVoice::setCurrentPlaybackSampleRate(newRate);
    rate = (std::isfinite(newRate) && newRate > 0.0) ? newRate : fallbackSampleRate;

    for (auto& envelope : envelopes)
        envelope.setSampleRate(static_cast<float>(rate));

    // Prepares only players within the current step and layer counts, so players bound later by
    // setWaveletData are not prepared by this call.
    for (int s = 0; s < stepCount; ++s)
        for (int l = 0; l < layerCount; ++l)
            players[static_cast<size_t>(playerStride * s + l)].prepare(static_cast<float>(rate));
}

void WaveVoice::applyVoiceCount() noexcept
{
    applyVoiceCount(roundedParameter(parameter(P::numVoices), 1, maxUnisonLayers, 1));
}

void WaveVoice::applyVoiceCount(int n) noexcept
{
    // Shrinking switches off the dropped layers' envelopes. Growing starts no envelope, so a layer
    // added mid-note stays silent until a note start, which starts every layer within the count.
    for (int j = n; j < unisonCount; ++j)
        envelopes[static_cast<size_t>(j)].switchOff();
    unisonCount = n;
}

bool WaveVoice::anyEnvelopeActive() const noexcept
{
    // Layers beyond unisonCount are ignored, since applyVoiceCount has switched them off.
    for (int j = 0; j < unisonCount; ++j)
        if (envelopes[static_cast<size_t>(j)].isActive())
            return true;
    return false;
}

void WaveVoice::startNote(int midiNoteNumber, float velocity, juce::SynthesiserSound*,
                          int currentPitchWheelPosition) noexcept
{
    // Without wavelet data the voice frees itself at once rather than hold a note it cannot
    // render.
    if (!isBound())
    {
        clearCurrentNote();
        return;
    }

    legatoNote = midiNoteNumber;
    released = false;
    applyVoiceCount();

    pitchBend = static_cast<float>(currentPitchWheelPosition - pitchWheelCentre) / pitchWheelScale;
    // Rounded into [-1, 3], with NaN giving -1. Any value outside the three modes (-1, 3 or an
    // unused number) leaves every layer's gains at 1.
    const auto panMode = static_cast<PanMode>(roundedParameter(parameter(P::spatialType), -1, 3, -1));

    // The bend and controller smoothers start settled at the current values, so a note does not
    // ramp in from another note's leftovers.
    bendSmoother.snapTo(pitchBend);
    bendSmoother.setRampLength(noteStartRampLength);
    ctrl1Smoother.snapTo(synth.getControllerValue(0));
    ctrl1Smoother.setRampLength(noteStartRampLength);
    ctrl2Smoother.snapTo(synth.getControllerValue(1));
    ctrl2Smoother.setRampLength(noteStartRampLength);

    const float noteFrequency = noteFrequencyOf(midiNoteNumber);
    const float randomness = parameter(P::voiceRandomness);
    const auto envelopeRandomness = static_cast<float>(static_cast<double>(randomness) * envelopeRandomDepth);

    for (int j = 0; j < unisonCount; ++j)
    {
        const auto layer = static_cast<size_t>(j);

        // Each layer draws in a fixed order: r0 for velocity, r1 for attacks, r2 for release, r3
        // for LFO phases, glide length and pan, then single draws for detune (only with several
        // layers) and the start offset. Reordering them changes which draw feeds which value.
        const Float4 r0 = nextRandomBipolar4();
        const float velocityDraw = std::abs(r0.lane0()) * randomness;
        const auto layerVelocity = static_cast<float>(
            (1.0 - static_cast<double>(velocityDraw) * velocityRandomDepth) * static_cast<double>(velocity));
        velocitySmoothers[layer].snapTo(layerVelocity);
        velocitySmoothers[layer].setRampLength(noteStartRampLength);

        // Velocity shortens the attacks (and the gain release): a negative
        // amount acts on the inverted velocity.
        const Float4 attackMod(parameter(P::velocityModGainAttack), parameter(P::velocityModPitchAttack),
                               parameter(P::velocityModVowelAttack), parameter(P::velocityModDynamicsAttack));
        // Per lane (gain, pitch, vowel, dynamics), a negative amount acts on 1 - velocity. At
        // velocity 0.9, amount +1 gives a factor of about 0.101 (hard notes attack fast); amount
        // -1 gives about 0.9.
        const Float4 attackVelocity =
            selectIfLess(attackMod, Float4::zero(), Float4(1.0f - layerVelocity), Float4(layerVelocity));
        const Float4 attackVelocityFactor = 1.0f - abs4(attackMod) * attackVelocity * velocityModScale;
        const float releaseMod = parameter(P::velocityModGainRelease);
        // The release factor follows the same rule with the gain-release amount and applies to all
        // four lanes' release times.
        const float releaseVelocity = releaseMod < 0.0f ? 1.0f - layerVelocity : layerVelocity;
        const float releaseVelocityFactor = 1.0f - std::abs(releaseMod) * releaseVelocity * velocityModScale;

        const Float4 r1 = nextRandomBipolar4();
        const Float4 attackRandomFactor = 1.0f + envelopeRandomness * abs4(r1);
        const Float4 r2 = nextRandomBipolar4();
        const float releaseRandomFactor = 1.0f + envelopeRandomness * std::abs(r2.lane0());

        const Float4 attack(parameter(P::gainAttack), parameter(P::pitchAttack), parameter(P::vowelAttack),
                            parameter(P::dynamicsAttack));
        // Per lane, attack time = attack squared x 5 x random factor x velocity factor. An attack
        // of 0.4 gives 0.8 before the two factors.
        const Float4 attackTime =
            pow4(attack, Float4(2.0f)) * envelopeTimeScale * attackRandomFactor * attackVelocityFactor;
        // Only the gain lane has a decay parameter and a sustain level; the other lanes decay over
        // 0.1 to a sustain of 1.
        const Float4 decayTime(envelopeTimeScale * std::pow(parameter(P::gainDecay), 2.0f), fixedDecayTime,
                               fixedDecayTime, fixedDecayTime);
        const Float4 sustainLevel(parameter(P::gainSustain), 1.0f, 1.0f, 1.0f);
        // One release time serves all four lanes, each with its own curve from releaseCurve.
        const Float4 releaseTime = pow4(Float4(parameter(P::envelopeRelease)), Float4(2.0f)) *
                                   envelopeTimeScale * releaseRandomFactor * releaseVelocityFactor;
        const Float4 attackCurve(parameter(P::gainAttackCurve), parameter(P::pitchAttackCurve),
                                 parameter(P::vowelAttackCurve), parameter(P::dynamicsAttackCurve));
        const Float4 releaseCurve(parameter(P::gainReleaseCurve), parameter(P::pitchReleaseCurve),
                                  parameter(P::vowelReleaseCurve), parameter(P::dynamicsReleaseCurve));
        envelopes[layer].setNote(attackTime, decayTime, sustainLevel, releaseTime, attackCurve, releaseCurve);

        const Float4 r3 = nextRandomBipolar4();
        lfoPhases[layer] = std::pow(randomness, 2.0f) * abs4(r3) * lfoPhaseRandomDepth;

        float layerFrequency = noteFrequency;
        // A lone layer gets no detune draw, so it plays at the note frequency apart from its start
        // glide.
        if (unisonCount > 1)
            layerFrequency = noteFrequency * (1.0f + nextRandomBipolar() * randomness * detuneDepth);

        const float startFrequency =
            layerFrequency * (1.0f + nextRandomBipolar() * randomness * startGlideDepth);
        glideSmoothers[layer].snapTo(startFrequency);
        // The glide length uses r3's lane for this layer, so at randomness 0 it is 0 samples.
        glideSmoothers[layer].setRampLength(
            sampleCount(static_cast<double>(std::abs(r3.lane(j))) * rate * static_cast<double>(randomness) *
                            startGlideSeconds +
                        startGlideOffset));
        // The smoother gets a target only when the start was offset; with randomness 0 it sits at
        // the layer frequency from the start.
        if (startFrequency != layerFrequency)
            glideSmoothers[layer].setTarget(layerFrequency);

        envelopes[layer].start();

        // Each mode only lowers gains from 1; none raises a side above it.
        panLeft[layer] = panRight[layer] = 1.0f;
        const float width = parameter(P::spatialWidth);
        if (panMode == PanMode::random)
        {
            // panToggle persists between notes, so successive layers (and notes) alternate which
            // side is lowered. The amount is |draw| x width: a draw of 0.3 at width 1 leaves 0.7.
            if (panToggle)
                panLeft[layer] = 1.0f - std::abs(r3.lane0()) * width;
            else
                panRight[layer] = 1.0f - std::abs(r3.lane1()) * width;
            panToggle = !panToggle;
        }
        else if (panMode == PanMode::panorama)
        {
            // At 220 Hz p is 0.5, so both sides become 1 - 0.5 x width.
            const float p =
                std::min(1.0f, std::max(0.0f, (layerFrequency - panoramaLowFrequency) / panoramaSpan));
            panLeft[layer] = 1.0f - p * width;
            panRight[layer] = 1.0f - (1.0f - p) * width;
        }
        else if (panMode == PanMode::dubbing)
        {
            // Uses row unisonCount - 1 of the spread table. Three layers at width 1 go hard left,
            // centre and hard right: spread -1 silences the right side and +1 the left.
            const float spread = unisonSpreadTable[unisonCount - 1][j] * width;
            if (spread < 0.0f)
                panRight[layer] = 1.0f - std::abs(spread);
            else
                panLeft[layer] = 1.0f - spread;
        }

        WaveletPlayer& master = *masterPlayers[layer];
        // Points the layer's master at the record its noteStartRecord picks for the vowel
        // parameter.
        master.aimAtNote(master.noteStartRecord(parameter(P::vowel)));
    }

    // Clears the filter state, then designs the breath high-pass once per note for the current
    // rate. Only its lane 0 coefficients are kept, each placed in lane 0 of a breathCoefficients
    // entry.
    bodyAndBreathFilter.reset();
    const float breathCorner =
        std::min(breathHighPassFrequency, static_cast<float>(maxCornerFraction * rate));
    const BiquadCoefficients breath = makeHighPass(Float4(static_cast<float>(rate)), Float4(breathCorner));
    breathCoefficients[0] = Float4::inLane0(breath.b0.lane0());
    breathCoefficients[1] = Float4::inLane0(breath.b1.lane0());
    breathCoefficients[2] = Float4::inLane0(breath.b2.lane0());
    breathCoefficients[3] = Float4::inLane0(breath.a1.lane0());
    breathCoefficients[4] = Float4::inLane0(breath.a2.lane0());
    // setBodyCoefficients always joins body lanes with the stored breath lanes. So the breath
    // coefficients are set first, then the body coefficients already on the filter are installed
    // again beside them.
    const BiquadCoefficients& body = bodyAndBreathFilter.getCoefficients();
    setBodyCoefficients(body.b0.lane0(), body.b1.lane0(), body.b2.lane0(), body.a1.lane0(), body.a2.lane0());
}

void WaveVoice::stopNote(float, bool allowTailOff) noexcept
{
    // released is set either way. With tail-off the envelopes release and the voice keeps the note
    // until finishBlock finds every envelope finished; without it the envelopes stop and the voice
    // is freed here.
    released = true;

    if (allowTailOff)
    {
        for (int j = 0; j < unisonCount; ++j)
            envelopes[static_cast<size_t>(j)].enterRelease();
        return;
    }

    for (int j = 0; j < unisonCount; ++j)
        envelopes[static_cast<size_t>(j)].switchOff();
    clearCurrentNote();
}

void WaveVoice::pitchWheelMoved(int newPitchWheelValue) noexcept
{
    if (!isBound())
        return;

    // The bend ramp lasts pitchBendAttack x rate samples: 0.01 at 48000 Hz gives 480 samples.
    pitchBend = static_cast<float>(newPitchWheelValue - pitchWheelCentre) / pitchWheelScale;
    bendSmoother.setRampLength(sampleCount(static_cast<double>(parameter(P::pitchBendAttack)) * rate));
    bendSmoother.setTarget(pitchBend);
}

void WaveVoice::changeLegatoNote(int midiNoteNumber, float velocity) noexcept
{
    // legatoNote is recorded before the bound check, so it follows the key even with no wavelet
    // data.
    legatoNote = midiNoteNumber;
    if (!isBound())
        return;

    // Drawn for the sequence's sake; a legato glide keeps the layer's phases.
    nextRandomBipolar4();

    const float noteFrequency = noteFrequencyOf(midiNoteNumber);
    const float randomness = parameter(P::voiceRandomness);
    // Glide and tween times are the parameter squared, later multiplied by the rate: 0.5 gives
    // 0.25, which is 12000 samples at 48000 Hz.
    const auto glideTime = static_cast<double>(std::pow(parameter(P::legatoPitchGlideTime), 2.0f));
    const auto tweenTime = static_cast<double>(std::pow(parameter(P::legatoVelocityTweenTime), 2.0f));

    for (int j = 0; j < unisonCount; ++j)
    {
        const auto layer = static_cast<size_t>(j);

        // Each layer of a multi-layer note gets a fresh detune draw, so the new note's layers
        // spread anew while their phases carry on.
        float layerFrequency = noteFrequency;
        if (unisonCount > 1)
            layerFrequency = noteFrequency * (1.0f + nextRandomBipolar() * randomness * detuneDepth);

        const int glideSamples = sampleCount(static_cast<float>(glideTime * rate));
        const int velocitySamples = sampleCount(static_cast<float>(tweenTime * rate));

        glideSmoothers[layer].setRampLength(glideSamples);
        glideSmoothers[layer].setTarget(layerFrequency);
        velocitySmoothers[layer].setRampLength(velocitySamples);
        // Velocity glides to the new raw velocity; startNote's per-layer random lowering is not
        // drawn again.
        velocitySmoothers[layer].setTarget(velocity);
    }
}

void WaveVoice::makeParameterConstants(std::uint32_t serial) noexcept
{
    ParameterConstants& constants = *parameterConstants;
    // Copies every parameter value so a later block can compare bitwise when the synthesiser does
    // not count changes.
    std::copy(parameters, parameters + constants.values.size(), constants.values.begin());
    constants.serial = serial;
    constants.rate = rate;

    constants.ctrl1Ramp = sampleCount(static_cast<double>(parameter(P::ctrl1Attack)) * rate);
    constants.ctrl2Ramp = sampleCount(static_cast<double>(parameter(P::ctrl2Attack)) * rate);
    // Rounded to whole semitones within [-128, 128]; NaN gives no bend.
    constants.bendRange = roundedParameter(parameter(P::pitchBendRange), -128, 128, 0);
    constants.voiceCount = roundedParameter(parameter(P::numVoices), 1, maxUnisonLayers, 1);
    // bodyGain and bodyFrequencyLimit depend only on the parameters and rate. designBodies and
    // both body paths read them, and they compare bodyGain exactly with the last design.
    constants.bodyGain =
        std::exp((bodyRangeDecibels * parameter(P::body) - bodyOffsetDecibels) * decibelsToNepers);
    constants.bodyFrequencyLimit =
        std::min(highestBodyFrequency, static_cast<float>(maxCornerFraction * rate));
    const auto sampleRate = static_cast<float>(rate);

    BlockConstants& block = constants.block;
    block.lfoDepthPerCtrl1 = Float4(parameter(P::ctrl1ToPitchLfoRange), parameter(P::ctrl1ToVowelLfoRange),
                                    parameter(P::ctrl1ToDynamicsLfoRange), parameter(P::ctrl1ToGainLfoRange));
    block.lfoDepthBase = Float4(parameter(P::pitchLfoRange), parameter(P::vowelLfoRange),
                                parameter(P::dynamicsLfoRange), parameter(P::gainLfoRange));
    // Rates are per second, so dividing by the sample rate gives the phase step per sample.
    block.lfoIncrement = Float4(parameter(P::pitchLfoRate), parameter(P::vowelLfoRate),
                                parameter(P::dynamicsLfoRate), parameter(P::gainLfoRate)) /
                         sampleRate;

    const float fluctuation = parameter(P::voiceFluctuation);
    block.speed =
        static_cast<float>(fluctuationSpeedScale * static_cast<double>(fluctuation) + fluctuationSpeedOffset);
    block.keep = std::pow(1.0f - fluctuationKeepScale * fluctuation, fluctuationKeepExponent);

    block.pitchAdsrWeight = parameter(P::pitchAdsrWeight);
    // Vowel goes in lane 2 and dynamics in lane 3, matching the envelope's lanes. Lanes 0 and 1
    // are zero, so the gain and pitch lanes add nothing to a position.
    const auto positionLanes = [](float vowelValue, float dynamicsValue) noexcept
    { return Float4(0.0f, 0.0f, vowelValue, dynamicsValue); };
    block.positionAdsrWeight = positionLanes(parameter(P::vowelAdsrWeight), parameter(P::dynamicsAdsrWeight));
    block.positionOffset = positionLanes(parameter(P::vowel), parameter(P::dynamics));
    block.velocityPositionMod =
        positionLanes(parameter(P::velocityVowelMod), parameter(P::velocityDynamicsMod));
    block.ctrl1PositionMod = positionLanes(parameter(P::ctrl1VowelMod), parameter(P::ctrl1DynamicsMod));
    block.ctrl2PositionMod = positionLanes(parameter(P::ctrl2VowelMod), parameter(P::ctrl2DynamicsMod));
    block.positionLimit = positionLanes(1.0f, highestDynamicsPosition);
    block.velocityGainMod = parameter(P::velocityGainMod);
    block.ctrl1GainMod = parameter(P::ctrl1GainMod);
    block.ctrl2GainMod = parameter(P::ctrl2GainMod);
}

void WaveVoice::renderNextBlock(juce::AudioBuffer<float>& output, int startSample, int numSamples) noexcept
{
    // Runs both stages back to back for one voice. When WaveSynth renders one-sample blocks in two
    // passes, it can call renderSignal and finishBlock separately, with designBodies between them.
    if (renderSignal(output, startSample, numSamples))
        finishBlock(output, startSample, numSamples);
}

bool WaveVoice::renderSignal(juce::AudioBuffer<float>& output, int startSample, int numSamples) noexcept
{
    jassert(startSample >= 0 && numSamples >= 0 && startSample + numSamples <= maxBlockSamples);
    jassert(output.getNumChannels() >= 2);

    // Nothing is added when no layer sounds; returning false makes renderNextBlock skip
    // finishBlock.
    if (unisonCount < 1 || !anyEnvelopeActive())
        return false;

    // Out-of-contract calls render nothing rather than overrun the buffers.
    if (!isBound() || output.getNumChannels() < 2 || startSample < 0 || numSamples <= 0 ||
        startSample + numSamples > maxBlockSamples || startSample + numSamples > output.getNumSamples())
        return false;

    const int start = startSample;
    const int end = startSample + numSamples;
    ParameterConstants& constants = *parameterConstants;
    const std::uint32_t serial = synth.getParameterSerial();
    // A counting synthesiser proves a change by a new serial. With serial 0 the values are
    // compared bitwise: identical bit patterns, NaNs included, count as unchanged, while 0 and -0
    // differ and force a rebuild.
    const bool parametersHeld = serial != 0 ? serial == constants.serial
                                            : std::memcmp(parameters, constants.values.data(),
                                                          sizeof(float) * constants.values.size()) == 0;
    // A rate change also rebuilds, since the ramps, LFO increments and body limit scale with it.
    if (rate != constants.rate || !parametersHeld)
        makeParameterConstants(serial);

    // The voice count follows "Num Voices" from this block on; a note whose
    // only sounding layer was just dropped ends here, before any buffer is read.
    applyVoiceCount(constants.voiceCount);
    if (!anyEnvelopeActive())
    {
        clearCurrentNote();
        return false;
    }
    BlockConstants& block = constants.block;
    const int ctrl1Ramp = constants.ctrl1Ramp;
    const int ctrl2Ramp = constants.ctrl2Ramp;
    const int bendRange = constants.bendRange;
    block.lfoTable = lfoShapes->getBlockTable();
    const WaveletStepMap* map = *stepMap;
    block.stepMapEntries = map != nullptr ? map->entries.data() : nullptr;

    // Each block retargets the controller smoothers to the synthesiser's current values over their
    // attack ramps.
    ctrl1Smoother.setRampLength(ctrl1Ramp);
    ctrl1Smoother.setTarget(synth.getControllerValue(0));
    ctrl2Smoother.setRampLength(ctrl2Ramp);
    ctrl2Smoother.setTarget(synth.getControllerValue(1));

    // Taken after retargeting, so a controller that just moved marks the block unsteady.
    block.controlsSteady =
        !ctrl1Smoother.isRamping() && !ctrl2Smoother.isRamping() && !bendSmoother.isRamping();
    const float bendSemitones = static_cast<float>(bendRange);
    float lastBend = bendSmoother.getCurrentValue();
    // The ratio 2^(bend x range / 12) is kept across blocks, and pow runs again only when the bend
    // or range differs. Bend 0.5 with range 2 gives 2^(1/12), about 1.0595.
    if (!(lastBend == ratioBend && bendSemitones == ratioSemitones))
    {
        ratioBend = lastBend;
        ratioSemitones = bendSemitones;
        ratioForBend = std::pow(2.0f, lastBend * bendSemitones / semitonesPerOctave);
    }
    float lastRatio = ratioForBend;
    for (int i = start; i < end; ++i)
    {
        // Within the block, pow runs only on samples where the smoothed bend actually changes.
        const float b = bendSmoother.next();
        if (b != lastBend)
        {
            lastBend = b;
            lastRatio = std::pow(2.0f, b * bendSemitones / semitonesPerOctave);
        }
        // Every sample's bend ratio and smoothed controllers are written once here, so all layers
        // read the same values.
        float* const scratch = scratchAt(i);
        scratch[bendRatioSlot] = lastRatio;
        scratch[ctrl1Slot] = ctrl1Smoother.next();
        scratch[ctrl2Slot] = ctrl2Smoother.next();
        scratch[stereoSlot] = scratch[stereoSlot + 1] = 0.0f; // the layers add into it
    }

    renderLayers(start, end, block);
    return true;
}

void WaveVoice::finishBlock(juce::AudioBuffer<float>& output, int startSample, int numSamples) noexcept
{
    applyBodyAndBreath(output, startSample, startSample + numSamples);

    // Frees the voice once the last release has ended, after this block's tail has gone through
    // the body filter.
    if (!anyEnvelopeActive())
        clearCurrentNote();
}

forcedinline WaveVoice::SampleInputs WaveVoice::nextInputs(LayerState& layer, int i,
                                                           const BlockConstants& block) noexcept
{
    // Steps the envelope and the layer's velocity and glide smoothers by one sample. The
    // controller values come from scratch, already smoothed by renderSignal.
    Float4 e;
    layer.envelope->getNextSample(e);
    const float* const scratch = scratchAt(i);
    const float c1 = scratch[ctrl1Slot];
    const float c2 = scratch[ctrl2Slot];
    const float vel = layer.velocity->next();
    const float glide = layer.glide->next();

    SampleInputs in;
    in.envelope = e;
    in.lfoDepth = block.lfoDepthPerCtrl1 * c1 + block.lfoDepthBase;
    // Lanes 2 and 3 hold vowel and dynamics as envelope x weight + offset within [0, 1].
    in.positions = clampToLimits(e * block.positionAdsrWeight + block.positionOffset, Float4::one());
    in.velocityPositions = vel * block.velocityPositionMod;
    in.ctrl1Positions = c1 * block.ctrl1PositionMod;
    in.ctrl2Positions = c2 * block.ctrl2PositionMod;
    // Dividing by the master's step frequency lets the layer multiply it back later, giving f =
    // glide x bend ratio x (1 + pitch LFO) x pitch envelope.
    in.pitchQuotient = glide * scratch[bendRatioSlot] / layer.master->stepFrequency;
    // At pitch envelope 1 the factor is 1; with weight 0.5 and envelope 0.2 it is 1.4.
    in.pitchEnvelope = 1.0f + (1.0f - e.lane1()) * block.pitchAdsrWeight;
    in.gain = modulationGain(block.velocityGainMod, vel) * modulationGain(block.ctrl1GainMod, c1) *
              modulationGain(block.ctrl2GainMod, c2);
    return in;
}

template <bool steady>
forcedinline void WaveVoice::renderLayerSample(LayerState& layer, int i, const BlockConstants& block) noexcept
{
    WaveletPlayer& master = *layer.master;
    const int masterRecords = master.recordCount;
    const float lastStep = static_cast<float>(stepCount - 1);
    constexpr int lastMapIndex = WaveletStepMap::size - 1;
    float* const scratch = scratchAt(i);

    SampleInputs stepped;
    // A steady layer never steps its envelope or smoothers. renderLayers marks a layer steady only
    // when stepping them would change nothing.
    if constexpr (!steady)
        stepped = nextInputs(layer, i, block);
    const SampleInputs& in = steady ? *layer.held : stepped;

    layer.phase = layer.phase + block.lfoIncrement;
    // The phase wraps into [0, 1) by dropping its whole part: 0.98 + 0.05 becomes 0.03.
    layer.phase = layer.phase - trunc4(layer.phase);
    const Float4 lfoValues = LfoShapeSet::evaluate(block.lfoTable, layer.phase) * in.lfoDepth;
    alignas(16) float lfo[4];
    lfoValues.store(lfo);

    // Pitch: glide x bend x pitch LFO x pitch envelope.
    const float ratio = in.pitchQuotient * (1.0f + lfo[0]) * in.pitchEnvelope;
    const float f = master.stepFrequency * ratio;
    // Each layer overwrites this slot, so the body filter follows the frequency of the last layer
    // rendered at the sample.
    scratch[frequencySlot] = f;

    // Vowel and dynamics: each contribution saturates on its own.
#if TOVI_FLOAT4_SSE2
    const Float4 lfoPositions(_mm_shuffle_ps(lfoValues.v, lfoValues.v, _MM_SHUFFLE(2, 1, 0, 0)));
#else
    const Float4 lfoPositions(0.0f, 0.0f, lfo[1], lfo[2]);
#endif
    // Three saturating stages: the LFO, then velocity, then both controllers, the last bounded by
    // 1 for vowel and 0.999 for dynamics. Starting at 0.9, an LFO of 0.3 saturates at 1 and
    // velocity -0.2 then gives 0.8, not 1.
    Float4 positions = clampToLimits(in.positions + lfoPositions, Float4::one());
    positions = clampToLimits(positions + in.velocityPositions, Float4::one());
    positions = clampToLimits(positions + in.ctrl1Positions + in.ctrl2Positions, block.positionLimit);
    const float v = positions.lane2();
    // With 10 records, vowel 0.55 targets record 5. Vowel 0 still targets 1, and vowel 1 is held
    // at 9.
    const int target = static_cast<int>(static_cast<float>(masterRecords) * v);
    master.targetRecord = std::min(std::max(target, 1), masterRecords - 1);

    // Pitch steps around the played frequency; far above the map's top
    // the top entries (step 0) apply.
    float stepPos = 0.0f;
    if (block.stepMapEntries != nullptr)
    {
        // The map is indexed by whole frequency, so 220.25 reads 0.75 x entry 220 + 0.25 x entry
        // 221. A negative or NaN frequency reads from 0.
        const float mapFrequency = f >= 0.0f ? f : 0.0f;
        int k = lastMapIndex - 1;
        float g = 1.0f;
        // At or above the map's last index, the pair below the top is used with weight 1, so the
        // top entry applies.
        if (mapFrequency < static_cast<float>(lastMapIndex))
        {
            k = static_cast<int>(mapFrequency);
            g = mapFrequency - static_cast<float>(k);
        }
        stepPos = (1.0f - g) * block.stepMapEntries[k] + g * block.stepMapEntries[k + 1];
        // A negative or NaN interpolation gives step 0; anything above the last step is held
        // there.
        stepPos = stepPos >= 0.0f ? std::min(stepPos, lastStep) : 0.0f;
    }
    const int lowStep = static_cast<int>(stepPos);
    const float stepFrac = stepPos - static_cast<float>(lowStep);
    // The high step is the next one, except at the last step or at exactly 0, where both reads use
    // one step. With 3 steps, 1.4 reads steps 1 and 2 with fraction 0.4.
    const int highStep = (stepPos < lastStep && stepPos != 0.0f) ? lowStep + 1 : lowStep;

    const float d = positions.lane3();
    // The float product is the double one rounded: a whole number below 16 times a float is exact in
    // double, so rounding it once to float is what the float multiply does.
    const float layerPos = static_cast<float>(layerCount - 1) * d;
    const int lowLayer = static_cast<int>(layerPos);
    const float layerFrac = layerPos - static_cast<float>(lowLayer);
    // The top layer has no neighbour above, so both reads use it there.
    const int highLayer = std::min(lowLayer + 1, layerCount - 1);

    // Advances the layer's master by the pitch ratio. The returned phase, fade and record weights
    // are used by all four players this layer reads.
    const WaveletPlayer::ReadPosition read = master.step(block.speed, block.keep, ratio);

    // The four players around the step and layer positions, each read at
    // the master's phase from both records of the fade. The records change
    // only with the positions or at a period start, so the choice is kept.
    ReadChoice& choice = *layer.choice;
    // Records are picked again only when a step, a layer or a fade weight differs from the cached
    // choice.
    if (lowStep != choice.around[0] || highStep != choice.around[1] || lowLayer != choice.around[2] ||
        highLayer != choice.around[3] || read.outWeight != choice.outWeight ||
        read.inWeight != choice.inWeight)
        chooseRecords(choice, lowStep, highStep, lowLayer, highLayer, read.outWeight, read.inWeight);

    const Float4 fadingOut = WaveletPlayer::readRecords(choice.fadingOut, read.phase);
    // Once a fade has settled both sides are the same records.
    const Float4 fadingIn =
        read.inWeight == read.outWeight ? fadingOut : WaveletPlayer::readRecords(choice.fadingIn, read.phase);
    alignas(16) float q[4];
    ((1.0f - read.fade) * fadingOut + read.fade * fadingIn).store(q);

    // Bilinear mix: across steps within each layer, then across layers. q's lanes are ordered as
    // chooseRecords fills them.
    const float lowMix = q[0] * (1.0f - stepFrac) + q[1] * stepFrac;
    const float highMix = q[2] * (1.0f - stepFrac) + q[3] * stepFrac;
    const float mix = lowMix * (1.0f - layerFrac) + highMix * layerFrac;

    // The envelope's gain lane, the mix, the inverted gain LFO and the modulation gains make the
    // layer's sample before panning.
    const float s = in.envelope.lane0() * mix * (1.0f - lfo[3]) * in.gain;
    scratch[stereoSlot] += s * layer.left;
    scratch[stereoSlot + 1] += s * layer.right;
}

#if TOVI_FLOAT4_SSE2
namespace
{
// Layer a's value in lanes 0 and 2, layer b's in lanes 1 and 3.
Float4 lanePair(float a, float b) noexcept
{
    // Lanes 2 and 3 repeat lanes 0 and 1, so the pair's four-lane operations leave copies there.
    return Float4(a, b, a, b);
}

// The vowel and dynamics lanes (2 and 3) of two layers side by side: vowel a, dynamics a, vowel b,
// dynamics b.
Float4 positionPair(const Float4& a, const Float4& b) noexcept
{
    // movehl puts a's upper half in lanes 0 and 1 and b's in lanes 2 and 3.
    return Float4(_mm_movehl_ps(b.v, a.v));
}
} // namespace

struct WaveVoice::PairInputs
{
    // Lanes 0 and 1 hold layers a and b (lanes 2 and 3 repeat them) unless said otherwise.
    Float4 lfoDepthA;
    Float4 lfoDepthB;
    Float4 pitchQuotient;
    Float4 pitchEnvelope;
    Float4 envelope;
    Float4 gain;
    // Vowel a, dynamics a, vowel b, dynamics b.
    Float4 positions;
    Float4 velocityPositions;
    Float4 ctrl1Positions;
    Float4 ctrl2Positions;

    // Packs two layers' once-per-block inputs into the pair layout for a steady block.
    static PairInputs of(const SampleInputs& a, const SampleInputs& b) noexcept
    {
        return {a.lfoDepth,
                b.lfoDepth,
                lanePair(a.pitchQuotient, b.pitchQuotient),
                lanePair(a.pitchEnvelope, b.pitchEnvelope),
                Float4(_mm_unpacklo_ps(a.envelope.v, b.envelope.v)),
                lanePair(a.gain, b.gain),
                positionPair(a.positions, b.positions),
                positionPair(a.velocityPositions, b.velocityPositions),
                positionPair(a.ctrl1Positions, b.ctrl1Positions),
                positionPair(a.ctrl2Positions, b.ctrl2Positions)};
    }
};

forcedinline WaveVoice::PairInputs WaveVoice::nextPairInputs(LayerState& a, LayerState& b, int i,
                                                             const BlockConstants& block) noexcept
{
    // The pair form of two nextInputs calls. Layer a's envelope and smoothers step before b's, as
    // in the one-at-a-time order.
    Float4 envelopeA, envelopeB;
    a.envelope->getNextSample(envelopeA);
    b.envelope->getNextSample(envelopeB);
    const float* const scratch = scratchAt(i);
    const float c1 = scratch[ctrl1Slot];
    const float c2 = scratch[ctrl2Slot];
    const float velocityA = a.velocity->next();
    const float glideA = a.glide->next();
    const float velocityB = b.velocity->next();
    const float glideB = b.glide->next();

    const auto bothPositions = [&](const Float4& x) noexcept { return positionPair(x, x); };

    PairInputs in;
    in.lfoDepthA = block.lfoDepthPerCtrl1 * c1 + block.lfoDepthBase;
    // The depth depends only on ctrl1, which both layers share, so it is the same for both.
    in.lfoDepthB = in.lfoDepthA;
    in.pitchQuotient = lanePair(glideA, glideB) * scratch[bendRatioSlot] /
                       lanePair(a.master->stepFrequency, b.master->stepFrequency);
    const Float4 envelopes(_mm_unpacklo_ps(envelopeA.v, envelopeB.v)); // gain a, gain b, pitch a, pitch b
    // movehl repeats the two pitch lanes (pitch a, pitch b, pitch a, pitch b) to match
    // pitchQuotient's layout.
    in.pitchEnvelope =
        1.0f + (1.0f - Float4(_mm_movehl_ps(envelopes.v, envelopes.v))) * block.pitchAdsrWeight;
    in.envelope = envelopes;
    // The gains are grouped as in nextInputs, (velocity x ctrl1) x ctrl2, so each layer's gain
    // rounds the same way.
    const float controlGainA =
        modulationGain(block.velocityGainMod, velocityA) * modulationGain(block.ctrl1GainMod, c1);
    const float controlGainB =
        modulationGain(block.velocityGainMod, velocityB) * modulationGain(block.ctrl1GainMod, c1);
    in.gain = lanePair(controlGainA, controlGainB) * modulationGain(block.ctrl2GainMod, c2);
    in.positions =
        clampToLimits(positionPair(envelopeA, envelopeB) * bothPositions(block.positionAdsrWeight) +
                          bothPositions(block.positionOffset),
                      Float4::one());
    // Each layer's velocity covers its vowel and dynamics lanes.
    in.velocityPositions =
        Float4(velocityA, velocityA, velocityB, velocityB) * bothPositions(block.velocityPositionMod);
    in.ctrl1Positions = bothPositions(c1 * block.ctrl1PositionMod);
    in.ctrl2Positions = bothPositions(c2 * block.ctrl2PositionMod);
    return in;
}

namespace
{
// Two masters stepping inside a period, layer a in lane 0 and b in lane 1 (lanes 2 and 3 repeat
// them): what WaveletPlayer::step reads and writes there, held in registers until a period ends.
struct PairedPeriods
{
    // phase is the two masters' phase within their current period.
    Float4 phase;
    Float4 fadeDone; // fadeLength - periodsLeft
    Float4 fadeSpan; // fadeLength + 1
    // The base increments of the fading-out and fading-in records; each sample blends them by the
    // fade.
    Float4 outBaseIncrement;
    Float4 inBaseIncrement;
    // Each master's last increment, written back when pairing ends.
    Float4 increment;

    static PairedPeriods of(const WaveletPlayer& a, const WaveletPlayer& b) noexcept
    {
        return {lanePair(a.phase, b.phase),
                lanePair(static_cast<float>(a.fadeLength - a.periodsLeft),
                         static_cast<float>(b.fadeLength - b.periodsLeft)),
                lanePair(static_cast<float>(a.fadeLength + 1), static_cast<float>(b.fadeLength + 1)),
                lanePair(a.outBaseIncrement, b.outBaseIncrement),
                lanePair(a.inBaseIncrement, b.inBaseIncrement),
                lanePair(a.lastIncrement, b.lastIncrement)};
    }

    // Writes back the phase as accumulated (for a wrapped lane, 1 or more) and the last increment.
    // inPeriod is cleared for each lane whose bit is set in wrapped: bit 0 for a, bit 1 for b.
    void storeInto(WaveletPlayer& a, WaveletPlayer& b, int wrapped) const noexcept
    {
        a.phase = phase.lane0();
        b.phase = phase.lane1();
        a.lastIncrement = increment.lane0();
        b.lastIncrement = increment.lane1();
        a.inPeriod = (wrapped & 1) == 0;
        b.inPeriod = (wrapped & 2) == 0;
    }
};

// Picks each lane from ifSet where the mask lane is all ones and from ifClear where it is all
// zeros.
Float4 lanesOfMask(__m128i mask, const Float4& ifSet, const Float4& ifClear) noexcept
{
    const __m128 m = _mm_castsi128_ps(mask);
    return Float4(_mm_or_ps(_mm_and_ps(m, ifSet.v), _mm_andnot_ps(m, ifClear.v)));
}

__m128i intLanesOfMask(__m128i mask, __m128i ifSet, __m128i ifClear) noexcept
{
    return _mm_or_si128(_mm_and_si128(mask, ifSet), _mm_andnot_si128(mask, ifClear));
}
} // namespace

// Runs two layers in lockstep over the block, doing in lanes what renderLayerSample does for each,
// in the same arithmetic order. The masters step together while both are inside a period; after
// either wraps, each steps through WaveletPlayer::step until both are in a period again.
template <bool steady>
void WaveVoice::renderLayerPair(LayerState& a, LayerState& b, int start, int end,
                                const BlockConstants& block) noexcept
{
    WaveletPlayer& masterA = *a.master;
    WaveletPlayer& masterB = *b.master;
    const float lastStep = static_cast<float>(stepCount - 1);
    const Float4 lastStepLanes(lastStep);
    constexpr int lastMapIndex = WaveletStepMap::size - 1;
    const float* stepMapEntries = block.stepMapEntries;
    // Held in locals: the buffer writes could otherwise be taken to change them.
    float* const scratchBase = sampleScratch.get();
    ReadChoice& choiceA = *a.choice;
    ReadChoice& choiceB = *b.choice;
    Float4 lfoPhaseA = a.phase;
    Float4 lfoPhaseB = b.phase;

    const Float4 stepFrequencies = lanePair(masterA.stepFrequency, masterB.stepFrequency);
    // Moves positionLimit's lanes 2 and 3 down and repeats them, giving 1, 0.999, 1, 0.999 to
    // match vowel a, dynamics a, vowel b, dynamics b.
    const Float4 positionLimits(_mm_movehl_ps(block.positionLimit.v, block.positionLimit.v));
    const Float4 layerSpan(static_cast<float>(layerCount - 1));
    const __m128i lastLayer = _mm_set1_epi32(layerCount - 1);
    // The layer's pan gains in the order the panned samples take: a left, a right, b left, b
    // right.
    const Float4 pans(a.left, a.right, b.left, b.right);

    PairInputs in{};
    // A steady pair packs its held inputs once, for the whole block.
    if constexpr (steady)
        in = PairInputs::of(*a.held, *b.held);

    // Both masters inside a period, with increments derived for this keep: their step runs side by
    // side; a sample after either period ends steps both players on their own.
    PairedPeriods periods{};
    // At the block start, pairing also needs each master's increments derived for this block's
    // keep. Otherwise the first sample steps them on their own, which re-derives them.
    bool paired = masterA.inPeriod && masterB.inPeriod && masterA.derivedKeep == block.keep &&
                  masterB.derivedKeep == block.keep;
    if (paired)
        periods = PairedPeriods::of(masterA, masterB);

    for (int i = start; i < end; ++i)
    {
        if constexpr (!steady)
            in = nextPairInputs(a, b, i, block);

        lfoPhaseA = lfoPhaseA + block.lfoIncrement;
        lfoPhaseA = lfoPhaseA - trunc4(lfoPhaseA);
        lfoPhaseB = lfoPhaseB + block.lfoIncrement;
        lfoPhaseB = lfoPhaseB - trunc4(lfoPhaseB);
        Float4 shapeA, shapeB;
        LfoShapeSet::evaluatePair(block.lfoTable, lfoPhaseA, lfoPhaseB, shapeA, shapeB);
        const Float4 lfoA = shapeA * in.lfoDepthA;
        const Float4 lfoB = shapeB * in.lfoDepthB;

        // Pitch: glide x bend x pitch LFO x pitch envelope.
        const Float4 pitchLfo(_mm_unpacklo_ps(lfoA.v, lfoB.v));
        const Float4 ratio = in.pitchQuotient * (1.0f + pitchLfo) * in.pitchEnvelope;
        const Float4 f = stepFrequencies * ratio;
        float* const scratch = scratchBase + scratchStride * i;
        // Layer b's frequency is the one left in the slot, as when the layers render one after the
        // other.
        scratch[frequencySlot] = f.lane1();

        // Vowel and dynamics: each contribution saturates on its own.
        const Float4 lfoPositions(_mm_shuffle_ps(lfoA.v, lfoB.v, _MM_SHUFFLE(2, 1, 2, 1)));
        Float4 positions = clampToLimits(in.positions + lfoPositions, Float4::one());
        positions = clampToLimits(positions + in.velocityPositions, Float4::one());
        positions = clampToLimits(positions + in.ctrl1Positions + in.ctrl2Positions, positionLimits);

        // Pitch steps around the played frequency; far above the map's top the top entries (step 0)
        // apply.
        Float4 stepPos = Float4::zero();
        if (stepMapEntries != nullptr)
        {
            // The mask zeroes negative and NaN frequencies, as the scalar path does.
            const Float4 mapFrequency(_mm_and_ps(_mm_cmpge_ps(f.v, _mm_setzero_ps()), f.v));
            const __m128i inRange =
                _mm_castps_si128(_mm_cmplt_ps(mapFrequency.v, _mm_set1_ps(static_cast<float>(lastMapIndex))));
            const __m128i k =
                intLanesOfMask(inRange, _mm_cvttps_epi32(mapFrequency.v), _mm_set1_epi32(lastMapIndex - 1));
            // Out of range, k becomes lastMapIndex - 1 with weight 1, so the top entry applies.
            const Float4 g = lanesOfMask(inRange, mapFrequency - Float4(_mm_cvtepi32_ps(k)), Float4::one());
            const int kA = _mm_cvtsi128_si32(k);
            const int kB = _mm_cvtsi128_si32(_mm_shuffle_epi32(k, _MM_SHUFFLE(1, 1, 1, 1)));
            // Entries k and k + 1 of both layers side by side.
            const __m128 entries = _mm_loadh_pi(
                _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(stepMapEntries + kA)),
                reinterpret_cast<const __m64*>(stepMapEntries + kB));
            const Float4 atK(_mm_shuffle_ps(entries, entries, _MM_SHUFFLE(2, 0, 2, 0)));
            const Float4 atNext(_mm_shuffle_ps(entries, entries, _MM_SHUFFLE(3, 1, 3, 1)));
            stepPos = (1.0f - g) * atK + g * atNext;
            // min4 with the limit first keeps std::min's choice (and zero sign) when they are equal.
            stepPos =
                Float4(_mm_and_ps(_mm_cmpge_ps(stepPos.v, _mm_setzero_ps()), min4(lastStepLanes, stepPos).v));
        }

        // Dynamics position over the layers.
        const Float4 dynamics(_mm_shuffle_ps(positions.v, positions.v, _MM_SHUFFLE(3, 1, 3, 1)));
        const __m128 layerPos = (layerSpan * dynamics).v;

        // Step positions in lanes 0 and 1, layer positions in lanes 2 and 3.
        const Float4 around(_mm_movelh_ps(stepPos.v, layerPos));
        const __m128i low = _mm_cvttps_epi32(around.v);
        const Float4 fractions = around - Float4(_mm_cvtepi32_ps(low));
        const __m128i up = _mm_add_epi32(low, _mm_set1_epi32(1));
        // Same rule as the scalar path: the step goes up unless the position is at the last step
        // or exactly 0. Only lanes 0 and 1 of this result are used.
        const __m128i stepUp = _mm_castps_si128(
            _mm_and_ps(_mm_cmplt_ps(around.v, lastStepLanes.v), _mm_cmpneq_ps(around.v, _mm_setzero_ps())));
        const __m128i highStep = intLanesOfMask(stepUp, up, low);
        // The layer above is capped at the last layer; only lanes 2 and 3 of this result are used.
        const __m128i highLayer = intLanesOfMask(_mm_cmpgt_epi32(up, lastLayer), lastLayer, up);
        const __m128i high = _mm_castps_si128(
            _mm_shuffle_ps(_mm_castsi128_ps(highStep), _mm_castsi128_ps(highLayer), _MM_SHUFFLE(3, 2, 1, 0)));

        Float4 readPhase, fade;
        float outWeightA, inWeightA, outWeightB, inWeightB;
        // Target records are written before each unpaired step, and on a paired block's last
        // sample, so the masters leave the block with current targets.
        if (!paired || i == end - 1)
        {
            // The records a period start fades to; kept in the masters for the block's end too.
            const float vowelA = positions.lane0();
            const float vowelB = positions.lane2();
            const int targetA = static_cast<int>(static_cast<float>(masterA.recordCount) * vowelA);
            const int targetB = static_cast<int>(static_cast<float>(masterB.recordCount) * vowelB);
            masterA.targetRecord = std::min(std::max(targetA, 1), masterA.recordCount - 1);
            masterB.targetRecord = std::min(std::max(targetB, 1), masterB.recordCount - 1);
        }
        if (paired)
        {
            // With fadeLength 3, periodsLeft 1 and phase 0.5, fadeDone is 2, so the fade is (2 +
            // 0.5) / 4 = 0.625.
            const Float4 pairedFade = (periods.fadeDone + periods.phase) / periods.fadeSpan;
            // The increment blends the two records' base increments by the fade, scaled by the
            // pitch ratio.
            const Float4 incOut = periods.outBaseIncrement * ratio * (1.0f - pairedFade);
            const Float4 incIn = periods.inBaseIncrement * ratio * pairedFade;
            periods.increment = incOut + incIn;
            periods.phase = periods.phase + periods.increment;
            const __m128 wrapping = _mm_cmpge_ps(periods.phase.v, _mm_set1_ps(1.0f));
            // A lane whose phase reaches 1 reads at phase 0 this sample.
            readPhase = Float4(_mm_andnot_ps(wrapping, periods.phase.v));
            fade = pairedFade;
            outWeightA = masterA.outWeight;
            inWeightA = masterA.inWeight;
            outWeightB = masterB.outWeight;
            inWeightB = masterB.inWeight;
            const int wrapped = _mm_movemask_ps(wrapping) & 3;
            // On a wrap, or at the block's end, the lanes go back into the masters. A wrap ends
            // pairing, so the next sample steps both masters on their own.
            if (wrapped != 0 || i == end - 1)
            {
                periods.storeInto(masterA, masterB, wrapped);
                paired = wrapped == 0;
            }
        }
        else
        {
            const WaveletPlayer::ReadPosition readA = masterA.step(block.speed, block.keep, ratio.lane0());
            const WaveletPlayer::ReadPosition readB = masterB.step(block.speed, block.keep, ratio.lane1());
            readPhase = Float4(readA.phase, readB.phase, readA.phase, readB.phase);
            fade = Float4(readA.fade, readB.fade, readA.fade, readB.fade);
            outWeightA = readA.outWeight;
            inWeightA = readA.inWeight;
            outWeightB = readB.outWeight;
            inWeightB = readB.inWeight;
            // Pairing resumes as soon as both masters are inside a period, starting from their
            // freshly stepped state.
            paired = masterA.inPeriod && masterB.inPeriod;
            if (paired)
                periods = PairedPeriods::of(masterA, masterB);
        }

        // Each layer's four players around its positions, read at its master's phase from both
        // records of the fade; the records change only with the positions or at a period start.
        const __m128i steps = _mm_unpacklo_epi32(low, high);  // low a, high a, low b, high b
        // keyA and keyB hold low step, high step, low layer, high layer for each layer, in
        // chooseRecords' argument order.
        const __m128i layers = _mm_unpackhi_epi32(low, high); // the same for the dynamics layers
        const __m128i keyA = _mm_unpacklo_epi64(steps, layers);
        const __m128i keyB = _mm_unpackhi_epi64(steps, layers);
        const auto read = [this](ReadChoice& choice, __m128i key, float outWeight, float inWeight,
                                 const Float4& phase, const Float4& layerFade) noexcept
        {
            // The aligned load needs choice.around to be 16-byte aligned. A choice is reused only
            // when all four keys match (mask 0xFFFF) and both weights are equal.
            const __m128i same =
                _mm_cmpeq_epi32(key, _mm_load_si128(reinterpret_cast<const __m128i*>(choice.around)));
            if (_mm_movemask_epi8(same) != 0xFFFF || outWeight != choice.outWeight ||
                inWeight != choice.inWeight)
            {
                alignas(16) int32_t k[4];
                _mm_store_si128(reinterpret_cast<__m128i*>(k), key);
                chooseRecords(choice, k[0], k[1], k[2], k[3], outWeight, inWeight);
            }
            const Float4 fadingOut = WaveletPlayer::readRecords(choice.fadingOut, phase);
            // Once a fade has settled both sides are the same records.
            const Float4 fadingIn =
                inWeight == outWeight ? fadingOut : WaveletPlayer::readRecords(choice.fadingIn, phase);
            return (1.0f - layerFade) * fadingOut + layerFade * fadingIn;
        };
        const Float4 qA =
            read(choiceA, keyA, outWeightA, inWeightA, readPhase.broadcastLane0(), fade.broadcastLane0());
        const Float4 qB = read(choiceB, keyB, outWeightB, inWeightB,
                               Float4(_mm_shuffle_ps(readPhase.v, readPhase.v, _MM_SHUFFLE(1, 1, 1, 1))),
                               Float4(_mm_shuffle_ps(fade.v, fade.v, _MM_SHUFFLE(1, 1, 1, 1))));

        // Low and high layer mixes of both layers, then the mix across layers.
        const Float4 evenReads(_mm_shuffle_ps(qA.v, qB.v, _MM_SHUFFLE(2, 0, 2, 0)));
        const Float4 oddReads(_mm_shuffle_ps(qA.v, qB.v, _MM_SHUFFLE(3, 1, 3, 1)));
        const Float4 stepFrac(_mm_shuffle_ps(fractions.v, fractions.v, _MM_SHUFFLE(1, 1, 0, 0)));
        const Float4 lowHigh = evenReads * (1.0f - stepFrac) + oddReads * stepFrac;
        const Float4 lowMix(_mm_shuffle_ps(lowHigh.v, lowHigh.v, _MM_SHUFFLE(2, 0, 2, 0)));
        const Float4 highMix(_mm_shuffle_ps(lowHigh.v, lowHigh.v, _MM_SHUFFLE(3, 1, 3, 1)));
        const Float4 layerFrac(_mm_movehl_ps(fractions.v, fractions.v));
        const Float4 mix = lowMix * (1.0f - layerFrac) + highMix * layerFrac;

        const __m128 lfoHigh = _mm_unpackhi_ps(lfoA.v, lfoB.v); // dynamics a, dynamics b, gain a, gain b
        const Float4 gainLfo(_mm_movehl_ps(lfoHigh, lfoHigh));
        const Float4 s = in.envelope * mix * (1.0f - gainLfo) * in.gain;
        // Repeating each layer's sample twice lines it up with its left and right pan gains.
        const Float4 panned = Float4(_mm_unpacklo_ps(s.v, s.v)) * pans; // a left, a right, b left, b right
        float* const stereo = scratch + stereoSlot;
        // Adds layer a, then layer b, into the stereo pair: the order the one-at-a-time path uses.
        __m128 sum = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(stereo));
        sum = _mm_add_ps(sum, panned.v);
        sum = _mm_add_ps(sum, _mm_movehl_ps(panned.v, panned.v));
        _mm_storel_pi(reinterpret_cast<__m64*>(stereo), sum);
    }
    // The pair's LFO phases go back to the layer states, and from there renderLayers stores them
    // in the voice.
    a.phase = lfoPhaseA;
    b.phase = lfoPhaseB;
}
#endif

// Records the key and weights, then takes each of the four players' records at both weights. Lanes
// run low/low, high step/low layer, low step/high layer, high/high, matching the mix order.
void WaveVoice::chooseRecords(ReadChoice& choice, int lowStep, int highStep, int lowLayer, int highLayer,
                              float outWeight, float inWeight) noexcept
{
    choice.around[0] = lowStep;
    choice.around[1] = highStep;
    choice.around[2] = lowLayer;
    choice.around[3] = highLayer;
    choice.outWeight = outWeight;
    choice.inWeight = inWeight;
    const WaveletPlayer* around[4] = {&players[static_cast<size_t>(playerStride * lowStep + lowLayer)],
                                      &players[static_cast<size_t>(playerStride * highStep + lowLayer)],
                                      &players[static_cast<size_t>(playerStride * lowStep + highLayer)],
                                      &players[static_cast<size_t>(playerStride * highStep + highLayer)]};
    choice.fadingOut =
        WaveletPlayer::RecordQuad::of(around[0]->recordAt(outWeight), around[1]->recordAt(outWeight),
                                      around[2]->recordAt(outWeight), around[3]->recordAt(outWeight));
    choice.fadingIn =
        WaveletPlayer::RecordQuad::of(around[0]->recordAt(inWeight), around[1]->recordAt(inWeight),
                                      around[2]->recordAt(inWeight), around[3]->recordAt(inWeight));
}

void WaveVoice::renderLayers(int start, int end, const BlockConstants& block) noexcept
{
    // Layers are independent except for the order in which they add into
    // the stereo sum and the frequency buffer; running them side by side,
    // layer 0 first at every sample, keeps that order.
    LayerState layers[maxUnisonLayers];
    // Only layers with an active envelope are gathered, packed from index 0, so a silent layer
    // between two sounding ones is skipped.
    int sounding = 0;
    for (int j = 0; j < unisonCount; ++j)
    {
        const auto layer = static_cast<size_t>(j);
        if (envelopes[layer].isActive())
            layers[sounding++] = {j,
                                  &envelopes[layer],
                                  &velocitySmoothers[layer],
                                  &glideSmoothers[layer],
                                  masterPlayers[layer],
                                  lfoPhases[layer],
                                  panLeft[layer],
                                  panRight[layer],
                                  &readChoices[layer],
                                  false,
                                  nullptr};
    }

    // A steady layer's inputs are read once, at the block start: stepping a holding envelope or a
    // settled smoother changes nothing. A one-sample block would gain nothing from it. The inputs are
    // kept in the voice: a local array would be cleared at every block, which costs one-sample blocks.
    for (int k = 0; k < sounding; ++k)
    {
        LayerState& layer = layers[k];
        // Steady needs a block longer than one sample, steady controls, a holding envelope and
        // settled velocity and glide smoothers.
        layer.steady = end - start > 1 && block.controlsSteady && layer.envelope->isHolding() &&
                       !layer.velocity->isRamping() && !layer.glide->isRamping();
        if (layer.steady)
            heldInputs[static_cast<size_t>(k)] = nextInputs(layer, start, block);
    }

    // The steady loops read local copies, which the buffer writes cannot be taken to change.
#if TOVI_FLOAT4_SSE2
    if (sounding == 2 && layers[0].steady && layers[1].steady)
    {
        // Local copies let the compiler keep the held inputs in registers across the scratch
        // writes.
        const SampleInputs held0 = heldInputs[0];
        const SampleInputs held1 = heldInputs[1];
        layers[0].held = &held0;
        layers[1].held = &held1;
        renderLayerPair<true>(layers[0], layers[1], start, end, block);
    }
    else if (sounding == 2)
    {
        renderLayerPair<false>(layers[0], layers[1], start, end, block);
    }
#else
    if (sounding == 2 && layers[0].steady && layers[1].steady)
    {
        const SampleInputs held0 = heldInputs[0];
        const SampleInputs held1 = heldInputs[1];
        layers[0].held = &held0;
        layers[1].held = &held1;
        for (int i = start; i < end; ++i)
        {
            renderLayerSample<true>(layers[0], i, block);
            renderLayerSample<true>(layers[1], i, block);
        }
    }
    else if (sounding == 2)
    {
        for (int i = start; i < end; ++i)
        {
            renderLayerSample<false>(layers[0], i, block);
            renderLayerSample<false>(layers[1], i, block);
        }
    }
#endif
    else if (sounding == 1 && layers[0].steady)
    {
        const SampleInputs held0 = heldInputs[0];
        layers[0].held = &held0;
        for (int i = start; i < end; ++i)
            renderLayerSample<true>(layers[0], i, block);
    }
    else if (sounding == 1)
    {
        for (int i = start; i < end; ++i)
            renderLayerSample<false>(layers[0], i, block);
    }

    // Each layer's advanced LFO phases go back to its own slot through its index.
    for (int k = 0; k < sounding; ++k)
        lfoPhases[static_cast<size_t>(layers[k].index)] = layers[k].phase;
}

// Body coefficients go in lanes 0 and 1 (left and right), and the note's breath coefficients in
// lanes 2 and 3.
void WaveVoice::setBodyCoefficients(float b0, float b1, float b2, float a1, float a2) noexcept
{
    const Float4* breath = breathCoefficients;
    bodyAndBreathFilter.setCoefficients(
        {joinLowHalves(Float4(b0), breath[0]), joinLowHalves(Float4(b1), breath[1]),
         joinLowHalves(Float4(b2), breath[2]), joinLowHalves(Float4(a1), breath[3]),
         joinLowHalves(Float4(a2), breath[4])});
}

float WaveVoice::bodyFrequencyAt(int i) const noexcept
{
    // A NaN frequency fails the comparison and gives the limit.
    const float f = scratchAt(i)[frequencySlot];
    const float limit = parameterConstants->bodyFrequencyLimit;
    return f < limit ? f : limit;
}

bool WaveVoice::bodyDesignHolds(float bodyFrequency) const noexcept
{
    // Exact comparison with the last design: any change in gain, rate or frequency calls for a new
    // one.
    return parameterConstants->bodyGain == bodyDesignGain && rate == bodyDesignRate &&
           bodyFrequency == bodyDesignFrequency;
}

// Reads each voice's frequency at startSample, so every voice's renderSignal must already have
// filled it. Voices whose design still holds are skipped; six that need one are designed as a call
// of four, then a call of two.
void WaveVoice::designBodies(WaveVoice* const* voices, int count, int startSample) noexcept
{
    // The voices whose first sample needs a new design, as applyBodyAndBreath would find them, four to
    // a call: the design is lane-wise, so a lane's result does not depend on the others.
    WaveVoice* waiting[4];
    alignas(16) float rates[4], frequencies[4], gains[4];
    int n = 0;
    const auto designWaiting = [&]() noexcept
    {
        // Unused lanes copy lane 0, so the four-lane design never runs on unset inputs.
        for (int k = n; k < 4; ++k)
        {
            rates[k] = rates[0];
            frequencies[k] = frequencies[0];
            gains[k] = gains[0];
        }
        const BiquadCoefficients c =
            makePeak(Float4::load(rates), Float4::load(frequencies), Float4(bodyQ), Float4::load(gains));
        alignas(16) float designed[5][4];
        c.b0.store(designed[0]);
        c.b1.store(designed[1]);
        c.b2.store(designed[2]);
        c.a1.store(designed[3]);
        c.a2.store(designed[4]);
        for (int k = 0; k < n; ++k)
        {
            for (int j = 0; j < 5; ++j)
                waiting[k]->bodyPredesign[j] = designed[j][k];
            // applyBodyAndBreathToOneSample uses the mark and clears it whether or not it installs
            // the predesign.
            waiting[k]->bodyPredesigned = true;
        }
        n = 0;
    };

    for (int v = 0; v < count; ++v)
    {
        WaveVoice& voice = *voices[v];
        const float frequency = voice.bodyFrequencyAt(startSample);
        if (voice.bodyDesignHolds(frequency))
            continue;

        waiting[n] = &voice;
        rates[n] = static_cast<float>(voice.rate);
        frequencies[n] = frequency;
        gains[n] = voice.parameterConstants->bodyGain;
        if (++n == 4)
            designWaiting();
    }
    if (n > 0)
        designWaiting();
}

void WaveVoice::applyBodyAndBreathToOneSample(juce::AudioBuffer<float>& output, int i) noexcept
{
    // The block loop below for a single sample, without its look-ahead.
    const float bodyGain = parameterConstants->bodyGain;
    const float* const scratch = scratchAt(i);
    const float bodyFrequency = bodyFrequencyAt(i);

    // The generator steps in a local copy and is written back at the end, as the block path does.
    RandomState::Words random = moduleRandomState().getWords();
    // The breath lane steps first and gives this sample's noise; the body lanes follow.
    const float noise =
        bodyAndBreathFilter
            .processLanes(Float4(0.0f, 0.0f, random.nextBipolar(), 0.0f), Float4(0.0f, 0.0f, 1.0f, 0.0f))
            .lane2();

    // A predesign from designBodies is installed when present; otherwise one lane is designed
    // here.
    if (!bodyDesignHolds(bodyFrequency))
    {
        if (bodyPredesigned)
        {
            setBodyCoefficients(bodyPredesign[0], bodyPredesign[1], bodyPredesign[2], bodyPredesign[3],
                                bodyPredesign[4]);
        }
        else
        {
            const BiquadCoefficients c = makePeak(Float4(static_cast<float>(rate)), Float4(bodyFrequency),
                                                  Float4(bodyQ), Float4(bodyGain));
            setBodyCoefficients(c.b0.lane0(), c.b1.lane0(), c.b2.lane0(), c.a1.lane0(), c.a2.lane0());
        }
        bodyDesignFrequency = bodyFrequency;
    }

    // Left and right enter lanes 0 and 1; the mask leaves lane 2's breath state as it was.
    Float4 x(scratch[stereoSlot], scratch[stereoSlot + 1], 0.0f, 0.0f);
    x = x + abs4(x) * breathNoiseDepth * noise;
    const Float4 y = bodyAndBreathFilter.processLanes(x, Float4(1.0f, 1.0f, 0.0f, 0.0f));
    output.getWritePointer(0)[i] += y.lane0();
    output.getWritePointer(1)[i] += y.lane1();

    moduleRandomState().setWords(random);
    // Any predesign is used up by this sample, so the next one-sample block starts without one.
    bodyPredesigned = false;
    bodyDesignGain = bodyGain;
    bodyDesignRate = rate;
}

void WaveVoice::applyBodyAndBreath(juce::AudioBuffer<float>& output, int start, int end) noexcept
{
    // A one-sample block takes the path that can use designBodies' predesign.
    if (end - start == 1)
    {
        applyBodyAndBreathToOneSample(output, start);
        return;
    }
    // Only one-sample blocks are designed ahead (designBodies).
    jassert(!bodyPredesigned);

    const ParameterConstants& constants = *parameterConstants;
    const float bodyGain = constants.bodyGain;
    const Float4 sampleRate(static_cast<float>(rate));
    const Float4 q(bodyQ);
    const Float4 gain(bodyGain);
    float* left = output.getWritePointer(0);
    float* right = output.getWritePointer(1);
    const float* const scratch = sampleScratch.get();

    // The peak is recomputed whenever the frequency moves (every sample
    // while anything modulates the pitch). The design is lane-wise, so one
    // call designs the peaks of four coming samples, one per lane.
    const bool designStillHolds = bodyGain == bodyDesignGain && rate == bodyDesignRate;
    float lastFrequency = designStillHolds ? bodyDesignFrequency : std::nanf("");
    const float bodyLimit = constants.bodyFrequencyLimit;
    // Samples past the block's end read as its last.
    const auto frequencyInBlock = [&](int i) noexcept
    {
        // Look-ahead past the block's end reads the last sample's frequency.
        const float f = scratch[scratchStride * std::min(i, end - 1) + frequencySlot];
        return f < bodyLimit ? f : bodyLimit;
    };
    alignas(16) float designed[5][4];
    // Starting at end puts the first sample outside any designed window.
    int designedFrom = end;
    // The generator steps in a local copy through the block's draws.
    RandomState::Words random = moduleRandomState().getWords();
    const Float4 bodyLanes(1.0f, 1.0f, 0.0f, 0.0f);
    const Float4 breathLane(0.0f, 0.0f, 1.0f, 0.0f);
    float noise = 0.0f;
    // The first sample's noise comes from a breath-only step, as in the one-sample path.
    if (start < end)
        noise = bodyAndBreathFilter.processLanes(Float4(0.0f, 0.0f, random.nextBipolar(), 0.0f), breathLane)
                    .lane2();
    for (int i = start; i < end; ++i)
    {
        const float bodyFrequency = frequencyInBlock(i);
        if (bodyFrequency != lastFrequency)
        {
            lastFrequency = bodyFrequency;
            // One design covers the changing sample and the next three. If the frequency changes
            // every sample from sample 10, samples 10 to 13 share one makePeak call and sample 14
            // starts the next.
            if (i < designedFrom || i >= designedFrom + 4)
            {
                designedFrom = i;
                const Float4 frequencies(bodyFrequency, frequencyInBlock(i + 1), frequencyInBlock(i + 2),
                                         frequencyInBlock(i + 3));
                const BiquadCoefficients c = makePeak(sampleRate, frequencies, q, gain);
                c.b0.store(designed[0]);
                c.b1.store(designed[1]);
                c.b2.store(designed[2]);
                c.a1.store(designed[3]);
                c.a2.store(designed[4]);
            }
            // Scratch is fully rendered, so the frequency predicted for a later lane is exactly
            // the one that sample reads.
            const int lane = i - designedFrom;
            setBodyCoefficients(designed[0][lane], designed[1][lane], designed[2][lane], designed[3][lane],
                                designed[4][lane]);
        }

        const float* const stereo = scratch + scratchStride * i + stereoSlot;
        Float4 x(stereo[0], stereo[1], 0.0f, 0.0f);
        x = x + abs4(x) * breathNoiseDepth * noise;
        Float4 y;
        // The next sample's noise rides in lane 2 of this filter call. Each sample thus gets one
        // breath step, in the one-sample path's order.
        if (i + 1 < end)
        {
            // The next sample's noise rides along in lane 2.
            y = bodyAndBreathFilter.process(joinLowHalves(x, Float4::inLane0(random.nextBipolar())));
            noise = y.lane2();
        }
        else
        {
            // The last sample steps only the body lanes, since no noise is needed after the block.
            y = bodyAndBreathFilter.processLanes(x, bodyLanes);
        }
        left[i] += y.lane0();
        right[i] += y.lane1();
    }
    moduleRandomState().setWords(random);
    // Recorded so the next block can tell whether the filter's design still holds.
    bodyDesignFrequency = lastFrequency;
    bodyDesignGain = bodyGain;
    bodyDesignRate = rate;
}
