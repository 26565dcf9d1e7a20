#pragma once

// Float4: four float32 lanes processed together, the value type of nearly all signal processing.
//
// Lane 0 comes first. Every operation is lane-wise unless its comment says otherwise (shuffles,
// horizontalSum, allLanesZero, gather). On x86-64 each operation is a handful of SSE2 instructions;
// other CPUs get a plain four-float implementation with the same results.
//
// The kernels (cos4, sin4, sincos4, tan4, exp4, log4, pow4, decibelsToGain4) are Cephes
// single-precision approximations evaluated with masks instead of branches, so four unrelated
// values cost the same as one. Their operation order and float32 constants are fixed: results are
// reproducible across builds (the project compiles with -ffp-contract=off and without fast-math).
//
// Contents:
//   construction    Float4() (all 0), Float4(l0, l1, l2, l3), Float4(x) / fill(x), inLane0, zero, one,
//                   load, store
//   lane access     lane0 .. lane3, lane(i), broadcastLane0, broadcastLane2, splitLanes0And2
//   arithmetic      + - * / (a float allowed on either side), += -= *=, /= float, unary -, multiplyAdd
//   lane functions  min4, max4, abs4, sqrt4, trunc4, remainder4
//   select          selectIfLess, selectIfLessOrEqual, selectIfGreaterOrEqual, allLanesZero
//   wraps           wrapBelowZero, wrapAtLength
//   shuffles        rotateLeft, reverseLanes, shiftIn, joinLowHalves, pickOddLanes, replaceLane3,
//                   horizontalSum
//   gather          gather(array, i0, i1, i2, i3), gather(array, indices)
//   arrays          broadcastToFloat4, interleaveChannelsToFloat4
//   kernels         cos4, sin4, sincos4, tan4, exp4, log4, pow4, decibelsToGain4
//   scalars         decibelsToGain, decibelsToGainUnfloored
//   constants       float4Point707, float4Half, float4Quarter, float4Zero
//   memory          allocateAligned, allocateFloat4Array, freeAligned, AlignedArray<T>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

// Define TOVI_FLOAT4_SSE2 as 0 to build the portable version on x86 too.
#ifndef TOVI_FLOAT4_SSE2
#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define TOVI_FLOAT4_SSE2 1
#else
#define TOVI_FLOAT4_SSE2 0
#endif
#endif

#if TOVI_FLOAT4_SSE2
#include <emmintrin.h>
#endif

struct alignas(16) Float4
{
#if TOVI_FLOAT4_SSE2
    __m128 v;
    explicit Float4(__m128 raw) noexcept : v(raw) {}
#else
    float v[4];
#endif

    // All lanes 0.
    Float4() noexcept : Float4(0.0f) {}

    Float4(float lane0, float lane1, float lane2, float lane3) noexcept
#if TOVI_FLOAT4_SSE2
        : v(_mm_setr_ps(lane0, lane1, lane2, lane3)){}
#else
        : v{lane0, lane1, lane2, lane3}
    {
    }
#endif

          // One value in all four lanes.
          explicit Float4(float all) noexcept
#if TOVI_FLOAT4_SSE2
        : v(_mm_set1_ps(all)){}
#else
        : v{all, all, all, all}
    {
    }
#endif

          static Float4 fill(float all) noexcept
    {
        return Float4(all);
    }
    // value in lane 0, 0 in the others.
    static Float4 inLane0(float value) noexcept
    {
        return Float4(value, 0.0f, 0.0f, 0.0f);
    }
    static Float4 zero() noexcept
    {
        return Float4(0.0f);
    }
    static Float4 one() noexcept
    {
        return Float4(1.0f);
    }

    // Four consecutive floats, any alignment.
    static Float4 load(const float* source) noexcept
    {
#if TOVI_FLOAT4_SSE2
        return Float4(_mm_loadu_ps(source));
#else
        return Float4(source[0], source[1], source[2], source[3]);
#endif
    }

    void store(float* destination) const noexcept
    {
#if TOVI_FLOAT4_SSE2
        _mm_storeu_ps(destination, v);
#else
        std::memcpy(destination, v, sizeof(v));
#endif
    }

    float lane0() const noexcept
    {
#if TOVI_FLOAT4_SSE2
        return _mm_cvtss_f32(v);
#else
        return v[0];
#endif
    }
    float lane1() const noexcept
    {
#if TOVI_FLOAT4_SSE2
        return _mm_cvtss_f32(_mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1)));
#else
        return v[1];
