#pragma once

#include "dsp/core/Float4.h"

// Second-order filters over four lanes: the lanes carry up to four channels, or one signal four times.

// b0, b1, b2, a1, a2, already divided by a0 (a0 is not kept). All lanes 0 when default-built.
// Filter corners stay below this fraction of the sample rate, so hosts running below 44.1 kHz stay
// stable.
constexpr double maxCornerFraction = 0.45;

struct BiquadCoefficients
{
    Float4 b0, b1, b2, a1, a2;
};

// Transposed direct form II: y = b0 x + s1; s1 = b1 x - a1 y + s2; s2 = b2 x - a2 y.
// Built with zero coefficients and state, so it outputs zeros until coefficients are set.
// One owner, one thread; process is five multiplications and four additions, no branch.
class Biquad
{
public:
    Float4 process(const Float4& x) noexcept
    {
        const BiquadCoefficients& c = coefficients;
        const Float4 y = c.b0 * x + s1;
        s1 = c.b1 * x - c.a1 * y + s2;
        s2 = c.b2 * x - c.a2 * y;
        return y;
    }

    // One step whose state moves on only in the lanes where `moving` is above 0; the others keep theirs.
    Float4 processLanes(const Float4& x, const Float4& moving) noexcept
    {
        const Float4 oldS1 = s1, oldS2 = s2;
        const Float4 y = process(x);
        s1 = selectIfLess(Float4::zero(), moving, s1, oldS1);
        s2 = selectIfLess(Float4::zero(), moving, s2, oldS2);
        return y;
    }

    // Clears the state; the coefficients stay.
    void reset() noexcept
    {
        s1 = Float4();
        s2 = Float4();
    }

    void setCoefficients(const BiquadCoefficients& newCoefficients) noexcept
    {
        coefficients = newCoefficients;
    }
    const BiquadCoefficients& getCoefficients() const noexcept { return coefficients; }

private:
    BiquadCoefficients coefficients;
    Float4 s1, s2;
};

//==============================================================================
// Coefficient makers, lane by lane in single precision, by the bilinear transform. None allocates,
// so they can run every sample. Arguments are not checked: a frequency of 0 or at or above half the
// sample rate, a Q of 0 or a gain of 0 or below give infinite or undefined coefficients.

// (b0, b1, b2, a1, a2) each multiplied by 1 / a0.
BiquadCoefficients makeCoefficients(const Float4& b0, const Float4& b1, const Float4& b2, const Float4& a0,
                                    const Float4& a1, const Float4& a2) noexcept;

// Peak, low shelf and high shelf after the Audio EQ Cookbook; gain is a linear amplitude ratio
// (1 is flat).
BiquadCoefficients makePeak(const Float4& sampleRate, const Float4& frequency, const Float4& q,
                            const Float4& gain) noexcept;
BiquadCoefficients makeLowShelf(const Float4& sampleRate, const Float4& frequency, const Float4& q,
                                const Float4& gain) noexcept;
BiquadCoefficients makeHighShelf(const Float4& sampleRate, const Float4& frequency, const Float4& q,
                                 const Float4& gain) noexcept;

// Butterworth (Q = 1/sqrt(2)): -3 dB at frequency.
BiquadCoefficients makeHighPass(const Float4& sampleRate, const Float4& frequency) noexcept;
BiquadCoefficients makeLowPass(const Float4& sampleRate, const Float4& frequency) noexcept;

BiquadCoefficients makeLowPassWithQ(const Float4& sampleRate, const Float4& frequency,
                                    const Float4& q) noexcept;
