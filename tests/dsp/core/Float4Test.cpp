/*
 * Checks the Float4 four-lane type. It compares the math kernels with known values and with the
 * standard library over wide ranges, then checks how they behave at and beyond their limits and
 * that each lane is computed independently. Further tests cover construction, arithmetic,
 * lane-wise functions, selects, wraps, shuffles, gather, array conversions and shared constants.
 * The last test covers the aligned allocator. Bitwise comparisons through bitsOf are used wherever
 * EXPECT_EQ would hide a difference, such as the sign of zero or a NaN pattern.
 */
#include "dsp/core/Float4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

namespace
{
// memcpy reads the float's bit pattern without breaking aliasing rules.
std::uint32_t bitsOf(float x)
{
    std::uint32_t u;
    std::memcpy(&u, &x, sizeof(u));
    return u;
}

void expectLanes(const Float4& actual, float l0, float l1, float l2, float l3)
{
    EXPECT_EQ(actual.lane0(), l0);
    EXPECT_EQ(actual.lane1(), l1);
    EXPECT_EQ(actual.lane2(), l2);
    EXPECT_EQ(actual.lane3(), l3);
}

// Unlike EXPECT_EQ, this tells 0 from -0, and it compares NaNs by their bits instead of always
// failing.
void expectBitwiseEqual(const Float4& a, const Float4& b)
{
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_EQ(bitsOf(a.lane(lane)), bitsOf(b.lane(lane))) << "lane " << lane;
}

// A std::function kernel lets the plain kernels and the lambdas that fix pow4's exponent share one
// table.
struct KernelCase
{
    const char* name;
    std::function<Float4(Float4)> kernel;
    float input;
    float expected;
    float absoluteTolerance;
};

const float pi = 3.14159265f;
} // namespace

TEST(Float4Kernels, MatchKnownValues)
{
    const KernelCase cases[] = {
        {"cos4(0)", cos4, 0.0f, 1.0f, 1e-6f},
        {"cos4(pi)", cos4, pi, -1.0f, 1e-6f},
        {"cos4(-pi)", cos4, -pi, -1.0f, 1e-6f},
        {"cos4(pi/2)", cos4, pi / 2, 0.0f, 1e-6f},
        {"sin4(pi/2)", sin4, pi / 2, 1.0f, 1e-6f},
        {"sin4(-pi/2)", sin4, -pi / 2, -1.0f, 1e-6f},
        {"sin4(0)", sin4, 0.0f, 0.0f, 0.0f},
        {"tan4(pi/4)", tan4, pi / 4, 1.0f, 1e-6f},
        {"exp4(0)", exp4, 0.0f, 1.0f, 0.0f},
        {"exp4(1)", exp4, 1.0f, 2.7182817f, 2.7182817f * 1e-6f},
        {"exp4(-1)", exp4, -1.0f, 0.36787944f, 0.36787944f * 1e-6f},
        {"log4(1)", log4, 1.0f, 0.0f, 0.0f},
        {"log4(e)", log4, 2.7182817f, 1.0f, 1e-6f},
        {"log4(0.5)", log4, 0.5f, -0.69314718f, 1e-6f},
        {"decibelsToGain4(20)", decibelsToGain4, 20.0f, 10.0f, 1e-5f},
        {"decibelsToGain4(-6)", decibelsToGain4, -6.0f, 0.50118723f, 1e-6f},
        {"pow4(0.5, 2)", [](Float4 x) { return pow4(x, Float4(2.0f)); }, 0.5f, 0.25f, 1e-6f},
        {"pow4(2, 0.5)", [](Float4 x) { return pow4(x, Float4(0.5f)); }, 2.0f, 1.4142135f, 1e-6f},
    };

    for (const auto& c : cases)
    {
        // A tolerance of 0 in a case demands an exact result, as for sin4(0), exp4(0) and log4(1).
        const Float4 result = c.kernel(Float4(c.input));
        for (int lane = 0; lane < 4; ++lane)
            EXPECT_NEAR(result.lane(lane), c.expected, c.absoluteTolerance) << c.name << " lane " << lane;
    }
}

