#pragma once

#include "dsp/core/Biquad.h"

#include <cstdint>

// A four-lane linear ramp. Unlike LinearSmoother, setting a target always restarts the ramp, even to
// the value it already has.
class Float4Ramp
{
public:
    static constexpr std::int32_t defaultLength = 256;

    // Current and target at value, nothing remaining.
    void snapTo(const Float4& value) noexcept
    {
        current = value;
        target = value;
        step = Float4();
        remaining = 0;
    }

    // Ramp of rampLength steps from the value reached so far.
    void setTarget(const Float4& value) noexcept { startFrom(current, value); }

    // Ramp of rampLength steps from start to value.
    void startFrom(const Float4& start, const Float4& value) noexcept
    {
        current = start;
        target = value;
        remaining = rampLength;
        step = (value - current) / static_cast<float>(rampLength);
    }

    // Current and target made equal at the target, nothing remaining.
    void snapToTarget() noexcept { snapTo(target); }

    // One step: the value reached while ramping, else the target.
    Float4 next() noexcept
    {
        if (remaining > 0)
        {
            current += step;
            --remaining;
            return current;
        }
        return target;
    }

    bool isRamping() const noexcept { return remaining > 0; }
    const Float4& getCurrent() const noexcept { return current; }
    const Float4& getTarget() const noexcept { return target; }

private:
    Float4 current, target, step;
    std::int32_t remaining = 0;
    std::int32_t rampLength = defaultLength;
};

// A multi-mode biquad whose frequency, Q and gain glide to new values over 256 processed samples,
// with a bypass that fades the filter to flat.
//
// Kinds: high-pass, low shelf, peak, high shelf, low-pass (Butterworth for the two passes, which ignore
// Q and gain). A stored number that names no kind keeps the coefficients last computed.
//
// Coefficients are recomputed, and the ramps advanced by one step, on every processed sample while a
// ramp has steps left or after a type change, and at once by setType; otherwise process is a plain
// biquad step. A new target is therefore reached after exactly 256 processed samples.
//
// Bypass turns the filter into a peak whose gain glides from the gain target to 1 (flat) over 256
// samples. Switching bypass off recomputes nothing: the filter stays as it was (flat once the fade
// has ended) until a ramp or a type change makes it its type again.
//
// A frequency at or above maxCornerFraction of the rate is designed at that fraction.
//
// Built as a peak at 1000 Hz, Q 0.1, gain 1 (flat), rate 44100; the first processed sample
// recomputes for the type. One owner, one thread; nothing allocates.
class SmoothedBiquad
{
public:
    // The filter kinds, numbered as the reverb tones store them.
    enum class Kind : int
    {
        highPass = 0,
        lowShelf = 1,
        peak = 2,
        highShelf = 3,
        lowPass = 4
    };

    // The kind a stored number names. A number outside 0..4 names no kind: setType then keeps the
    // coefficients last computed.
    static constexpr Kind kindFromStored(int storedNumber) noexcept
    {
        return static_cast<Kind>(storedNumber);
    }

    SmoothedBiquad() noexcept;

    // Targets, in all lanes or per lane; each starts a 256-sample glide from the value reached so far.
    void setFrequency(const Float4& hertz) noexcept { frequency.setTarget(hertz); }
    void setQ(const Float4& newQ) noexcept { q.setTarget(newQ); }
    // Linear amplitude ratio for the shelf and peak types (1 is flat).
    void setGain(const Float4& linearGain) noexcept { gain.setTarget(linearGain); }

    // Takes effect at the next recomputation.
    void setSampleRate(const Float4& rate) noexcept { sampleRate = rate; }

    // Stores the type and recomputes at once (one ramp step); the next process recomputes once more.
    void setType(Kind newType) noexcept
    {
        type = newType;
        recompute();
    }
    Kind getType() const noexcept { return type; }

    // On: the bypass gain starts at the gain target and glides to 1 over 256 samples.
    // Off: the bypass gain is set to 1; the coefficients stay as they are.
    void setBypass(bool on) noexcept;
    bool isBypassed() const noexcept { return bypass; }

    // Clears the state, puts every ramp at its target (no glide) and recomputes the coefficients for
    // those targets.
    void snapToTargets() noexcept;

    Float4 process(const Float4& x) noexcept
    {
        recomputeIfNeeded();
        return filter.process(x);
    }

    // In: (a lane 0, a lane 1, b lane 0, b lane 1). Out: a = output lane 0 in all lanes,
    // b = output lane 2 in all lanes.
    void processStereo(Float4& a, Float4& b) noexcept
    {
        recomputeIfNeeded();
        const Float4 y = filter.process(joinLowHalves(a, b));
        splitLanes0And2(y, a, b);
    }

    const BiquadCoefficients& getCoefficients() const noexcept { return filter.getCoefficients(); }

private:
    static constexpr float defaultSampleRate = 44100.0f;
    static constexpr float defaultFrequency = 1000.0f;
    static constexpr float defaultQ = 0.1f;
    static constexpr float defaultGain = 1.0f;
    static constexpr Kind defaultType = Kind::peak;
    static constexpr Kind firstLastType = Kind::lowPass;

    void recomputeIfNeeded() noexcept
    {
        if (frequency.isRamping() || gain.isRamping() || q.isRamping() || bypassGain.isRamping() ||
            type != lastType)
        {
            lastType = type;
            recompute();
        }
    }

    void recompute() noexcept;
    // The frequency ramp's next step, kept below maxCornerFraction of the rate.
    Float4 nextCorner() noexcept;

    Biquad filter;
    BiquadCoefficients staging;
    Float4 sampleRate{defaultSampleRate};
    Float4Ramp frequency, q, gain, bypassGain;
    Kind type = defaultType;
    Kind lastType = firstLastType;
    bool bypass = false;
};
