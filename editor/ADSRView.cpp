/*
 * Draws one envelope page from six host parameter values and turns drags on its handles into
 * changes to those values. Every paint and every drag step reads the values again through the
 * callback and rebuilds the geometry from them. The only copy the view keeps is the one
 * refreshFromHost compares against. A press picks the held handles and opens a host gesture for
 * each held parameter. Drag steps then add clamped fractions to those parameters, and the release
 * closes the gestures. While a drag is on, host refreshes are skipped.
 */
#include "editor/ADSRView.h"

#include "widgets/ImageResources.h"

using envelope::LevelHandle;
using envelope::Page;
using envelope::TimeHandle;

namespace
{
// The parent draws its faint copies at 0.1, so only a view painting itself (alpha 1) gets the
// wider stroke and its handles.
constexpr float fullAlpha = 0.99f; // above this a draw is the view's own, not a faint copy
constexpr float ownStrokeWidth = 2.5f;
constexpr float faintStrokeWidth = 2.0f;

// Handle images are stretched into a 12 by 12 square centred on their point, so a handle at (70,
// 10) covers 64 to 76 across and 4 to 16 down.
juce::Rectangle<float> handleSquare(juce::Point<float> centre)
{
    return juce::Rectangle<float>(ADSRView::handleSize, ADSRView::handleSize).withCentre(centre);
}

// An image that failed to load is skipped, which leaves that handle undrawn.
void drawStretched(juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area)
{
    if (image.isValid())
        g.drawImage(image, area, juce::RectanglePlacement::stretchToFit);
}
} // namespace

// Type is clamped to 0..3, so 7 binds the vowel page. Through the geometry, the page then decides
// the colour, the margins and which segments show. The four images are loaded here once, not on
// every paint.
void ADSRView::initialise(THUICallback* newCallback, int type, int newAttackIndex, int newAttackCurveIndex,
                          int newReleaseCurveIndex)
{
    setCallback(newCallback);
    page = static_cast<Page>(juce::jlimit(0, 3, type));
    attackIndex = newAttackIndex;
    attackCurveIndex = newAttackCurveIndex;
    releaseCurveIndex = newReleaseCurveIndex;
    handleImage = loadImageResource("handle");
    handleActiveImage = loadImageResource("handle_active");
    curveHandleImage = loadImageResource("handle_curve");
    curveHandleActiveImage = loadImageResource("handle_curve_active");
    colour = envelope::envelopeColour(page);
}

juce::Rectangle<float> ADSRView::getEnvelopeArea() const noexcept
{
    return envelope::areaForView((float)getWidth(), (float)getHeight(), page);
}

// Maps a held handle to its parameter. None gives -1, which applyChange, mouseDown and mouseUp all
// treat as nothing to change or announce.
int ADSRView::getParameterIndex(TimeHandle handle) const noexcept
{
    switch (handle)
    {
        case TimeHandle::attack:
            return attackIndex;
        case TimeHandle::decay:
            return decayIndex;
        case TimeHandle::release:
            return releaseIndex;
        case TimeHandle::none:
            break;
    }
    return -1;
}

int ADSRView::getParameterIndex(LevelHandle handle) const noexcept
{
    switch (handle)
    {
        case LevelHandle::attackCurve:
            return attackCurveIndex;
        case LevelHandle::sustain:
            return sustainIndex;
        case LevelHandle::releaseCurve:
            return releaseCurveIndex;
        case LevelHandle::none:
            break;
    }
    return -1;
}

envelope::Values ADSRView::readValues() const
{
    if (callback == nullptr)
        return {};
    return {callback->getValue(attackIndex),      callback->getValue(decayIndex),
            callback->getValue(sustainIndex),     callback->getValue(releaseIndex),
            callback->getValue(attackCurveIndex), callback->getValue(releaseCurveIndex)};
}

void ADSRView::drawEnvelope(juce::Graphics& g, juce::Rectangle<float> area, float alpha)
{
    if (callback == nullptr)
        return;

    // The geometry is rebuilt from the host's values on each draw, so a faint copy painted by the
    // parent is as current as the shown page.
    const auto geometry = envelope::computeGeometry(area, page, readValues());
    const bool own = alpha > fullAlpha;
    const float strokeWidth = own ? ownStrokeWidth : faintStrokeWidth;

    envelope::buildEnvelopePath(outline, geometry, page);
    // Alpha 0.1 gives 26 of 255 (25.5 rounded), and values outside 0..1 are clamped before the
    // byte cast.
    const auto alphaByte = (juce::uint8)juce::jlimit(0, 255, juce::roundToInt(alpha * 255.0f));
    g.setColour(colour.withAlpha(alphaByte));
    g.strokePath(outline,
                 juce::PathStrokeType(strokeWidth, juce::PathStrokeType::curved, juce::PathStrokeType::butt));

    strokeHighlights(g, geometry, strokeWidth);
    if (own)
        drawHandles(g, geometry);
}