TEST(Float4Kernels, LimitsAndInvalidInputs)
{
    // Inputs beyond ±88.37626 give bit for bit the result at that bound, so a large argument
    // yields a finite value instead of infinity.
    expectBitwiseEqual(exp4(Float4(100.0f)), exp4(Float4(88.37626f)));
    expectBitwiseEqual(exp4(Float4(-100.0f)), exp4(Float4(-88.37626f)));
    EXPECT_TRUE(std::isfinite(exp4(Float4(100.0f)).lane0()));

    // Zero, -0, negative and -infinity inputs all give the all-ones bit pattern, which is a NaN.
    const Float4 logs = log4(Float4(0.0f, -1.0f, -0.0f, -std::numeric_limits<float>::infinity()));
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_EQ(bitsOf(logs.lane(lane)), 0xFFFFFFFFu) << "lane " << lane;

    // A denormal input gives bit for bit the result for the smallest normal float, 1.1754944e-38,
    // whose log still matches std::log.
    expectBitwiseEqual(log4(Float4(1e-45f)), log4(Float4(1.1754944e-38f)));
    EXPECT_NEAR(log4(Float4(1.1754944e-38f)).lane0(), std::log(1.1754944e-38), 1e-5);
}

TEST(Float4Kernels, StayCloseToTheLibraryOverTheirRanges)
{
    double worstSine = 0, worstCosine = 0, worstTangent = 0, worstExp = 0, worstLog = 0;
    for (int i = -2000; i <= 2000; ++i)
    {
        const float x = static_cast<float>(i) * 0.0503f; // about -100 .. 100 rad
        // The lanes cover x, its negation, half of it and a hundredth of it.
        const Float4 in(x, -x, x * 0.5f, x * 0.01f);
        const Float4 s = sin4(in), c = cos4(in), t = tan4(Float4(x * 0.0155f));
        for (int lane = 0; lane < 4; ++lane)
        {
            const double v = in.lane(lane);
            worstSine = std::max(worstSine, std::abs(s.lane(lane) - std::sin(v)));
            worstCosine = std::max(worstCosine, std::abs(c.lane(lane) - std::cos(v)));
        }
        const double tv = static_cast<double>(x * 0.0155f);
        // The tangent argument stays within about ±1.56, just inside ±π/2. Its error is measured
        // relative to |tan| once that exceeds 1 and absolutely below that.
        worstTangent = std::max(worstTangent,
                                std::abs(t.lane0() - std::tan(tv)) / std::max(1.0, std::abs(std::tan(tv))));

        const float e = static_cast<float>(i) * 0.04f; // -80 .. 80
        const double exact = std::exp(static_cast<double>(e));
        // exp is judged by relative error because its results span e^-80 to e^80.
        worstExp = std::max(worstExp, std::abs(exp4(Float4(e)).lane0() - exact) / exact);

        const float l = std::pow(10.0f, static_cast<float>(i) * 0.015f); // 1e-30 .. 1e30
        worstLog = std::max(worstLog, std::abs(log4(Float4(l)).lane0() - std::log(static_cast<double>(l))));
    }
    EXPECT_LT(worstSine, 2e-7);
    EXPECT_LT(worstCosine, 2e-7);
    EXPECT_LT(worstTangent, 1e-6);
    EXPECT_LT(worstExp, 3e-7);
    EXPECT_LT(worstLog, 1e-5);
}

TEST(Float4Kernels, SineIsOddAndSinCosMatchesTheSeparateKernels)
{
    for (float x : {0.3f, 1.0f, 2.5f, 4.0f, 7.7f, 31.0f, 1000.0f})
    {
        const Float4 in(x, x * 0.5f, x * 2.0f, x * 3.0f);
        // sin4 must be odd and cos4 even bit for bit, and tan4 must equal the sincos4 quotient bit
        // for bit.
        expectBitwiseEqual(sin4(-in), -sin4(in));
        expectBitwiseEqual(cos4(-in), cos4(in));

        Float4 s, c;
        sincos4(in, s, c);
        expectBitwiseEqual(s, sin4(in));
        expectBitwiseEqual(c, cos4(in));
        expectBitwiseEqual(tan4(in), s / c);
    }
}