#endif
    }
    float lane2() const noexcept
    {
#if TOVI_FLOAT4_SSE2
        return _mm_cvtss_f32(_mm_movehl_ps(v, v));
#else
        return v[2];
#endif
    }
    float lane3() const noexcept
    {
#if TOVI_FLOAT4_SSE2
        return _mm_cvtss_f32(_mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 3, 3, 3)));
#else
        return v[3];
#endif
    }

    // Lane chosen at run time (0 to 3); prefer lane0() ... lane3() in inner loops.
    float lane(int index) const noexcept
    {
        alignas(16) float lanes[4];
        store(lanes);
        return lanes[index & 3];
    }

    // Lane 0 copied to all lanes.
    Float4 broadcastLane0() const noexcept
    {
#if TOVI_FLOAT4_SSE2
        return Float4(_mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 0, 0, 0)));
#else
        return Float4(v[0]);
#endif
    }

    // Lane 2 copied to all lanes.
    Float4 broadcastLane2() const noexcept
    {
#if TOVI_FLOAT4_SSE2
        return Float4(_mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 2, 2, 2)));
#else
        return Float4(v[2]);
#endif
    }

    Float4& operator+=(const Float4& other) noexcept;
    Float4& operator-=(const Float4& other) noexcept;
    Float4& operator*=(const Float4& other) noexcept;
    Float4& operator+=(float other) noexcept;
    Float4& operator-=(float other) noexcept;
    Float4& operator*=(float other) noexcept;
    Float4& operator/=(float other) noexcept;
};

static_assert(sizeof(Float4) == 16, "Float4 is exactly four floats");
static_assert(alignof(Float4) == 16, "Float4 is 16-byte aligned wherever it is stored");

// Splits a left-left-right-right value: left gets lane 0 in all lanes, right gets lane 2.
inline void splitLanes0And2(const Float4& x, Float4& lane0Everywhere, Float4& lane2Everywhere) noexcept
{
    lane0Everywhere = x.broadcastLane0();
    lane2Everywhere = x.broadcastLane2();
}

//==============================================================================
// Arithmetic

#if TOVI_FLOAT4_SSE2
#define TOVI_FLOAT4_BINARY(name, sseOp, scalarExpr)                                                          \
    inline Float4 name(const Float4& a, const Float4& b) noexcept                                            \
    {                                                                                                        \
        return Float4(sseOp(a.v, b.v));                                                                      \
    }
#else
#define TOVI_FLOAT4_BINARY(name, sseOp, scalarExpr)                                                          \
    inline Float4 name(const Float4& a, const Float4& b) noexcept                                            \
    {                                                                                                        \
        Float4 r;                                                                                            \
        for (int i = 0; i < 4; ++i)                                                                          \
        {                                                                                                    \
            const float x = a.v[i], y = b.v[i];                                                              \
            r.v[i] = (scalarExpr);                                                                           \
        }                                                                                                    \
        return r;                                                                                            \
    }
#endif

TOVI_FLOAT4_BINARY(operator+, _mm_add_ps, x + y)
TOVI_FLOAT4_BINARY(operator-, _mm_sub_ps, x - y)
TOVI_FLOAT4_BINARY(operator*, _mm_mul_ps, x* y)
TOVI_FLOAT4_BINARY(operator/, _mm_div_ps, x / y)
// Same rule as the SSE instruction: b wherever a < b is false (also when either is NaN).
TOVI_FLOAT4_BINARY(min4, _mm_min_ps, x < y ? x : y)
TOVI_FLOAT4_BINARY(max4, _mm_max_ps, x > y ? x : y)

#undef TOVI_FLOAT4_BINARY

inline Float4 operator+(const Float4& a, float b) noexcept
{
    return a + Float4(b);
}
inline Float4 operator-(const Float4& a, float b) noexcept
{
    return a - Float4(b);
}
inline Float4 operator*(const Float4& a, float b) noexcept
{
    return a * Float4(b);
}
inline Float4 operator/(const Float4& a, float b) noexcept
{
    return a / Float4(b);
}
inline Float4 operator+(float a, const Float4& b) noexcept
{
    return Float4(a) + b;
}
inline Float4 operator-(float a, const Float4& b) noexcept
{
    return Float4(a) - b;
}
inline Float4 operator*(float a, const Float4& b) noexcept
{
    return Float4(a) * b;
}
inline Float4 operator/(float a, const Float4& b) noexcept
{
    return Float4(a) / b;
}

