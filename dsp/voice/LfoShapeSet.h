#pragma once

#include "dsp/core/Float4.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

// The shapes of the four LFOs of every voice (curve 0 pitch, 1 vowel,
// 2 dynamics, 3 gain): closed loops of 16 control points drawn through as
// Catmull-Rom splines. A table of spline coefficients holds one 128-byte
// entry for every combination of the four curves' segments (16^4 entries,
// 8 MiB), so one read serves all four lanes.
//
// Hand-over: the message thread (constructor, state loads, the editor)
// changes curves and rebuilds; voices read while the audio thread renders.
// Two tables exist. A rebuild writes the table the audio thread is not
// using and publishes it; the audio thread takes it in beginBlock(), which
// the owner calls at the start of every block before the voices render, so a
// block always reads one complete table. Rebuilds come from one thread at a
// time (the message thread); nothing here blocks or allocates after
// construction.
class LfoShapeSet
{
public:
    static constexpr int numCurves = 4;
    static constexpr int nodesPerCurve = 16;
    static constexpr int numEntries = 65536;
    static constexpr int float4PerEntry = 8;

    // Float4 positions inside an entry: y and x coefficients c0..c3.
    static constexpr int yCoefficient0 = 0;
    static constexpr int xCoefficient0 = 1;

    // A curve resource: 16 little-endian float32 (x, y) pairs, node 0 first.
    static constexpr std::size_t curveResourceBytes = nodesPerCurve * 2 * sizeof(float);

    struct Node
    {
        float x;
        float y;
    };

    LfoShapeSet();
    ~LfoShapeSet();

    // Message thread. Node i becomes (i / 16, 0); rebuilds.
    void resetCurve(int curve);
    // Message thread. pairs: 16 (x, y) pairs in the resource form.
    void setCurve(const float* pairs, int curve, bool rebuild);
    // Message thread: recomputes every entry into the spare table and
    // publishes it for the audio thread's next beginBlock().
    void rebuildTable();

    Node getNode(int curve, int index) const noexcept;

    // Audio thread, at block start: takes a newly published table.
    void beginBlock() noexcept;
    // Audio thread: the table of the current block (65,536 x 8 Float4).
    const Float4* getBlockTable() const noexcept { return blockTable; }

    // The four LFO values (lanes: pitch, vowel, dynamics, gain) at four
    // phases: a first read warps the time axis through the x splines, a
    // second gives the value through the y splines. Segments are clamped to
    // the curve, so NaN or out-of-range phases never read outside the table.
    static Float4 evaluate(const Float4* table, const Float4& phase) noexcept
    {
        const Float4 x = evaluateSpline(table, phase, xCoefficient0);
        return evaluateSpline(table, x, yCoefficient0);
    }

    // evaluate() for two sets of phases at once, the same values; the entry lookups share their work.
    static void evaluatePair(const Float4* table, const Float4& phaseA, const Float4& phaseB, Float4& a,
                             Float4& b) noexcept
    {
#if TOVI_FLOAT4_SSE2
        Float4 xA, xB;
        evaluateSplinePair(table, phaseA, phaseB, xCoefficient0, xA, xB);
        evaluateSplinePair(table, xA, xB, yCoefficient0, a, b);
#else
        a = evaluate(table, phaseA);
        b = evaluate(table, phaseB);
#endif
    }

    static int entryIndex(const Float4& phase) noexcept
    {
        return entryIndexOfScaled(phase * static_cast<float>(nodesPerCurve));
    }

private:
    static constexpr float lastPhase = 0.9999f;
    // Scaling by 16 is exact, so limiting the scaled phase to this limits the phase to lastPhase.
    static constexpr float lastScaledPhase = lastPhase * static_cast<float>(nodesPerCurve);

