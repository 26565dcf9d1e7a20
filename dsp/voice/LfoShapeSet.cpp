#include "dsp/voice/LfoShapeSet.h"

#include <juce_core/juce_core.h>

namespace
{
constexpr int n = LfoShapeSet::nodesPerCurve;
constexpr int lastSegment = n - 1;
constexpr int secondLastSegment = n - 2;

// Catmull-Rom coefficients of one segment, four curves at once.
struct SegmentCoefficients
{
    Float4 c0, c1, c2, c3;
};

SegmentCoefficients catmullRom(const Float4& p0, const Float4& p1, const Float4& p2,
                               const Float4& p3) noexcept
{
    return {p1, p2 - p0, 2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3, 3.0f * (p1 - p2) + p3 - p0};
}
} // namespace

LfoShapeSet::LfoShapeSet()
{
    constexpr auto tableFloat4s = static_cast<std::size_t>(numEntries) * float4PerEntry;
    tables[0].reset(allocateFloat4Array(tableFloat4s));
    tables[1].reset(allocateFloat4Array(tableFloat4s));
    jassert(tables[0] != nullptr && tables[1] != nullptr);

    for (int curve = 0; curve < numCurves; ++curve)
        for (int i = 0; i < nodesPerCurve; ++i)
            nodes[curve][i] = {static_cast<float>(i) / static_cast<float>(nodesPerCurve), 0.0f};

    // Nobody reads yet: build straight into the front table.
    buildInto(tables[0].get());
    blockTable = tables[0].get();
}

LfoShapeSet::~LfoShapeSet() = default;

void LfoShapeSet::resetCurve(int curve)
{
    jassert(curve >= 0 && curve < numCurves);
    for (int i = 0; i < nodesPerCurve; ++i)
        nodes[curve][i] = {static_cast<float>(i) / static_cast<float>(nodesPerCurve), 0.0f};
    rebuildTable();
}

void LfoShapeSet::setCurve(const float* pairs, int curve, bool rebuild)
{
    jassert(curve >= 0 && curve < numCurves && pairs != nullptr);
    for (int i = 0; i < nodesPerCurve; ++i)
        nodes[curve][i] = {pairs[2 * i], pairs[2 * i + 1]};
    if (rebuild)
        rebuildTable();
}

LfoShapeSet::Node LfoShapeSet::getNode(int curve, int index) const noexcept
{
    return nodes[curve & (numCurves - 1)][index & (nodesPerCurve - 1)];
}

void LfoShapeSet::rebuildTable()
{
    // Take back an unclaimed earlier build, or learn which table the audio
    // thread moved to; either way the other table is free to write.
    std::uint32_t current = state.load(std::memory_order_acquire);
    while ((current & pendingFlag) != 0 &&
           !state.compare_exchange_weak(current, current & frontMask, std::memory_order_acq_rel))
    {
    }
    const std::uint32_t front = current & frontMask;

    buildInto(tables[1 - front].get());
    state.store(front | pendingFlag, std::memory_order_release);
}

void LfoShapeSet::beginBlock() noexcept
{
    std::uint32_t current = state.load(std::memory_order_acquire);
    while ((current & pendingFlag) != 0)
    {
        const std::uint32_t swapped = (current & frontMask) ^ frontMask;
        if (state.compare_exchange_weak(current, swapped, std::memory_order_acq_rel))
        {
            current = swapped;
            break;
        }
    }
    blockTable = tables[current & frontMask].get();
}

void LfoShapeSet::buildInto(Float4* table) const noexcept
{
    // Coefficients per segment, lane L from curve L; every entry then picks
    // lane L from the segment its index gives curve L.
    Float4 coefficients[nodesPerCurve][float4PerEntry];
    for (int s = 0; s < nodesPerCurve; ++s)
    {
        const int i0 = (s + lastSegment) % n;
        const int i1 = s;
        const int i2 = (s + 1) % n;
        const int i3 = (s + 2) % n;

        Float4 y[4], x[4];
        const int index[4] = {i0, i1, i2, i3};
        for (int p = 0; p < 4; ++p)
        {
            y[p] = Float4(nodes[0][index[p]].y, nodes[1][index[p]].y, nodes[2][index[p]].y,
                          nodes[3][index[p]].y);
            x[p] = Float4(nodes[0][index[p]].x, nodes[1][index[p]].x, nodes[2][index[p]].x,
                          nodes[3][index[p]].x);
        }

        // The time axis is clamped at the ends of the cycle instead of wrapped.
        if (s == 0)
            x[0] = Float4::zero();
        if (s == secondLastSegment)
            x[3] = Float4::one();
        if (s == lastSegment)
            x[2] = x[3] = Float4::one();

        const SegmentCoefficients ys = catmullRom(y[0], y[1], y[2], y[3]);
        const SegmentCoefficients xs = catmullRom(x[0], x[1], x[2], x[3]);
        Float4* out = coefficients[s];
        out[0] = ys.c0;
        out[1] = xs.c0;
        out[2] = ys.c1;
        out[3] = xs.c1;
        out[4] = ys.c2;
        out[5] = xs.c2;
        out[6] = ys.c3;
        out[7] = xs.c3;
    }

    // Each lane only ever takes its own lane, so gather from the segment rows.
    Float4 rows[float4PerEntry][nodesPerCurve];
    for (int k = 0; k < float4PerEntry; ++k)
        for (int s = 0; s < nodesPerCurve; ++s)
            rows[k][s] = coefficients[s][k];

    Float4* entry = table;
    for (int s3 = 0; s3 < n; ++s3)
        for (int s2 = 0; s2 < n; ++s2)
            for (int s1 = 0; s1 < n; ++s1)
                for (int s0 = 0; s0 < n; ++s0)
                {
                    for (int k = 0; k < float4PerEntry; ++k)
                        entry[k] = gather(rows[k], s0, s1, s2, s3);
                    entry += float4PerEntry;
                }
}
