/*
 * Builds biquad coefficients lane by lane, all ending in makeCoefficients, which scales by 1 / a0
 * and drops a0. Peak and shelves start from w = 2 pi f / fs. The high and low passes use the
 * prewarped K = tan(pi f / fs) and compute 1 / a0 themselves, so they pass a0 = 1.
 */
#include "dsp/core/Biquad.h"

namespace
{
constexpr float twoPi = 6.2831855f;
constexpr float pi = 3.1415927f;

Float4 squareRootOfTwo() noexcept
{
    return sqrt4(Float4(2.0f));
}

// w = 2 pi f / fs
Float4 angularFrequency(const Float4& sampleRate, const Float4& frequency) noexcept
{
    return twoPi * frequency / sampleRate;
}

// K = tan(pi f / fs), the bilinear transform's pre-warped frequency.
Float4 prewarpedFrequency(const Float4& sampleRate, const Float4& frequency) noexcept
{
    Float4 sine, cosine;
    sincos4(pi * frequency / sampleRate, sine, cosine);
    return sine / cosine;
}
} // namespace

BiquadCoefficients makeCoefficients(const Float4& b0, const Float4& b1, const Float4& b2, const Float4& a0,
                                    const Float4& a1, const Float4& a2) noexcept
{
    // 1 / a0 is computed once and multiplied in, so an a0 of 1 leaves the other coefficients
    // unchanged.
    const Float4 scale = 1.0f / a0;
    return {b0 * scale, b1 * scale, b2 * scale, a1 * scale, a2 * scale};
}

BiquadCoefficients makePeak(const Float4& sampleRate, const Float4& frequency, const Float4& q,
                            const Float4& gain) noexcept
{
    Float4 sine, cosine;
    sincos4(angularFrequency(sampleRate, frequency), sine, cosine);
    // A = sqrt(gain): a linear gain of 4 gives A = 2, and the peak's gain at frequency is A * A =
    // 4; alpha below is sin(w) / (2 Q).
    const Float4 a = sqrt4(gain);
    const Float4 alpha = sine * 0.5f / q;
    const Float4 one = Float4::one();

    return makeCoefficients(one + alpha * a, -2.0f * cosine, one - alpha * a, one + alpha / a, -2.0f * cosine,
                            one - alpha / a);
}

BiquadCoefficients makeLowShelf(const Float4& sampleRate, const Float4& frequency, const Float4& q,
                                const Float4& gain) noexcept
{
    Float4 sine, cosine;
    sincos4(angularFrequency(sampleRate, frequency), sine, cosine);
    const Float4 a = sqrt4(gain);
    // s is 2 sqrt(A) alpha, with alpha = sin(w) / (2 Q) folded in.
    const Float4 s = sqrt4(a) * sine / q;
    const Float4 aPlusOne = a + 1.0f;
    const Float4 aMinusOne = a - 1.0f;

    return makeCoefficients(a * (aPlusOne - aMinusOne * cosine + s),
                            2.0f * a * (aMinusOne - aPlusOne * cosine),
                            a * (aPlusOne - aMinusOne * cosine - s), aPlusOne + aMinusOne * cosine + s,
                            -2.0f * (aMinusOne + aPlusOne * cosine), aPlusOne + aMinusOne * cosine - s);
}

BiquadCoefficients makeHighShelf(const Float4& sampleRate, const Float4& frequency, const Float4& q,
                                 const Float4& gain) noexcept
{
    Float4 sine, cosine;
    sincos4(angularFrequency(sampleRate, frequency), sine, cosine);
    const Float4 a = sqrt4(gain);
    const Float4 s = sqrt4(a) * sine / q;
    const Float4 aPlusOne = a + 1.0f;
    const Float4 aMinusOne = a - 1.0f;

    // These are the low shelf's terms with cos(w) negated and with b1 and a1 changed in sign.
    return makeCoefficients(a * (aPlusOne + aMinusOne * cosine + s),
                            -2.0f * a * (aMinusOne + aPlusOne * cosine),
                            a * (aPlusOne + aMinusOne * cosine - s), aPlusOne - aMinusOne * cosine + s,
                            2.0f * (aMinusOne - aPlusOne * cosine), aPlusOne - aMinusOne * cosine - s);
}

BiquadCoefficients makeHighPass(const Float4& sampleRate, const Float4& frequency) noexcept
{
    const Float4 k = prewarpedFrequency(sampleRate, frequency);
    const Float4 root2 = squareRootOfTwo();
    // c is 1 / a0 of the prewarped Butterworth. Example: f = fs / 4 gives K = 1, c = 1 / (2 + sqrt
    // 2) = 0.2929, a1 = 0 and a2 = 0.1716.
    const Float4 c = 1.0f / (1.0f + root2 * k + k * k);

    return makeCoefficients(c, -2.0f * c, c, Float4::one(), 2.0f * c * (k * k - 1.0f),
                            c * (1.0f - root2 * k + k * k));
}

BiquadCoefficients makeLowPass(const Float4& sampleRate, const Float4& frequency) noexcept
{
    // n = 1 / K turns the high-pass form into a low pass. The sums of the b terms and of (1, a1,
    // a2) are both 4c, giving a gain of 1 at 0 Hz.
    const Float4 n = 1.0f / prewarpedFrequency(sampleRate, frequency);
    const Float4 root2 = squareRootOfTwo();
    const Float4 c = 1.0f / (1.0f + root2 * n + n * n);

    return makeCoefficients(c, 2.0f * c, c, Float4::one(), 2.0f * c * (1.0f - n * n),
                            c * (1.0f - root2 * n + n * n));
}

BiquadCoefficients makeLowPassWithQ(const Float4& sampleRate, const Float4& frequency,
                                    const Float4& q) noexcept
{
    const Float4 n = 1.0f / prewarpedFrequency(sampleRate, frequency);
    // d = n / Q takes the place of sqrt(2) n, so Q = 0.7071 gives makeLowPass's coefficients.
    const Float4 d = n / q;
    const Float4 c = 1.0f / (1.0f + d + n * n);

    return makeCoefficients(c, 2.0f * c, c, Float4::one(), 2.0f * c * (1.0f - n * n), c * (1.0f - d + n * n));
}
