#include "dsp/reverb/ModulatedComb.h"

void ModulatedComb::setDepth(const Float4& samples) noexcept
{
    // The swept read reaches from trunc(delay) + depth to trunc(delay) + depth + 1 samples back, which
    // must stay within 1 .. length samples.
    const Float4 deepest = max4(Float4(static_cast<float>(length - 2)) - delay, Float4::zero());
    const Float4 shallowest = max4(delay - 1.0f, Float4::zero());
    depth = min4(max4(samples, -shallowest), deepest);
}