inline Float4& Float4::operator+=(const Float4& other) noexcept
{
    return *this = *this + other;
}
inline Float4& Float4::operator-=(const Float4& other) noexcept
{
    return *this = *this - other;
}
inline Float4& Float4::operator*=(const Float4& other) noexcept
{
    return *this = *this * other;
}
inline Float4& Float4::operator+=(float other) noexcept
{
    return *this = *this + other;
}
inline Float4& Float4::operator-=(float other) noexcept
{
    return *this = *this - other;
}
inline Float4& Float4::operator*=(float other) noexcept
{
    return *this = *this * other;
}
inline Float4& Float4::operator/=(float other) noexcept
{
    return *this = *this / other;
}

// Sign flip (0 - x would turn +0 into +0; negation gives -0).
inline Float4 operator-(const Float4& a) noexcept
{
#if TOVI_FLOAT4_SSE2
    return Float4(_mm_xor_ps(a.v, _mm_set1_ps(-0.0f)));
#else
    return Float4(-a.v[0], -a.v[1], -a.v[2], -a.v[3]);
#endif
}

// a * b + c, rounded twice (never fused).
inline Float4 multiplyAdd(const Float4& a, const Float4& b, const Float4& c) noexcept
{
    return a * b + c;
}

//==============================================================================
// Bit-level helpers the kernels and selects are built from. Masks are all-ones or all-zero per lane.