TEST(Float4Kernels, LanesAreIndependent)
{
    const Float4 mixed(0.5f, 3.0f, -40.0f, 80.0f);
    // abs4 keeps the log input positive. Each lane is then checked against the same value
    // broadcast to all lanes, so no lane's result depends on its neighbours.
    const Float4 e = exp4(mixed), s = sin4(mixed), l = log4(abs4(mixed));
    for (int lane = 0; lane < 4; ++lane)
    {
        const Float4 alone(mixed.lane(lane));
        EXPECT_EQ(e.lane(lane), exp4(alone).lane0());
        EXPECT_EQ(s.lane(lane), sin4(alone).lane0());
        EXPECT_EQ(l.lane(lane), log4(abs4(alone)).lane0());
    }
}

TEST(Float4Kernels, ScalarDecibelConversions)
{
    EXPECT_FLOAT_EQ(decibelsToGain(20.0f), 10.0f);
    EXPECT_NEAR(decibelsToGain(-99.0f), 1.1220185e-5f, 1e-10f);
    // decibelsToGain returns 0 from -100 dB down, while -99 dB still gives a gain. The unfloored
    // form has no such cut and is exp(dB·0.115129255), which is 10^(dB/20) because ln 10 / 20 ≈
    // 0.1151.
    EXPECT_EQ(decibelsToGain(-100.0f), 0.0f);
    EXPECT_EQ(decibelsToGain(-300.0f), 0.0f);
    EXPECT_FLOAT_EQ(decibelsToGainUnfloored(-120.0f), 1e-6f);
    EXPECT_FLOAT_EQ(decibelsToGainUnfloored(6.0f), std::exp(0.115129255f * 6.0f));
}

TEST(Float4Operations, ConstructionAndLaneAccess)
{
    expectLanes(Float4(), 0, 0, 0, 0);
    expectLanes(Float4(1, 2, 3, 4), 1, 2, 3, 4);
    expectLanes(Float4(7.5f), 7.5f, 7.5f, 7.5f, 7.5f);
    // inLane0 puts the value in lane 0 and zero in the rest.
    expectLanes(Float4::inLane0(3), 3, 0, 0, 0);
    expectLanes(Float4::one(), 1, 1, 1, 1);
    expectLanes(Float4(1, 2, 3, 4).broadcastLane0(), 1, 1, 1, 1);
    expectLanes(Float4(1, 2, 3, 4).broadcastLane2(), 3, 3, 3, 3);

    Float4 left, right;
    // splitLanes0And2 gives lane 0 and lane 2, each broadcast to all four lanes.
    splitLanes0And2(Float4(1, 2, 3, 4), left, right);
    expectLanes(left, 1, 1, 1, 1);
    expectLanes(right, 3, 3, 3, 3);

    const float source[5] = {9, 1, 2, 3, 4};
    float destination[4] = {};
    // load reads four floats starting at the given pointer, here the second element, so 9 is
    // skipped.
    Float4::load(source + 1).store(destination);
    EXPECT_EQ(destination[0], 1);
    EXPECT_EQ(destination[3], 4);
}

TEST(Float4Operations, Arithmetic)
{
    const Float4 a(1, 2, 3, 4), b(8, 6, 4, 2);
    expectLanes(a + b, 9, 8, 7, 6);
    expectLanes(a - b, -7, -4, -1, 2);
    expectLanes(a * b, 8, 12, 12, 8);
    expectLanes(b / a, 8, 3, 4.0f / 3.0f, 0.5f);
    expectLanes(a + 1.0f, 2, 3, 4, 5);
    expectLanes(1.0f - a, 0, -1, -2, -3);
    expectLanes(2.0f * a, 2, 4, 6, 8);
    expectLanes(12.0f / a, 12, 6, 4, 3);
    expectLanes(-a, -1, -2, -3, -4);
    // multiplyAdd(a, b, c) is a·b + c per lane.
    expectLanes(multiplyAdd(a, b, Float4(1.0f)), 9, 13, 13, 9);

    Float4 c = a;
    c += b;
    c *= Float4(2.0f);
    c /= 2.0f;
    c -= 1.0f;
    // Traced: (a + b)·2/2 - 1 = (9, 8, 7, 6) - 1 = (8, 7, 6, 5).
    expectLanes(c, 8, 7, 6, 5);
    EXPECT_TRUE(std::signbit((-Float4::zero()).lane0()));
}