    // The entry of a phase given as 16 x phase: each lane's segment, limited to the curve (NaN counts
    // as 0), weighted by 16^lane.
    static int entryIndexOfScaled(const Float4& scaled) noexcept
    {
        const Float4 clamped = min4(max4(scaled, Float4::zero()), Float4(lastScaledPhase));
#if TOVI_FLOAT4_SSE2
        // The segments are 0 to 15, so 16-bit multiplies and a whole-number sum give them exactly.
        const __m128i segments = _mm_cvttps_epi32(clamped.v);
        const __m128i weighted = _mm_madd_epi16(segments, _mm_setr_epi16(1, 0, 16, 0, 256, 0, 4096, 0));
        const __m128i pairs = _mm_add_epi32(weighted, _mm_shuffle_epi32(weighted, _MM_SHUFFLE(1, 0, 3, 2)));
        return _mm_cvtsi128_si32(_mm_add_epi32(pairs, _mm_shuffle_epi32(pairs, _MM_SHUFFLE(2, 3, 0, 1))));
#else
        const Float4 weights(1.0f, 16.0f, 256.0f, 4096.0f);
        return static_cast<int>(horizontalSum(trunc4(clamped) * weights).lane0());
#endif
    }

    // c0 + 0.5 u (c1 + u (c2 + u c3)) of the entry the phase falls in, u the
    // fraction of 16 x phase; offset picks the y (0) or x (1) coefficients.
    static Float4 evaluateSpline(const Float4* table, const Float4& phase, int offset) noexcept
    {
        const Float4 scaled = phase * static_cast<float>(nodesPerCurve);
        const Float4* entry =
            table + static_cast<std::ptrdiff_t>(entryIndexOfScaled(scaled)) * float4PerEntry + offset;
        return splineAt(entry, scaled);
    }

    static Float4 splineAt(const Float4* entry, const Float4& scaled) noexcept
    {
        const Float4 u = scaled - trunc4(scaled);
        return entry[0] + 0.5f * u * (entry[2] + u * (entry[4] + u * entry[6]));
    }

#if TOVI_FLOAT4_SSE2
    // Two phases' splines; both entries' segments are packed into one multiply-add.
    static void evaluateSplinePair(const Float4* table, const Float4& phaseA, const Float4& phaseB,
                                   int offset, Float4& a, Float4& b) noexcept
    {
        const Float4 scaledA = phaseA * static_cast<float>(nodesPerCurve);
        const Float4 scaledB = phaseB * static_cast<float>(nodesPerCurve);
        const Float4 last(lastScaledPhase);
        const __m128i segmentsA = _mm_cvttps_epi32(min4(max4(scaledA, Float4::zero()), last).v);
        const __m128i segmentsB = _mm_cvttps_epi32(min4(max4(scaledB, Float4::zero()), last).v);
        // Segments 0 to 15 fit 16 bits: a's four, then b's.
        const __m128i segments = _mm_packs_epi32(segmentsA, segmentsB);
        const __m128i weighted = _mm_madd_epi16(segments, _mm_setr_epi16(1, 16, 256, 4096, 1, 16, 256, 4096));
        const __m128i sums = _mm_add_epi32(weighted, _mm_shuffle_epi32(weighted, _MM_SHUFFLE(2, 3, 0, 1)));
        const int indexA = _mm_cvtsi128_si32(sums);
        const int indexB = _mm_cvtsi128_si32(_mm_unpackhi_epi64(sums, sums));
        a = splineAt(table + static_cast<std::ptrdiff_t>(indexA) * float4PerEntry + offset, scaledA);
        b = splineAt(table + static_cast<std::ptrdiff_t>(indexB) * float4PerEntry + offset, scaledB);
    }
#endif

    void buildInto(Float4* table) const noexcept;

    Node nodes[numCurves][nodesPerCurve];
    AlignedArray<Float4> tables[2];

    // Bit 0: the table the audio thread uses; bit 1: the other one holds a
    // newer published build.
    static constexpr std::uint32_t frontMask = 1u;
    static constexpr std::uint32_t pendingFlag = 2u;
    std::atomic<std::uint32_t> state{0};

    const Float4* blockTable = nullptr; // audio thread
};
