#pragma once

#include "dsp/core/Float4.h"

#include <cstdint>

// A value that moves in a straight line to a new target over a set number of steps, one step per read.
//
// The owner picks the ramp length (setRampLength) and places the value (snapTo) before the first read;
// setTarget then starts a ramp from wherever the value is now. After setTarget(v) with ramp length
// n > 0, n reads return current + k * step for k = 1..n (the last is v up to rounding) and every
// later read returns v exactly.
//
// A ramp length of 0 or less makes a new target take effect at once: reads return it and the value
// itself is placed there, so a later ramp starts from it.
//
// States: settled (reads return the target) and ramping (getRemainingSteps() > 0).
// Used on one thread; no allocation, one comparison and at most one addition per read.
class LinearSmoother
{
public:
    // Length of the next ramp; a ramp under way keeps its own step and remaining count.
    void setRampLength(std::int32_t steps) noexcept { rampLength = steps; }

    // Settles at value at once.
    void snapTo(float value) noexcept
    {
        current = value;
        target = value;
        target4 = Float4(value);
        step = 0.0f;
        remaining = 0;
    }

    // Starts a ramp of the current ramp length towards value. Setting the target it already has does
    // not restart the ramp (a NaN never equals anything, so it always counts as new).
    void setTarget(float value) noexcept
    {
        if (value == target)
            return;

        target = value;
        target4 = Float4(value);

        if (rampLength > 0)
        {
            remaining = rampLength;
            step = (value - current) / static_cast<float>(rampLength);
        }
        else
        {
            current = value;
            step = 0.0f;
            remaining = 0;
        }
    }

    // One step: the value reached while ramping, else the target.
    float next() noexcept
    {
        if (remaining > 0)
        {
            current += step;
            --remaining;
            return current;
        }
        return target;
    }

    // One step, the result in all four lanes.
    Float4 next4() noexcept
    {
        if (remaining > 0)
        {
            current += step;
            --remaining;
            return Float4(current);
        }
        return target4;
    }

    // The value reached so far (not stepped).
    float getCurrentValue() const noexcept { return current; }
    float getTargetValue() const noexcept { return target; }
    std::int32_t getRemainingSteps() const noexcept { return remaining; }
    std::int32_t getRampLength() const noexcept { return rampLength; }
    bool isRamping() const noexcept { return remaining > 0; }

private:
    float current = 0.0f;
    float target = 0.0f;
    Float4 target4;
    float step = 0.0f;
    std::int32_t remaining = 0;
    std::int32_t rampLength = 0;
};