// Held segments are restroked in yellow. The shared highlight path is cleared before each segment,
// so a held time handle and a held level handle on different segments, such as decay and sustain,
// are stroked as separate paths. Attack time and attack curve light the same curve, as do release
// time and release curve.
void ADSRView::strokeHighlights(juce::Graphics& g, const envelope::Geometry& geometry, float strokeWidth)
{
    const juce::PathStrokeType stroke(strokeWidth, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    const auto strokeSegment = [&](auto&& build)
    {
        highlight.clear();
        build();
        g.strokePath(highlight, stroke);
    };
    g.setColour(juce::Colour::fromFloatRGBA(1.0f, 1.0f, 0.0f, 1.0f));

    if (active.time == TimeHandle::attack || active.level == LevelHandle::attackCurve)
        strokeSegment(
            [&]
            {
                highlight.startNewSubPath(geometry.x0, geometry.bottom);
                highlight.quadraticTo(geometry.attackControl(), geometry.peak());
            });
    if (active.time == TimeHandle::decay)
        strokeSegment(
            [&]
            {
                highlight.startNewSubPath(geometry.peak());
                highlight.lineTo(geometry.decayEnd());
            });
    if (active.level == LevelHandle::sustain)
        strokeSegment(
            [&]
            {
                highlight.startNewSubPath(geometry.decayEnd());
                highlight.lineTo(geometry.releaseStart());
            });
    if (active.time == TimeHandle::release || active.level == LevelHandle::releaseCurve)
        strokeSegment(
            [&]
            {
                highlight.startNewSubPath(geometry.releaseStart());
                highlight.quadraticTo(geometry.releaseControl(), {geometry.xE, geometry.bottom});
            });
}

// Sustain has no image and is taken anywhere along the flat part. Decay gets a handle on the gain
// page alone, where its segment shows. A held handle swaps to its active image.
void ADSRView::drawHandles(juce::Graphics& g, const envelope::Geometry& geometry) const
{
    const auto timeImage = [this](TimeHandle handle) -> const juce::Image&
    { return active.time == handle ? handleActiveImage : handleImage; };
    const auto levelImage = [this](LevelHandle handle) -> const juce::Image&
    { return active.level == handle ? curveHandleActiveImage : curveHandleImage; };

    drawStretched(g, timeImage(TimeHandle::attack), handleSquare(geometry.peak()));
    if (page == Page::gain)
        drawStretched(g, timeImage(TimeHandle::decay), handleSquare(geometry.decayEnd()));
    drawStretched(g, timeImage(TimeHandle::release), handleSquare(geometry.releaseStart()));
    drawStretched(g, levelImage(LevelHandle::attackCurve), handleSquare(geometry.attackCurveHandle()));
    drawStretched(g, levelImage(LevelHandle::releaseCurve), handleSquare(geometry.releaseCurveHandle()));
}

void ADSRView::paint(juce::Graphics& g)
{
    drawEnvelope(g, getEnvelopeArea(), 1.0f);
}

// The first call always repaints, since nothing is stored yet. Nothing is stored during a drag
// either, so the first tick after the release compares against the values from before the drag.
bool ADSRView::refreshFromHost(bool /*notify*/)
{
    if (dragging)
        return false;
    const auto values = readValues();
    if (refreshedValues.has_value() && envelope::sameValues(*refreshedValues, values))
        return false;
    refreshedValues = values;
    repaintWidget();
    // A hidden page shows only as the faint copy its parent draws behind the shown page.
    if (!isVisible())
        if (auto* parent = getParentComponent())
            parent->repaint(getBounds());
    return false;
}

// The handles are fixed at the press, from the geometry at that moment and the pointer's x. For
// each held parameter the host gesture opens before the drag is announced, time handle first.
// Setting dragging here holds off refreshFromHost until the release.
void ADSRView::mouseDown(const juce::MouseEvent& event)
{
    const auto position = event.getPosition();
    const auto geometry = envelope::computeGeometry(getEnvelopeArea(), page, readValues());
    active = envelope::pickHandles(geometry, page, position.x);
    dragging = true;
    lastPosition = position;

    if (callback != nullptr)
        for (int index : {getParameterIndex(active.time), getParameterIndex(active.level)})
            if (index >= 0)
            {
                callback->beginGesture(this, index);
                callback->dragStarted(this, index, {0.0f, 0.0f});
            }
    repaintWidget();
}

// Each step is measured from the last position, not the press. That position moves on even when
// the area is empty, so a view that grows later gives no jump. Example: with span 120 and height
// 100, moving 12 pixels right and 10 up adds 0.1 to the attack and takes 0.1 off the attack curve.
void ADSRView::mouseDrag(const juce::MouseEvent& event)
{
    const auto position = event.getPosition();
    const auto geometry = envelope::computeGeometry(getEnvelopeArea(), page, readValues());
    const auto change = envelope::dragChange(geometry, lastPosition, position, event.mods.isAltDown());
    lastPosition = position;

    // A view too small to have an area has no scale for a drag: it changes nothing.
    if (change.has_value())
    {
        applyChange(getParameterIndex(active.time), envelope::timeHandleChange(active.time, *change));
        applyChange(getParameterIndex(active.level), envelope::levelHandleChange(active.level, *change));
    }
    repaintWidget();
}

// The step is added to the host's current value and clamped, so 0.95 plus 0.1 sends 1.0.
void ADSRView::applyChange(int index, float change)
{
    if (index < 0 || callback == nullptr)
        return;
    const float newValue = juce::jlimit(0.0f, 1.0f, callback->getValue(index) + change);
    callback->valueChanged(this, index, newValue);
}

// For each held index, dragEnded comes before endGesture. The held handles are then dropped, so
// the next paint shows no highlight.
void ADSRView::mouseUp(const juce::MouseEvent&)
{
    if (callback != nullptr)
        for (int index : {getParameterIndex(active.time), getParameterIndex(active.level)})
            if (index >= 0)
            {
                callback->dragEnded(this, index);
                callback->endGesture(this, index);
            }
    active = {};
    dragging = false;
    repaintWidget();
}