namespace float4detail
{
#if TOVI_FLOAT4_SSE2
struct Int4
{
    __m128i v;
};
inline Int4 int4(std::int32_t all) noexcept
{
    return {_mm_set1_epi32(all)};
}
inline Int4 truncateToInt(const Float4& a) noexcept
{
    return {_mm_cvttps_epi32(a.v)};
}
inline Float4 toFloat(Int4 a) noexcept
{
    return Float4(_mm_cvtepi32_ps(a.v));
}
inline Int4 bitsOf(const Float4& a) noexcept
{
    return {_mm_castps_si128(a.v)};
}
inline Float4 fromBits(Int4 a) noexcept
{
    return Float4(_mm_castsi128_ps(a.v));
}
inline Int4 addInt(Int4 a, Int4 b) noexcept
{
    return {_mm_add_epi32(a.v, b.v)};
}
inline Int4 subtractInt(Int4 a, Int4 b) noexcept
{
    return {_mm_sub_epi32(a.v, b.v)};
}
inline Int4 andInt(Int4 a, Int4 b) noexcept
{
    return {_mm_and_si128(a.v, b.v)};
}
// ~a & b
inline Int4 andNotInt(Int4 a, Int4 b) noexcept
{
    return {_mm_andnot_si128(a.v, b.v)};
}
inline Int4 equalInt(Int4 a, Int4 b) noexcept
{
    return {_mm_cmpeq_epi32(a.v, b.v)};
}
template <int bits>
inline Int4 shiftLeft(Int4 a) noexcept
{
    return {_mm_slli_epi32(a.v, bits)};
}
template <int bits>
inline Int4 shiftRightLogical(Int4 a) noexcept
{
    return {_mm_srli_epi32(a.v, bits)};
}

inline Float4 andBits(const Float4& a, const Float4& b) noexcept
{
    return Float4(_mm_and_ps(a.v, b.v));
}
inline Float4 orBits(const Float4& a, const Float4& b) noexcept
{
    return Float4(_mm_or_ps(a.v, b.v));
}
inline Float4 xorBits(const Float4& a, const Float4& b) noexcept
{
    return Float4(_mm_xor_ps(a.v, b.v));
}
// ~mask & a
inline Float4 andNotBits(const Float4& mask, const Float4& a) noexcept
{
    return Float4(_mm_andnot_ps(mask.v, a.v));
}
inline Float4 lessMask(const Float4& a, const Float4& b) noexcept
{
    return Float4(_mm_cmplt_ps(a.v, b.v));
}
inline Float4 lessEqualMask(const Float4& a, const Float4& b) noexcept
{
    return Float4(_mm_cmple_ps(a.v, b.v));
}
inline Float4 greaterMask(const Float4& a, const Float4& b) noexcept
{
    return Float4(_mm_cmpgt_ps(a.v, b.v));
}
inline Float4 equalMask(const Float4& a, const Float4& b) noexcept
{
    return Float4(_mm_cmpeq_ps(a.v, b.v));
}
inline bool allLanesSet(const Float4& mask) noexcept
{
    return _mm_movemask_ps(mask.v) == 0xF;
}
#else
struct Int4
{
    std::int32_t v[4];
};

inline std::uint32_t floatBits(float x) noexcept
{
    std::uint32_t u;
    std::memcpy(&u, &x, sizeof(u));
    return u;
}
inline float floatFromBits(std::uint32_t u) noexcept
{
    float x;
    std::memcpy(&x, &u, sizeof(x));
    return x;
}
inline std::int32_t toInt32(std::uint32_t u) noexcept
{
    std::int32_t i;
    std::memcpy(&i, &u, sizeof(i));
    return i;
}
// Out-of-range and NaN lanes give INT32_MIN, as the SSE conversion does.
inline std::int32_t truncateLane(float x) noexcept
{
    return (x >= -2147483648.0f && x < 2147483648.0f) ? static_cast<std::int32_t>(x) : INT32_MIN;
}

#define TOVI_INT4_MAP(expr)                                                                                  \
    Int4 r;                                                                                                  \
    for (int i = 0; i < 4; ++i)                                                                              \
        r.v[i] = (expr);                                                                                     \
    return r;
#define TOVI_FLOAT4_BITS_MAP(expr)                                                                           \
    Float4 r;                                                                                                \
    for (int i = 0; i < 4; ++i)                                                                              \
        r.v[i] = floatFromBits(expr);                                                                        \
    return r;

inline Int4 int4(std::int32_t all) noexcept
{
    return {{all, all, all, all}};
}
inline Int4 truncateToInt(const Float4& a) noexcept
{
    TOVI_INT4_MAP(truncateLane(a.v[i]))
}
inline Float4 toFloat(Int4 a) noexcept
{
    return Float4(static_cast<float>(a.v[0]), static_cast<float>(a.v[1]), static_cast<float>(a.v[2]),
                  static_cast<float>(a.v[3]));
}
inline Int4 bitsOf(const Float4& a) noexcept
{
    TOVI_INT4_MAP(toInt32(floatBits(a.v[i])))
}
inline Float4 fromBits(Int4 a) noexcept
{
    TOVI_FLOAT4_BITS_MAP(static_cast<std::uint32_t>(a.v[i]))
}
inline Int4 addInt(Int4 a, Int4 b) noexcept
{
    TOVI_INT4_MAP(toInt32(static_cast<std::uint32_t>(a.v[i]) + static_cast<std::uint32_t>(b.v[i])))
}
inline Int4 subtractInt(Int4 a, Int4 b) noexcept
{
    TOVI_INT4_MAP(toInt32(static_cast<std::uint32_t>(a.v[i]) - static_cast<std::uint32_t>(b.v[i])))
}
inline Int4 andInt(Int4 a, Int4 b) noexcept
{
    TOVI_INT4_MAP(a.v[i] & b.v[i])
}
inline Int4 andNotInt(Int4 a, Int4 b) noexcept
{
    TOVI_INT4_MAP(~a.v[i] & b.v[i])
}
inline Int4 equalInt(Int4 a, Int4 b) noexcept
{
    TOVI_INT4_MAP(a.v[i] == b.v[i] ? -1 : 0)
}
template <int bits>
inline Int4 shiftLeft(Int4 a) noexcept
{
    TOVI_INT4_MAP(toInt32(static_cast<std::uint32_t>(a.v[i]) << bits))
}
template <int bits>
inline Int4 shiftRightLogical(Int4 a) noexcept
{
    TOVI_INT4_MAP(toInt32(static_cast<std::uint32_t>(a.v[i]) >> bits))
}

inline Float4 andBits(const Float4& a, const Float4& b) noexcept
{
    TOVI_FLOAT4_BITS_MAP(floatBits(a.v[i]) & floatBits(b.v[i]))
}
inline Float4 orBits(const Float4& a, const Float4& b) noexcept
{
    TOVI_FLOAT4_BITS_MAP(floatBits(a.v[i]) | floatBits(b.v[i]))
}
inline Float4 xorBits(const Float4& a, const Float4& b) noexcept
{
    TOVI_FLOAT4_BITS_MAP(floatBits(a.v[i]) ^ floatBits(b.v[i]))
}
inline Float4 andNotBits(const Float4& mask, const Float4& a) noexcept
{
    TOVI_FLOAT4_BITS_MAP(~floatBits(mask.v[i]) & floatBits(a.v[i]))
}
inline Float4 lessMask(const Float4& a, const Float4& b) noexcept
{
    TOVI_FLOAT4_BITS_MAP(a.v[i] < b.v[i] ? 0xFFFFFFFFu : 0u)
}
inline Float4 lessEqualMask(const Float4& a, const Float4& b) noexcept
{
    TOVI_FLOAT4_BITS_MAP(a.v[i] <= b.v[i] ? 0xFFFFFFFFu : 0u)
}
inline Float4 greaterMask(const Float4& a, const Float4& b) noexcept
{
    TOVI_FLOAT4_BITS_MAP(a.v[i] > b.v[i] ? 0xFFFFFFFFu : 0u)
}
inline Float4 equalMask(const Float4& a, const Float4& b) noexcept
{
    TOVI_FLOAT4_BITS_MAP(a.v[i] == b.v[i] ? 0xFFFFFFFFu : 0u)
}
inline bool allLanesSet(const Float4& mask) noexcept
{
    return (floatBits(mask.v[0]) & floatBits(mask.v[1]) & floatBits(mask.v[2]) & floatBits(mask.v[3])) != 0;
}

#undef TOVI_INT4_MAP
#undef TOVI_FLOAT4_BITS_MAP
#endif

inline Float4 signBitMask() noexcept
{
    return fromBits(int4(INT32_MIN));
}

// mask ? ifSet : ifClear, lane by lane.
inline Float4 blend(const Float4& mask, const Float4& ifSet, const Float4& ifClear) noexcept
{
    return orBits(andBits(mask, ifSet), andNotBits(mask, ifClear));
}
} // namespace float4detail

