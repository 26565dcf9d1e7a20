#include "dsp/ModulatedComb.h"

void ModulatedComb::setDepth(const Float4& samples) noexcept
{
    // The swept read reaches trunc(delay) + depth + 1 samples back, which the line must hold.
    const Float4 limit = max4(Float4(static_cast<float>(length - 2)) - delay, Float4::zero());
    depth = min4(max4(samples, -limit), limit);
}
