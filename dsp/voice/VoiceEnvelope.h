#pragma once

#include "dsp/core/Float4.h"

#include <array>

// The four-lane multi-stage envelope of one unison layer: lane 0 gain,
// 1 pitch, 2 vowel, 3 dynamics. Each lane runs through five stages (attack,
// decay, sustain, release, end); per lane the position's whole part is the
// stage and its fraction the progress through it, shaped by a power curve.
// Only the gain lane decides when the envelope has finished.
//
// A lane advances at most one stage per sample: an increment of a stage or
// more (a very short, velocity-shortened attack) stops the lane at the start
// of the next stage, so even the shortest attack reaches its peak and sounds.
class VoiceEnvelope
{
public:
    static constexpr int stageCount = 5;
    static constexpr int attackStage = 0;
    static constexpr int decayStage = 1;
    static constexpr int sustainStage = 2;
    static constexpr int releaseStage = 3;
    static constexpr int endStage = 4;

    static constexpr int gainLane = 0;
    static constexpr int pitchLane = 1;
    static constexpr int vowelLane = 2;
    static constexpr int dynamicsLane = 3;

    VoiceEnvelope() noexcept;

    // The note's stage times (seconds), sustain level and the attack and
    // release curves; the increments follow from the current sample rate.
    void setNote(const Float4& attackTime, const Float4& decayTime, const Float4& sustainLevel,
                 const Float4& releaseTime, const Float4& attackCurve, const Float4& releaseCurve) noexcept;

    void start() noexcept;
    void enterRelease() noexcept;
    void switchOff() noexcept { active = false; }

    // Recomputes the attack, decay and release increments from the stored
    // times; a lane keeps its current stage's increment until it moves on.
    void setSampleRate(float rate) noexcept;

    // One step. Returns true when the envelope has finished (or was idle). A holding envelope's step
    // is inline: voices step it every sample of short blocks.
    bool getNextSample(Float4& out) noexcept
    {
        if (active && holding)
        {
            out = hold;
            return false;
        }
        return step(out);
    }

    bool isActive() const noexcept { return active; }
    bool isInRelease() const noexcept { return releaseMode; }
    // Active and holding: every later step returns the same output and changes nothing, until the
    // next start() or enterRelease().
    bool isHolding() const noexcept { return active && holding; }
    const Float4& getPosition() const noexcept { return position; }
    const Float4& getRate(int stage) const noexcept { return rates[static_cast<size_t>(stage)]; }
    const Float4& getLevel(int stage) const noexcept { return levels[static_cast<size_t>(stage)]; }
    const Float4& getCurve(int stage) const noexcept { return curves[static_cast<size_t>(stage)]; }
    const Float4& getAttackTime() const noexcept { return attackTime; }
    const Float4& getDecayTime() const noexcept { return decayTime; }
    const Float4& getSustainLevel() const noexcept { return sustainLevel; }
    const Float4& getReleaseTime() const noexcept { return releaseTime; }

private:
    bool step(Float4& out) noexcept;

    std::array<Float4, stageCount> levels;
    std::array<Float4, stageCount> rates;
    std::array<Float4, stageCount> curves;
    Float4 position;
    bool releaseMode = false;
    Float4 hold;
    Float4 currentRate;
    Float4 currentCurve;
    float sampleRate;
    Float4 attackTime;
    Float4 decayTime;
    Float4 sustainLevel;
    Float4 releaseTime;
    bool active = false;
    bool holding = false; // no lane moved last step and none will: the output repeats
};