//==============================================================================
// Lane functions

// Sign bits cleared.
inline Float4 abs4(const Float4& a) noexcept
{
    return float4detail::andNotBits(float4detail::signBitMask(), a);
}

inline Float4 sqrt4(const Float4& a) noexcept
{
#if TOVI_FLOAT4_SSE2
    return Float4(_mm_sqrt_ps(a.v));
#else
    return Float4(std::sqrt(a.v[0]), std::sqrt(a.v[1]), std::sqrt(a.v[2]), std::sqrt(a.v[3]));
#endif
}

// Towards zero, through int32: only meaningful for |a| < 2^31.
inline Float4 trunc4(const Float4& a) noexcept
{
    return float4detail::toFloat(float4detail::truncateToInt(a));
}

// a - trunc(a / b) * b: the remainder keeps the sign of a (-7 by 3 gives -1).
inline Float4 remainder4(const Float4& a, const Float4& b) noexcept
{
    return a - trunc4(a / b) * b;
}

//==============================================================================
// Comparison and select: each returns r with x put in the lanes where the comparison holds.

// (a < b) ? x : r
inline Float4 selectIfLess(const Float4& a, const Float4& b, const Float4& x, const Float4& r) noexcept
{
    return float4detail::blend(float4detail::lessMask(a, b), x, r);
}

// (a <= b) ? x : r
inline Float4 selectIfLessOrEqual(const Float4& a, const Float4& b, const Float4& x, const Float4& r) noexcept
{
    return float4detail::blend(float4detail::lessEqualMask(a, b), x, r);
}

// (b <= a) ? x : r
inline Float4 selectIfGreaterOrEqual(const Float4& a, const Float4& b, const Float4& x,
                                     const Float4& r) noexcept
{
    return float4detail::blend(float4detail::lessEqualMask(b, a), x, r);
}

// True when every lane equals 0 (either sign); a NaN lane is not 0.
inline bool allLanesZero(const Float4& a) noexcept
{
    return float4detail::allLanesSet(float4detail::equalMask(a, Float4::zero()));
}

//==============================================================================
// Wrap operations, keeping a read position inside a delay line of the given length.

// a < 0 ? a + length : a
inline Float4 wrapBelowZero(const Float4& a, const Float4& length) noexcept
{
    return selectIfLess(a, Float4::zero(), a + length, a);
}

// a >= length ? a - length : a
inline Float4 wrapAtLength(const Float4& a, const Float4& length) noexcept
{
    return selectIfGreaterOrEqual(a, length, a - length, a);
}

//==============================================================================
// Shuffles (lanes move between positions)

// {a1, a2, a3, a0}
inline Float4 rotateLeft(const Float4& a) noexcept
{
#if TOVI_FLOAT4_SSE2
    return Float4(_mm_shuffle_ps(a.v, a.v, _MM_SHUFFLE(0, 3, 2, 1)));
#else
    return Float4(a.v[1], a.v[2], a.v[3], a.v[0]);
#endif
}

// {a3, a2, a1, a0}
inline Float4 reverseLanes(const Float4& a) noexcept
{
#if TOVI_FLOAT4_SSE2
    return Float4(_mm_shuffle_ps(a.v, a.v, _MM_SHUFFLE(0, 1, 2, 3)));
#else
    return Float4(a.v[3], a.v[2], a.v[1], a.v[0]);
#endif
}