TEST(Float4Operations, LaneFunctions)
{
    const Float4 a(-1.5f, 2.0f, -0.0f, 9.0f), b(1.0f, -3.0f, 0.5f, 9.0f);
    // In lane 2, min4 of -0 and 0.5 keeps -0, and abs4 clears that sign.
    expectLanes(min4(a, b), -1.5f, -3.0f, -0.0f, 9.0f);
    expectLanes(max4(a, b), 1.0f, 2.0f, 0.5f, 9.0f);
    expectLanes(abs4(a), 1.5f, 2.0f, 0.0f, 9.0f);
    EXPECT_FALSE(std::signbit(abs4(a).lane2()));
    expectLanes(sqrt4(Float4(4, 9, 2, 0)), 2, 3, std::sqrt(2.0f), 0);
    expectLanes(trunc4(Float4(2.7f, -2.7f, 0.4f, -0.0f)), 2, -2, 0, 0);
    // The result takes the dividend's sign, as with fmod: -7 and 3 give -1, and 7 and -3 give 1.
    expectLanes(remainder4(Float4(-7, 7.5f, 7, -7.5f), Float4(3, 2, -3, 2)), -1, 1.5f, 1, -1.5f);
}

TEST(Float4Operations, SelectsAndWraps)
{
    const Float4 a(1, 2, 3, 4), b(2, 2, 2, 2), x(10, 20, 30, 40), r(-1, -2, -3, -4);
    // Each select is lane-wise, taking x where the comparison of a with b holds and r elsewhere,
    // so lane 1 (2 vs 2) separates the strict test from the others.
    expectLanes(selectIfLess(a, b, x, r), 10, -2, -3, -4);
    expectLanes(selectIfLessOrEqual(a, b, x, r), 10, 20, -3, -4);
    expectLanes(selectIfGreaterOrEqual(a, b, x, r), -1, 20, 30, 40);

    EXPECT_TRUE(allLanesZero(Float4(0.0f, -0.0f, 0.0f, 0.0f)));
    EXPECT_FALSE(allLanesZero(Float4(0, 0, 0, 1e-30f)));
    // A NaN lane does not count as zero.
    EXPECT_FALSE(allLanesZero(Float4(std::nanf(""))));

    const Float4 length(100.0f);
    // wrapBelowZero adds the length to negative lanes (-1 → 99, -100 → 0). wrapAtLength subtracts
    // it once from lanes at or above it (100 → 0, 150 → 50).
    expectLanes(wrapBelowZero(Float4(-1, 0, 99, -100), length), 99, 0, 99, 0);
    expectLanes(wrapAtLength(Float4(99, 100, 150, 0), length), 99, 0, 50, 0);
}

TEST(Float4Operations, Shuffles)
{
    const Float4 a(1, 2, 3, 4), b(5, 6, 7, 8);
    expectLanes(rotateLeft(a), 2, 3, 4, 1);
    expectLanes(reverseLanes(a), 4, 3, 2, 1);
    // shiftIn moves a's lanes down one and takes b's lane 3 into the top. joinLowHalves gives a0
    // a1 b0 b1. pickOddLanes gives a1 b1 a3 b3. horizontalSum broadcasts the total.
    expectLanes(shiftIn(a, b), 2, 3, 4, 8);
    expectLanes(joinLowHalves(a, b), 1, 2, 5, 6);
    expectLanes(pickOddLanes(a, b), 2, 6, 4, 8);
    expectLanes(replaceLane3(a, b), 1, 2, 3, 8);
    expectLanes(horizontalSum(a), 10, 10, 10, 10);

    // Summed left to right: (1e8 + 1) rounds back to 1e8, so -1e8 then leaves 1 - 1 = 0 only in order.
    const Float4 ordered(1e8f, 1.0f, -1e8f, 1.0f);
    expectLanes(horizontalSum(ordered), 1.0f, 1.0f, 1.0f, 1.0f);
}

