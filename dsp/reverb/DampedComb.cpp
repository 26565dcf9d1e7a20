#include "dsp/reverb/DampedComb.h"

namespace
{
const Float4 logOfTen = log4(Float4(10.0f));
} // namespace

void DampedComb::setDamping(const Float4& hertz) noexcept
{
    constexpr float pi = 3.14159274f;
    const Float4 w = pi * 2.0f * hertz / trunc4(rate);
    const Float4 c = 2.0f - cos4(w);
    dampCoef = sqrt4(c * c - 1.0f) - c;
    onePlusDampCoef = 1.0f + dampCoef;
}

void DampedComb::setDecay(const Float4& seconds) noexcept
{
    // 10^(-3 (delay / rate) / seconds), in the operation order the tuning was made with.
    gain = exp4(logOfTen * ((delay / rate) * -3000.0f) / (seconds * 1000.0f));
}