// {a1, a2, a3, b3}: for lane-serial filters, each lane takes the output of the lane above it and
// lane 3 takes the new input.
inline Float4 shiftIn(const Float4& a, const Float4& b) noexcept
{
#if TOVI_FLOAT4_SSE2
    const __m128 a3b3 = _mm_shuffle_ps(a.v, b.v, _MM_SHUFFLE(3, 3, 3, 3));
    return Float4(_mm_shuffle_ps(a.v, a3b3, _MM_SHUFFLE(2, 0, 2, 1)));
#else
    return Float4(a.v[1], a.v[2], a.v[3], b.v[3]);
#endif
}

// {a0, a1, b0, b1}
inline Float4 joinLowHalves(const Float4& a, const Float4& b) noexcept
{
#if TOVI_FLOAT4_SSE2
    return Float4(_mm_movelh_ps(a.v, b.v));
#else
    return Float4(a.v[0], a.v[1], b.v[0], b.v[1]);
#endif
}

// {a1, b1, a3, b3}
inline Float4 pickOddLanes(const Float4& a, const Float4& b) noexcept
{
#if TOVI_FLOAT4_SSE2
    const __m128 low = _mm_unpacklo_ps(a.v, b.v);  // a0 b0 a1 b1
    const __m128 high = _mm_unpackhi_ps(a.v, b.v); // a2 b2 a3 b3
    return Float4(_mm_shuffle_ps(low, high, _MM_SHUFFLE(3, 2, 3, 2)));
#else
    return Float4(a.v[1], b.v[1], a.v[3], b.v[3]);
#endif
}

// {a0, a1, a2, b3}
inline Float4 replaceLane3(const Float4& a, const Float4& b) noexcept
{
#if TOVI_FLOAT4_SSE2
    const __m128 a2b3 = _mm_shuffle_ps(a.v, b.v, _MM_SHUFFLE(3, 3, 2, 2));
    return Float4(_mm_shuffle_ps(a.v, a2b3, _MM_SHUFFLE(2, 0, 1, 0)));
#else
    return Float4(a.v[0], a.v[1], a.v[2], b.v[3]);
#endif
}

// ((a0 + a1) + a2) + a3 in all lanes.
inline Float4 horizontalSum(const Float4& a) noexcept
{
#if TOVI_FLOAT4_SSE2
    __m128 sum = _mm_add_ss(a.v, _mm_shuffle_ps(a.v, a.v, _MM_SHUFFLE(1, 1, 1, 1)));
    sum = _mm_add_ss(sum, _mm_movehl_ps(a.v, a.v));
    sum = _mm_add_ss(sum, _mm_shuffle_ps(a.v, a.v, _MM_SHUFFLE(3, 3, 3, 3)));
    return Float4(_mm_shuffle_ps(sum, sum, _MM_SHUFFLE(0, 0, 0, 0)));
#else
    return Float4(((a.v[0] + a.v[1]) + a.v[2]) + a.v[3]);
#endif
}

//==============================================================================
// Gather: lane k is lane k of array[index k] (per-lane table or delay-line reads).

inline Float4 gather(const Float4* array, int index0, int index1, int index2, int index3) noexcept
{
    return Float4(array[index0].lane0(), array[index1].lane1(), array[index2].lane2(), array[index3].lane3());
}

// Indices given as whole numbers in float lanes (truncated), as delay lines keep their positions.
inline Float4 gather(const Float4* array, const Float4& indices) noexcept
{
#if TOVI_FLOAT4_SSE2
    alignas(16) std::int32_t index[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(index), _mm_cvttps_epi32(indices.v));
    return gather(array, index[0], index[1], index[2], index[3]);
#else
    return gather(array, float4detail::truncateLane(indices.v[0]), float4detail::truncateLane(indices.v[1]),
                  float4detail::truncateLane(indices.v[2]), float4detail::truncateLane(indices.v[3]));
#endif
}

//==============================================================================
// Array conversions

// destination[i] = source[i] in all lanes, for i < count.
inline void broadcastToFloat4(const float* source, Float4* destination, std::size_t count) noexcept
{
    for (std::size_t i = 0; i < count; ++i)
        destination[i] = Float4(source[i]);
}

// destination[i * numChannels + c] = channels[c][i] in all lanes.
inline void interleaveChannelsToFloat4(const float* const* channels, int numChannels, int numSamples,
                                       Float4* destination) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        for (int c = 0; c < numChannels; ++c)
            destination[i * numChannels + c] = Float4(channels[c][i]);
}

//==============================================================================
// Kernels

