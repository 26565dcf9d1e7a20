/*
 * Turns six normalised envelope values and a drawing area into pixel positions. From those
 * positions it builds the outline, decides which handles a press takes, and scales drag steps back
 * into value changes. computeGeometry is the one place the positions are made. The path, the press
 * zones and the drag arithmetic all read its Geometry, so they agree when each is given the
 * geometry of the same area and values.
 */
#include "editor/EnvelopeGeometry.h"

#include <cmath>

namespace envelope
{

namespace
{
constexpr float areaInset = 10.0f;
constexpr float bottomMargin = 30.0f;
constexpr float gainRightMargin = 22.0f;
constexpr float weightedRightMargin = 42.0f; // room for the weight slider
constexpr float spanOfWidth = 0.3f;
constexpr float zoneReach = 10.0f;     // pixels a zone reaches past its handle
constexpr float nearSustainEnd = 0.2f; // the first and last fifth of the flat part belong to its ends
constexpr float fineFactor = 0.1f;
} // namespace

juce::Colour envelopeColour(Page page) noexcept
{
    switch (page)
    {
        case Page::pitch:
            return juce::Colour(0xff4a90e2);
        case Page::dynamics:
            return juce::Colour(0xff79b03d);
        case Page::vowel:
            return juce::Colour(0xffd69821);
        case Page::gain:
            break;
    }
    return juce::Colour(0xffd0021b);
}

juce::Colour weightColour(Page page) noexcept
{
    switch (page)
    {
        case Page::pitch:
            return juce::Colour(0xff5990dc);
        case Page::dynamics:
            return juce::Colour(0xff84ad4f);
        case Page::vowel:
            return juce::Colour(0xffce9a3e);
        case Page::gain:
            break;
    }
    return juce::Colour::fromFloatRGBA(0.25f, 0.25f, 0.25f, 1.0f);
}

// Plain == treats NaN as unequal to itself, so without the isnan test a NaN value would count as a
// change on every refresh.
bool sameValues(const Values& a, const Values& b) noexcept
{
    const auto same = [](float x, float y) { return x == y || (std::isnan(x) && std::isnan(y)); };
    return same(a.attack, b.attack) && same(a.decay, b.decay) && same(a.sustain, b.sustain) &&
           same(a.release, b.release) && same(a.attackCurve, b.attackCurve) &&
           same(a.releaseCurve, b.releaseCurve);
}

// The width loses the whole right margin but starts 10 in. A 464-pixel gain view gets x 10 to 452,
// and a 133-pixel-high view gets y 10 to 113.
juce::Rectangle<float> areaForView(float viewWidth, float viewHeight, Page page) noexcept
{
    const float margin = page == Page::gain ? gainRightMargin : weightedRightMargin;
    return {areaInset, areaInset, std::max(0.0f, viewWidth - margin),
            std::max(0.0f, viewHeight - bottomMargin)};
}

// Attack and decay are measured from the left edge and release from the right, each as its value
// times span; sustain takes what is left. Example: x0 10 and width 400 give span 120. Attack 0.5,
// decay 0.25 and release 0.5 then give xA 70, xD 100, xR 350, xE 410 and s 250. Only the gain page
// lowers the held level to the sustain value; the other pages hold at the top.
Geometry computeGeometry(juce::Rectangle<float> area, Page page, const Values& values) noexcept
{
    Geometry g{};
    g.x0 = area.getX();
    g.y0 = area.getY();
    g.width = area.getWidth();
    g.height = area.getHeight();
    g.span = spanOfWidth * g.width;
    g.a = values.attack * g.span;
    g.d = values.decay * g.span;
    g.r = values.release * g.span;
    g.xA = g.x0 + g.a;
    g.xD = g.xA + g.d;
    g.xR = g.x0 + g.width - g.r;
    g.xE = g.x0 + g.width;
    g.s = g.width - g.a - g.d - g.r;
    g.bottom = g.y0 + g.height;
    g.yS = page == Page::gain ? g.y0 + g.height * (1.0f - values.sustain) : g.y0;
    g.ca = values.attackCurve;
    g.cr = values.releaseCurve;
    return g;
}

// Pages other than gain run straight from the peak to the release start along the top, passing
// over xD.
void buildEnvelopePath(juce::Path& path, const Geometry& g, Page page)
{
    path.clear();
    path.startNewSubPath(g.x0, g.bottom);
    path.quadraticTo(g.attackControl(), g.peak());
    if (page == Page::gain)
    {
        path.lineTo(g.decayEnd());
        path.lineTo(g.releaseStart());
    }
    else
    {
        path.lineTo(g.xR, g.y0);
    }
    path.quadraticTo(g.releaseControl(), {g.xE, g.bottom});
}

// Each kind of handle is settled by a run of ifs in which a later match overwrites an earlier one.
// Where zones overlap, release therefore wins over attack and decay, and sustain wins over the
// curves. With the example geometry on the gain page: attack time is 30 to 85, decay 85 to 150,
// release 300 to 390; attack curve is below 80, sustain 110 to 340, release curve above 340. A
// press at 95 takes decay alone.
Handles pickHandles(const Geometry& g, Page page, int mouseX) noexcept
{
    const float x = (float)mouseX;
    const float attackZoneStart = g.x0 + g.a * 0.5f - zoneReach;
    const float releaseZoneEnd = g.x0 + g.width - g.r * 0.5f + zoneReach;
    const float releaseZoneStart = g.xD + (1.0f - nearSustainEnd) * g.s;

    Handles held;
    if (page == Page::gain)
    {
        const float attackDecaySplit = g.xA + g.d * 0.5f;
        if (attackZoneStart < x && x < attackDecaySplit)
            held.time = TimeHandle::attack;
        if (attackDecaySplit < x && x < g.xD + nearSustainEnd * g.s)
            held.time = TimeHandle::decay;
        if (releaseZoneStart < x && x < releaseZoneEnd)
            held.time = TimeHandle::release;
        if (x < g.xA + zoneReach)
            held.level = LevelHandle::attackCurve;
        if (x > g.xR - zoneReach)
            held.level = LevelHandle::releaseCurve;
        if (g.xD + zoneReach < x && x < g.xR - zoneReach)
            held.level = LevelHandle::sustain;
    }
    else
    {
        if (attackZoneStart < x && x < g.xA + nearSustainEnd * (g.s + g.d))
            held.time = TimeHandle::attack;
        if (releaseZoneStart < x && x < releaseZoneEnd)
            held.time = TimeHandle::release;
        if (x < g.xA + zoneReach)
            held.level = LevelHandle::attackCurve;
        if (x > g.xR - zoneReach)
            held.level = LevelHandle::releaseCurve;
    }
    return held;
}

// The negated comparisons also reject NaN sizes. Example: span 120 and height 100, from (100, 50)
// to (112, 40), give dx 0.1 and dy -0.1, or 0.01 and -0.01 with Alt.
std::optional<DragChange> dragChange(const Geometry& g, juce::Point<int> from, juce::Point<int> to,
                                     bool fine) noexcept
{
    if (!(g.span > 0.0f) || !(g.height > 0.0f))
        return std::nullopt;

    DragChange change{(float)(to.x - from.x) / g.span, (float)(to.y - from.y) / g.height};
    if (fine)
    {
        change.dx *= fineFactor;
        change.dy *= fineFactor;
    }
    return change;
}

float timeHandleChange(TimeHandle handle, const DragChange& change) noexcept
{
    switch (handle)
    {
        case TimeHandle::attack:
        case TimeHandle::decay:
            return change.dx;
        case TimeHandle::release:
            return -change.dx;
        case TimeHandle::none:
            break;
    }
    return 0.0f;
}

float levelHandleChange(LevelHandle handle, const DragChange& change) noexcept
{
    switch (handle)
    {
        case LevelHandle::attackCurve:
            return change.dy;
        case LevelHandle::sustain:
        case LevelHandle::releaseCurve:
            return -change.dy;
        case LevelHandle::none:
            break;
    }
    return 0.0f;
}

} // namespace envelope
