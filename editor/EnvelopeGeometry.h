#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

// The envelope editor's geometry, kept apart from the component so that the drawing, the press
// zones and the drag arithmetic can be checked on numbers.
namespace envelope
{

// Envelope pages; the type decides the parameters, the colour and whether decay and sustain show.
enum class Page
{
    gain = 0,
    pitch = 1,
    dynamics = 2,
    vowel = 3
};

// The colour each page draws its envelope in, and its weight slider's bar (the gain page has none).
juce::Colour envelopeColour(Page page) noexcept;
juce::Colour weightColour(Page page) noexcept;

// The six normalised parameter values an envelope is drawn from.
struct Values
{
    float attack = 0.0f;
    float decay = 0.0f;
    float sustain = 0.0f;
    float release = 0.0f;
    float attackCurve = 0.0f;
    float releaseCurve = 0.0f;
};

// Whether two sets of values draw the same envelope: every value equal, or NaN on both sides.
bool sameValues(const Values& a, const Values& b) noexcept;

// The area an envelope is drawn in, in a view of the given size: 10 pixels in from the top left;
// the pitch, dynamics and vowel pages leave room at the right for their weight slider. Never
// negative, so a tiny view has an empty area.
juce::Rectangle<float> areaForView(float viewWidth, float viewHeight, Page page) noexcept;

// Every point the drawing and the press zones use, from an area and the values.
struct Geometry
{
    float x0, y0, width, height;
    float span;       // the longest a timed segment can be: 0.3 of the width
    float a, d, r;    // attack, decay and release lengths
    float xA, xD, xR; // peak, end of decay, start of release
    float xE;         // end
    float s;          // sustain length, xR - xD
    float bottom;     // y of the zero level
    float yS;         // y of the level held between attack and release
    float ca, cr;     // attack and release curves

    juce::Point<float> peak() const noexcept { return {xA, y0}; }
    juce::Point<float> decayEnd() const noexcept { return {xD, yS}; }
    juce::Point<float> releaseStart() const noexcept { return {xR, yS}; }
    juce::Point<float> attackControl() const noexcept { return {x0 + a * ca, bottom - height * (1.0f - ca)}; }
    juce::Point<float> releaseControl() const noexcept
    {
        return {xR + r * cr, yS + (bottom - yS) * (1.0f - cr)};
    }
    // The curve handles sit at their control point's height, 20 % into the attack, 80 % into the release.
    juce::Point<float> attackCurveHandle() const noexcept { return {x0 + 0.2f * a, attackControl().y}; }
    juce::Point<float> releaseCurveHandle() const noexcept { return {xR + 0.8f * r, releaseControl().y}; }
};

Geometry computeGeometry(juce::Rectangle<float> area, Page page, const Values& values) noexcept;

// The envelope's outline: attack curve, decay and sustain (gain page) or the flat top, release curve.
void buildEnvelopePath(juce::Path& path, const Geometry& geometry, Page page);

enum class TimeHandle
{
    none = 0,
    attack = 1,
    decay = 2,
    release = 3
};

enum class LevelHandle
{
    none = 0,
    attackCurve = 1,
    sustain = 2,
    releaseCurve = 3
};

struct Handles
{
    TimeHandle time = TimeHandle::none;
    LevelHandle level = LevelHandle::none;

    bool operator==(const Handles& other) const noexcept
    {
        return time == other.time && level == other.level;
    }
};

// The handles a press at mouse x takes hold of: at most one of each kind, chosen from x alone.
Handles pickHandles(const Geometry& geometry, Page page, int mouseX) noexcept;

// The change one drag step makes to a time handle (dx) and a level handle (dy), as fractions of
// the range; Alt makes it ten times finer. Empty when the area has no width or height, where a
// step would divide by zero.
struct DragChange
{
    float dx = 0.0f;
    float dy = 0.0f;
};
std::optional<DragChange> dragChange(const Geometry& geometry, juce::Point<int> from, juce::Point<int> to,
                                     bool fine) noexcept;

// How a handle moves its parameter under a drag change: attack and decay follow x, release
// against it (moving the release start right shortens the release); the attack curve follows the
// pointer down, sustain and the release curve follow it up.
float timeHandleChange(TimeHandle handle, const DragChange& change) noexcept;
float levelHandleChange(LevelHandle handle, const DragChange& change) noexcept;

} // namespace envelope
