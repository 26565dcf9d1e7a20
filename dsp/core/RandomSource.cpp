#include "dsp/core/RandomSource.h"

namespace
{
// Constant-initialised, so it holds its seed before any other code of the module runs.
RandomState randomState;
} // namespace

RandomState& moduleRandomState() noexcept
{
    return randomState;
}