namespace float4detail
{
constexpr float fourOverPi = 1.2732395f;
constexpr float reductionStep1 = 0.78515625f;
constexpr float reductionStep2 = 2.4187565e-4f;
constexpr float reductionStep3 = 3.7748950e-8f;
constexpr float cosP0 = 2.4433157e-5f;
constexpr float cosP1 = 1.3887316e-3f;
constexpr float cosP2 = 4.1666646e-2f;
constexpr float sinP0 = 1.9515296e-4f;
constexpr float sinP1 = 8.3321608e-3f;
constexpr float sinP2 = 1.6666655e-1f;

constexpr float expLimit = 88.37626f;
constexpr float log2OfE = 1.442695f;
constexpr float ln2High = 0.693359375f;
constexpr float ln2Low = 2.1219444e-4f;
constexpr float expP0 = 1.9875691e-4f;
constexpr float expP1 = 1.3981999e-3f;
constexpr float expP2 = 8.3334519e-3f;
constexpr float expP3 = 4.1665796e-2f;
constexpr float expP4 = 1.6666665e-1f;
constexpr float expP5 = 0.5f;

constexpr float smallestNormal = 1.1754944e-38f;
constexpr float sqrtHalf = 0.70710677f;
constexpr float logP0 = 7.0376836e-2f;
constexpr float logP1 = 1.1514610e-1f;
constexpr float logP2 = 1.1676998e-1f;
constexpr float logP3 = 1.2420141e-1f;
constexpr float logP4 = 1.4249323e-1f;
constexpr float logP5 = 1.6668057e-1f;
constexpr float logP6 = 2.0000714e-1f;
constexpr float logP7 = 2.4999994e-1f;
constexpr float logP8 = 3.3333331e-1f;

constexpr float decibelsToNepers = 0.115129255f; // ln 10 / 20

// The shared octant reduction of sine and cosine. a must be |x|; j is the even octant index, s and c
// the sine and cosine polynomials of the reduced argument.
inline void sineCosinePolynomials(const Float4& a, Int4& j, Float4& s, Float4& c) noexcept
{
    j = truncateToInt(a * fourOverPi);
    j = andInt(addInt(j, int4(1)), int4(~1));
    const Float4 y = toFloat(j);
    const Float4 r = ((a - y * reductionStep1) - y * reductionStep2) - y * reductionStep3;
    const Float4 z = r * r;
    c = (((cosP0 * z - cosP1) * z + cosP2) * z * z - 0.5f * z) + 1.0f;
    s = ((-sinP0 * z + sinP1) * z - sinP2) * z * r + r;
}

inline Float4 sineFromPolynomials(const Float4& x, Int4 j, const Float4& s, const Float4& c) noexcept
{
    const Float4 useSine = fromBits(equalInt(andInt(j, int4(2)), int4(0)));
    const Float4 flip = fromBits(shiftLeft<29>(andInt(j, int4(4))));
    const Float4 sign = xorBits(andBits(x, signBitMask()), flip);
    return xorBits(blend(useSine, s, c), sign);
}

inline Float4 cosineFromPolynomials(Int4 j, const Float4& s, const Float4& c) noexcept
{
    const Int4 k = subtractInt(j, int4(2));
    const Float4 useSine = fromBits(equalInt(andInt(k, int4(2)), int4(0)));
    const Float4 flip = fromBits(shiftLeft<29>(andNotInt(k, int4(4))));
    return xorBits(blend(useSine, s, c), flip);
}

// min then max, so a NaN becomes the upper limit.
inline Float4 limitExponent(const Float4& x) noexcept
{
    return max4(min4(x, Float4(expLimit)), Float4(-expLimit));
}
} // namespace float4detail

inline Float4 cos4(const Float4& x) noexcept
{
    using namespace float4detail;
    Int4 j;
    Float4 s, c;
    sineCosinePolynomials(abs4(x), j, s, c);
    return cosineFromPolynomials(j, s, c);
}

inline Float4 sin4(const Float4& x) noexcept
{
    using namespace float4detail;
    Int4 j;
    Float4 s, c;
    sineCosinePolynomials(abs4(x), j, s, c);
    return sineFromPolynomials(x, j, s, c);
}

// sin4 and cos4 of x with one reduction; the results equal theirs exactly.
inline void sincos4(const Float4& x, Float4& sine, Float4& cosine) noexcept
{
    using namespace float4detail;
    Int4 j;
    Float4 s, c;
    sineCosinePolynomials(abs4(x), j, s, c);
    sine = sineFromPolynomials(x, j, s, c);
    cosine = cosineFromPolynomials(j, s, c);
}

