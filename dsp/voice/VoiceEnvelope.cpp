#include "dsp/voice/VoiceEnvelope.h"

namespace
{
constexpr float defaultSampleRate = 44100.0f;
constexpr float shapeOffset = 0.0001f;

// Construction values per stage: attack, decay, sustain, release, end.
constexpr float initialLevels[VoiceEnvelope::stageCount] = {0.0f, 1.0f, 0.2f, 0.2f, 0.0f};
constexpr float initialRates[VoiceEnvelope::stageCount] = {1.0f / 6.0f, 0.1f, 0.0f, 0.02f, 0.0f};
constexpr float initialCurves[VoiceEnvelope::stageCount] = {1.0f, 0.5f, 1.0f, 0.7f, 1.0f};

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
    rates[attackStage] = 1.0f / (rate * attackTime);
    rates[decayStage] = 1.0f / (rate * decayTime);
    rates[releaseStage] = 1.0f / (rate * releaseTime);
    levels[sustainStage] = sustainLevel;
    levels[releaseStage] = sustainLevel;
    curves[attackStage] = attackCurve;
    curves[releaseStage] = releaseCurve;
}

void VoiceEnvelope::start() noexcept
{
    active = true;
    releaseMode = false;
    holding = false;
    position = Float4::zero();
    hold = levels[attackStage];
    currentRate = rates[attackStage];
    currentCurve = curves[attackStage];
}

void VoiceEnvelope::enterRelease() noexcept
{
    if (releaseMode)
        return;

    releaseMode = true;
    holding = false;
    position = Float4(static_cast<float>(stageCount - 2));
    currentRate = rates[releaseStage];
    currentCurve = curves[releaseStage];
}

void VoiceEnvelope::setSampleRate(float rate) noexcept
{
    sampleRate = rate;
    const Float4 rate4(rate);
    rates[attackStage] = 1.0f / (rate4 * attackTime);
    rates[decayStage] = 1.0f / (rate4 * decayTime);
    rates[releaseStage] = 1.0f / (rate4 * releaseTime);
}

bool VoiceEnvelope::step(Float4& out) noexcept
{
    if (!active)
    {
        out = Float4::zero();
        return true;
    }

    // A holding envelope (every lane in sustain) never gets here: getNextSample repeats its output.

    const Float4 old = position;
    const Float4 advanced = position + currentRate;

    // At most one stage per step: a lane that would pass the end of the next
    // stage stops at that stage's start.
    const Float4 oldStage = trunc4(old);
    const Float4 nextStageStart = oldStage + 1.0f;
    position = selectIfLessOrEqual(nextStageStart + 1.0f, advanced, nextStageStart, advanced);

    const Float4 stage = trunc4(position);
    const Float4 f = position - stage + shapeOffset;
    const Float4 shape = pow4(f, currentCurve);

    if (releaseMode)
    {
        out = hold + (levels[endStage] - hold) * shape;
    }
    else
    {
        // Levels of the stage each lane is in and of the next, picked with
        // masks; a lane never holds its end stage outside release, and the
        // lookup stays inside the arrays regardless (NaN counts as stage 0).
        Float4 startLevel = levels[attackStage];
        Float4 endLevel = levels[decayStage];
        for (int s = decayStage; s <= releaseStage; ++s)
        {
            const Float4 threshold(static_cast<float>(s));
            startLevel = selectIfLessOrEqual(threshold, stage, levels[static_cast<size_t>(s)], startLevel);
            endLevel = selectIfLessOrEqual(threshold, stage, levels[static_cast<size_t>(s + 1)], endLevel);
        }
        out = startLevel + (endLevel - startLevel) * shape;
        hold = out;
        holding = allLanesZero(currentRate) && allLanesZero(position - old);
    }

    // Lanes that entered a new stage take its increment and curve.
    const Float4 entered = selectIfLess(oldStage, stage, Float4::one(), Float4::zero());
    if (!allLanesZero(entered))
    {
        for (int s = decayStage; s <= endStage; ++s)
        {
            const Float4 threshold(static_cast<float>(s));
            const Float4 here = selectIfLessOrEqual(threshold, stage, entered, Float4::zero());
            const Float4 next = selectIfLessOrEqual(threshold + 1.0f, stage, Float4::zero(), here);
            currentRate = selectIfLess(Float4::zero(), next, rates[static_cast<size_t>(s)], currentRate);
            currentCurve = selectIfLess(Float4::zero(), next, curves[static_cast<size_t>(s)], currentCurve);
        }
    }

    if (position.lane0() >= static_cast<float>(stageCount - 1))
    {
        out = Float4(0.0f, out.lane1(), out.lane2(), out.lane3());
        active = false;
        return true;
    }
    return false;
}