TEST(Float4Operations, GatherTakesEachLaneFromItsOwnElement)
{
    AlignedArray<Float4> table(allocateFloat4Array(8));
    ASSERT_NE(table, nullptr);
    for (int i = 0; i < 8; ++i)
        table[i] = Float4(10.0f * i, 10.0f * i + 1, 10.0f * i + 2, 10.0f * i + 3);

    // Lane i comes from lane i of the element its index names: element 7 gives 70 in lane 0,
    // element 0 gives 1 in lane 1, element 3 gives 32 in lane 2 and element 5 gives 53 in lane 3.
    // The Float4 overload does the same with indexes held as floats.
    expectLanes(gather(table.get(), 7, 0, 3, 5), 70, 1, 32, 53);
    expectLanes(gather(table.get(), Float4(2.0f, 4.0f, 6.0f, 1.0f)), 20, 41, 62, 13);
}

TEST(Float4Operations, ArrayConversions)
{
    const float samples[3] = {1, 2, 3};
    Float4 broadcast[3];
    broadcastToFloat4(samples, broadcast, 3);
    expectLanes(broadcast[2], 3, 3, 3, 3);

    const float left[2] = {1, 2}, right[2] = {-1, -2};
    const float* const channels[2] = {left, right};
    Float4 interleaved[4];
    // The output is sample-major: for each sample, one Float4 per channel with that channel's
    // value broadcast.
    interleaveChannelsToFloat4(channels, 2, 2, interleaved);
    expectLanes(interleaved[0], 1, 1, 1, 1);
    expectLanes(interleaved[1], -1, -1, -1, -1);
    expectLanes(interleaved[2], 2, 2, 2, 2);
    expectLanes(interleaved[3], -2, -2, -2, -2);
}

TEST(Float4Operations, SharedConstants)
{
    // float4Point707 is exactly 0.707f, not 1/√2 rounded to float.
    EXPECT_EQ(bitsOf(float4Point707.lane0()), bitsOf(0.707f));
    EXPECT_NE(float4Point707.lane0(), static_cast<float>(1.0 / std::sqrt(2.0)));
    EXPECT_NEAR(float4Point707.lane3(), 0.707000017, 1e-9);
    expectLanes(float4Half, 0.5f, 0.5f, 0.5f, 0.5f);
    expectLanes(float4Quarter, 0.25f, 0.25f, 0.25f, 0.25f);
    expectLanes(float4Zero, 0, 0, 0, 0);
}

TEST(Float4Memory, BlocksAreAlignedAndZeroed)
{
    for (std::size_t count : {std::size_t{1}, std::size_t{3}, std::size_t{1000}})
    {
        AlignedArray<Float4> array(allocateFloat4Array(count));
        ASSERT_NE(array, nullptr);
        // Blocks start on a 16-byte boundary, and even the last element or byte comes back zeroed.
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(array.get()) % 16, 0u);
        EXPECT_TRUE(allLanesZero(array[count - 1]));

        AlignedArray<unsigned char> bytes(static_cast<unsigned char*>(allocateAligned(count * 5)));
        ASSERT_NE(bytes, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(bytes.get()) % 16, 0u);
        EXPECT_EQ(bytes[count * 5 - 1], 0);
    }
    // freeAligned accepts a null pointer.
    freeAligned(nullptr);
    // The byte count for this many Float4s would exceed SIZE_MAX, and the allocator returns null
    // instead of a smaller block.
    EXPECT_EQ(allocateFloat4Array(SIZE_MAX / 8), nullptr);
}