inline Float4 tan4(const Float4& x) noexcept
{
    Float4 s, c;
    sincos4(x, s, c);
    return s / c;
}

// e^x with x limited to +-88.37626 (larger inputs give the value at the limit).
inline Float4 exp4(const Float4& input) noexcept
{
    using namespace float4detail;
    Float4 x = limitExponent(input);
    const Float4 f = x * log2OfE + 0.5f;
    Float4 t = toFloat(truncateToInt(f));
    t = t - andBits(greaterMask(t, f), Float4::one()); // floor(f)
    x = x - t * ln2High + t * ln2Low;
    const Float4 z = x * x;
    const Float4 y =
        (((((expP0 * x + expP1) * x + expP2) * x + expP3) * x + expP4) * x + expP5) * z + x + 1.0f;
    const Float4 powerOfTwo = fromBits(shiftLeft<23>(addInt(truncateToInt(t), int4(127))));
    return y * powerOfTwo;
}

// Natural logarithm. Lanes <= 0 give a NaN; inputs below the smallest normal float are raised to it.
inline Float4 log4(const Float4& input) noexcept
{
    using namespace float4detail;
    const Float4 invalid = lessEqualMask(input, Float4::zero());
    const Float4 x = max4(input, Float4(smallestNormal));

    Float4 e = toFloat(subtractInt(shiftRightLogical<23>(bitsOf(x)), int4(127))) + 1.0f;
    const Float4 mantissaAndSign = fromBits(int4(~0x7f800000));
    Float4 m = orBits(andBits(x, mantissaAndSign), Float4(0.5f)); // 0.5 <= m < 1

    const Float4 belowSqrtHalf = lessMask(m, Float4(sqrtHalf));
    e = e - andBits(belowSqrtHalf, Float4::one());
    m = blend(belowSqrtHalf, m + m - 1.0f, m - 1.0f);

    const Float4 z = m * m;
    const Float4 y =
        ((((((((logP0 * m - logP1) * m + logP2) * m - logP3) * m + logP4) * m - logP5) * m + logP6) * m -
          logP7) *
             m +
         logP8) *
        m * z;
    const Float4 result = (((y - ln2Low * e) - 0.5f * z) + m) + ln2High * e;
    return orBits(result, invalid);
}

// a^b as exp4(log4(a) * b), the product limited to +-88.37626.
inline Float4 pow4(const Float4& a, const Float4& b) noexcept
{
    return exp4(float4detail::limitExponent(log4(a) * b));
}

// 10^(decibels / 20), the exponent limited like exp4's (no floor for very low levels).
inline Float4 decibelsToGain4(const Float4& decibels) noexcept
{
    return exp4(float4detail::limitExponent(decibels * float4detail::decibelsToNepers));
}

//==============================================================================
// Scalar companions

// 10^(decibels / 20); 0 at -100 dB and below.
inline float decibelsToGain(float decibels) noexcept
{
    constexpr float silenceDecibels = -100.0f;
    return decibels > silenceDecibels ? std::pow(10.0f, 0.05f * decibels) : 0.0f;
}

// e^(0.115129255 * decibels): the same conversion without the floor.
inline float decibelsToGainUnfloored(float decibels) noexcept
{
    return std::exp(float4detail::decibelsToNepers * decibels);
}

//==============================================================================
// Shared constant vectors, built once when the module loads. 0.707 is the float nearest 0.707,
// deliberately not 1/sqrt(2): the channel fold and the reverb's wet mix are tuned to it.

inline const Float4 float4Point707{0.707f};
inline const Float4 float4Half{0.5f};
inline const Float4 float4Quarter{0.25f};
inline const Float4 float4Zero{0.0f};

//==============================================================================
// Memory: 16-byte aligned blocks for Float4 arrays and tables. Allocation returns nullptr on failure
// and never runs on the audio thread; free with freeAligned (nullptr is allowed).

constexpr std::size_t float4Alignment = 16;

// count bytes, 16-byte aligned, zeroed.
void* allocateAligned(std::size_t count) noexcept;

// count Float4 elements (count x 16 bytes), all lanes 0.
Float4* allocateFloat4Array(std::size_t count) noexcept;

void freeAligned(void* block) noexcept;

struct AlignedFree
{
    void operator()(void* block) const noexcept { freeAligned(block); }
};

// Owning pointer for the blocks above: AlignedArray<Float4> table(allocateFloat4Array(n));
template <typename Element>
using AlignedArray = std::unique_ptr<Element[], AlignedFree>;
