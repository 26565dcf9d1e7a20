/*
 * Checks LinearSmoother, which moves from its current value to a target in equal steps. setTarget
 * starts a ramp of the current ramp length, next and next4 take one step, and snapTo jumps to a
 * value and ends any ramp. The tests pin down what happens when a target or the ramp length
 * changes mid-ramp, and when the length is zero or negative.
 */
#include "dsp/core/LinearSmoother.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
std::vector<float> read(LinearSmoother& smoother, int count)
{
    std::vector<float> values;
    for (int i = 0; i < count; ++i)
        values.push_back(smoother.next());
    return values;
}

// snapTo comes before setRampLength, so the smoother starts settled with no ramp running.
LinearSmoother settledAt(float value, int rampLength)
{
    LinearSmoother smoother;
    smoother.snapTo(value);
    smoother.setRampLength(rampLength);
    return smoother;
}
} // namespace

TEST(LinearSmoother, RampsLinearlyThenHoldsTheTargetExactly)
{
    auto smoother = settledAt(0.5f, 4);
    smoother.setTarget(1.5f);
    EXPECT_TRUE(smoother.isRamping());
    // The step is (1.5 - 0.5)/4 = 0.25, and after four steps the target is held.
    EXPECT_EQ(read(smoother, 6), (std::vector<float>{0.75f, 1.0f, 1.25f, 1.5f, 1.5f, 1.5f}));
    EXPECT_FALSE(smoother.isRamping());

    smoother.setRampLength(3);
    smoother.setTarget(0.2f);
    const auto values = read(smoother, 5);
    // The last step of a ramp may round near 0.2, but from the next read on the exact target is
    // returned.
    EXPECT_NEAR(values[2], 0.2f, 1e-6f);
    EXPECT_EQ(values[3], 0.2f);
    EXPECT_EQ(values[4], 0.2f);
}

TEST(LinearSmoother, SameTargetMidRampDoesNotRestart)
{
    auto smoother = settledAt(0.0f, 4);
    smoother.setTarget(4.0f);
    smoother.next();
    // Setting the same target again mid-ramp keeps the old steps of 1. A restart from 1 toward 4
    // would give steps of 0.75 instead.
    smoother.setTarget(4.0f);
    EXPECT_EQ(read(smoother, 4), (std::vector<float>{2.0f, 3.0f, 4.0f, 4.0f}));
}

TEST(LinearSmoother, NewTargetMidRampStartsFromTheValueReached)
{
    auto smoother = settledAt(0.0f, 4);
    smoother.setTarget(4.0f);
    read(smoother, 2);
    smoother.setTarget(0.0f);
    // After two steps the value is 2. The new ramp takes the full 4 steps from there in steps of
    // 0.5.
    EXPECT_EQ(smoother.getRemainingSteps(), 4);
    EXPECT_EQ(read(smoother, 5), (std::vector<float>{1.5f, 1.0f, 0.5f, 0.0f, 0.0f}));
}

TEST(LinearSmoother, RampLengthChangeLeavesARunningRampAlone)
{
    auto smoother = settledAt(0.0f, 2);
    smoother.setTarget(1.0f);
    // The new length only applies to the next setTarget, so this ramp still finishes in 2 steps.
    smoother.setRampLength(100);
    EXPECT_EQ(read(smoother, 3), (std::vector<float>{0.5f, 1.0f, 1.0f}));
}

TEST(LinearSmoother, ZeroOrNegativeRampLengthPlacesTheValueAtTheTarget)
{
    for (int rampLength : {0, -5})
    {
        auto smoother = settledAt(0.0f, rampLength);
        smoother.setTarget(1.0f);
        EXPECT_FALSE(smoother.isRamping());
        EXPECT_EQ(read(smoother, 2), (std::vector<float>{1.0f, 1.0f}));
        EXPECT_EQ(smoother.getCurrentValue(), 1.0f);

        // A later ramp starts from where the value was placed, not from a stale one.
        smoother.setRampLength(2);
        smoother.setTarget(0.5f);
        // The ramp runs from the placed 1.0 to 0.5 in two steps of 0.25.
        EXPECT_EQ(read(smoother, 3), (std::vector<float>{0.75f, 0.5f, 0.5f}));
    }
}

TEST(LinearSmoother, StartsZeroedAndNeverDividesByZero)
{
    LinearSmoother smoother;
    // A default smoother has ramp length 0, so setTarget jumps straight to the target.
    EXPECT_EQ(smoother.getRampLength(), 0);
    EXPECT_EQ(smoother.next(), 0.0f);
    smoother.setTarget(2.0f);
    EXPECT_EQ(smoother.next(), 2.0f);
    EXPECT_TRUE(std::isfinite(smoother.getCurrentValue()));
}

TEST(LinearSmoother, FourLaneReadStepsTheSameRamp)
{
    auto smoother = settledAt(0.0f, 2);
    smoother.setTarget(1.0f);
    // next4 takes one step and broadcasts it to all lanes, which is why the following next already
    // returns 1.0.
    const Float4 first = smoother.next4();
    EXPECT_EQ(first.lane0(), 0.5f);
    EXPECT_EQ(first.lane3(), 0.5f);
    EXPECT_EQ(smoother.next(), 1.0f);
    const Float4 settled = smoother.next4();
    EXPECT_EQ(settled.lane1(), 1.0f);
    EXPECT_EQ(settled.lane2(), 1.0f);
}

TEST(LinearSmoother, JumpToSettlesAtOnce)
{
    auto smoother = settledAt(0.0f, 100);
    smoother.setTarget(1.0f);
    smoother.next();
    // snapTo mid-ramp ends the ramp and makes the value the target as well.
    smoother.snapTo(-3.0f);
    EXPECT_FALSE(smoother.isRamping());
    EXPECT_EQ(smoother.next(), -3.0f);
    EXPECT_EQ(smoother.next4().lane2(), -3.0f);
    EXPECT_EQ(smoother.getTargetValue(), -3.0f);
}
