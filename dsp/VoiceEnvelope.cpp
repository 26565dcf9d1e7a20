/*
 * Runs a four-lane envelope over five stages by a fractional position: its whole part is the
 * stage, and its fraction, raised to the stage's curve, blends that stage's level into the next.
 * setNote and setSampleRate turn times into per-sample rates, start and enterRelease place the
 * position, and getNextSample advances it, swapping in a stage's rate and curve as each lane
 * enters it. Release fades from hold, the last output before release, to the end level.
 */
#include "dsp/VoiceEnvelope.h"

#include <algorithm>

namespace
{
constexpr float defaultSampleRate = 44100.0f;
// Added to the fraction before pow4, whose log4 gives a NaN at 0, so a lane at a stage start gets
// 0.0001^curve instead.
constexpr float shapeOffset = 0.0001f;

// Construction values per stage: attack, decay, sustain, release, end.
constexpr float initialLevels[VoiceEnvelope::stageCount] = {0.0f, 1.0f, 0.2f, 0.2f, 0.0f};
// The sustain rate of 0 keeps a lane in sustain until enterRelease moves it.
constexpr float initialRates[VoiceEnvelope::stageCount] = {1.0f / 6.0f, 0.1f, 0.0f, 0.02f, 0.0f};
constexpr float initialCurves[VoiceEnvelope::stageCount] = {1.0f, 0.5f, 1.0f, 0.7f, 1.0f};

// Stage of each lane as an index into the five-entry arrays; NaN and
// out-of-range positions land on the nearest valid stage.
void stagesOf(const Float4& position, int (&stage)[4]) noexcept
{
    alignas(16) float lanes[4];
    position.store(lanes);
    for (int lane = 0; lane < 4; ++lane)
    {
        const float p = lanes[lane];
        stage[lane] =
            p >= 0.0f ? static_cast<int>(std::min(p, static_cast<float>(VoiceEnvelope::endStage))) : 0;
    }
}
} // namespace

VoiceEnvelope::VoiceEnvelope() noexcept : sampleRate(defaultSampleRate)
{
    for (int s = 0; s < stageCount; ++s)
    {
        levels[static_cast<size_t>(s)] = Float4(initialLevels[s]);
        rates[static_cast<size_t>(s)] = Float4(initialRates[s]);
        curves[static_cast<size_t>(s)] = Float4(initialCurves[s]);
    }

    // Times matching the construction increments at the default rate, so a
    // rate change before the first note keeps them consistent.
    attackTime = Float4(1.0f / (defaultSampleRate * initialRates[attackStage]));
    decayTime = Float4(1.0f / (defaultSampleRate * initialRates[decayStage]));
    sustainLevel = Float4(initialLevels[sustainStage]);
    releaseTime = Float4(1.0f / (defaultSampleRate * initialRates[releaseStage]));
    hold = levels[attackStage];
    currentRate = rates[attackStage];
    currentCurve = curves[attackStage];
}

void VoiceEnvelope::setNote(const Float4& newAttackTime, const Float4& newDecayTime,
                            const Float4& newSustainLevel, const Float4& newReleaseTime,
                            const Float4& attackCurve, const Float4& releaseCurve) noexcept
{
    attackTime = newAttackTime;
    decayTime = newDecayTime;
    sustainLevel = newSustainLevel;
    releaseTime = newReleaseTime;

    const Float4 rate(sampleRate);
    // Rates are stage fractions per sample: 0.01 s at 48 kHz gives 1 / 480, so the stage takes 480
    // samples. A time of 0 gives an infinite rate, which getNextSample turns into a jump to the
    // next stage start.
    rates[attackStage] = 1.0f / (rate * attackTime);
    rates[decayStage] = 1.0f / (rate * decayTime);
    rates[releaseStage] = 1.0f / (rate * releaseTime);
    // Equal sustain and release levels keep the sustain stage flat.
    levels[sustainStage] = sustainLevel;
    levels[releaseStage] = sustainLevel;
    curves[attackStage] = attackCurve;
    curves[releaseStage] = releaseCurve;
}

void VoiceEnvelope::start() noexcept
{
    active = true;
    releaseMode = false;
    position = Float4::zero();
    hold = levels[attackStage];
    currentRate = rates[attackStage];
    currentCurve = curves[attackStage];
}

void VoiceEnvelope::enterRelease() noexcept
{
    // A repeat call would restart the fade, so the guard keeps the running one.
    if (releaseMode)
        return;

    releaseMode = true;
    // Every lane jumps to the release stage start, whatever stage it was in.
    position = Float4(static_cast<float>(stageCount - 2));
    currentRate = rates[releaseStage];
    currentCurve = curves[releaseStage];
}

void VoiceEnvelope::setSampleRate(float rate) noexcept
{
    sampleRate = rate;
    const Float4 rate4(rate);
    // The times are kept, so stage lengths in seconds survive a rate change. currentRate is not
    // touched, so a running stage keeps its old rate until the lane enters the next stage.
    rates[attackStage] = 1.0f / (rate4 * attackTime);
    rates[decayStage] = 1.0f / (rate4 * decayTime);
    rates[releaseStage] = 1.0f / (rate4 * releaseTime);
}

bool VoiceEnvelope::getNextSample(Float4& out) noexcept
{
    if (!active)
    {
        out = Float4::zero();
        return true;
    }

    const Float4 old = position;
    const Float4 advanced = position + currentRate;

    // At most one stage per step: a lane that would pass the end of the next
    // stage stops at that stage's start.
    const Float4 nextStageStart = trunc4(old) + 1.0f;
    // Example: old 0.9 and rate 2.5 give advanced 3.4; since 2 <= 3.4, the lane stops at 1.0, the
    // decay start.
    position = selectIfLessOrEqual(nextStageStart + 1.0f, advanced, nextStageStart, advanced);

    const Float4 f = position - trunc4(position) + shapeOffset;
    const Float4 shape = pow4(f, currentCurve);

    int stage[4];
    stagesOf(position, stage);

    if (releaseMode)
    {
        // hold is not updated here, so every release sample fades from the same start level.
        out = hold + (levels[endStage] - hold) * shape;
    }
    else
    {
        // A lane never holds its end stage outside release; the pair lookup
        // stays inside the arrays regardless.
        int from[4], to[4];
        for (int lane = 0; lane < 4; ++lane)
        {
            from[lane] = std::min(stage[lane], releaseStage);
            to[lane] = from[lane] + 1;
        }
        const Float4 startLevel = gather(levels.data(), from[0], from[1], from[2], from[3]);
        const Float4 endLevel = gather(levels.data(), to[0], to[1], to[2], to[3]);
        out = startLevel + (endLevel - startLevel) * shape;
        hold = out;
    }

    int oldStage[4];
    stagesOf(old, oldStage);
    // Lanes whose stage rose take that stage's rate and curve; the rest keep theirs.
    if (stage[0] > oldStage[0] || stage[1] > oldStage[1] || stage[2] > oldStage[2] || stage[3] > oldStage[3])
    {
        int source[4];
        for (int lane = 0; lane < 4; ++lane)
            source[lane] = stage[lane] > oldStage[lane] ? stage[lane] : -1;

        alignas(16) float rateLanes[4], curveLanes[4];
        currentRate.store(rateLanes);
        currentCurve.store(curveLanes);
        for (int lane = 0; lane < 4; ++lane)
        {
            if (source[lane] >= 0)
            {
                rateLanes[lane] = rates[static_cast<size_t>(source[lane])].lane(lane);
                curveLanes[lane] = curves[static_cast<size_t>(source[lane])].lane(lane);
            }
        }
        currentRate = Float4::load(rateLanes);
        currentCurve = Float4::load(curveLanes);
    }

    // Only lane 0 ends the envelope: its output is forced to 0, the other lanes keep this sample's
    // value, and later calls give zeros and return true.
    if (position.lane0() >= static_cast<float>(stageCount - 1))
    {
        out = Float4(0.0f, out.lane1(), out.lane2(), out.lane3());
        active = false;
        return true;
    }
    return false;
}
