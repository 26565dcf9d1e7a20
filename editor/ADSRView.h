#pragma once

#include "editor/EnvelopeGeometry.h"
#include "widgets/EComponent.h"

#include <optional>

// One envelope page's editor: draws the envelope from six host parameters and turns drags on its
// handles into parameter changes. A press takes hold of at most one time handle (attack, decay,
// release) and one level handle (attack curve, sustain, release curve), chosen from the pointer's
// x alone, so a press near the peak moves the attack time and the attack curve together.
//
// Every page shares decay (14), sustain (15) and release (16); only the gain page draws decay and
// sustain. The envelope is always drawn from the host's current values, so a host change only
// needs a repaint, and none while the user drags. The view's own value and index stay unused.
class ADSRView : public EComponent
{
public:
    static constexpr int decayIndex = 14;
    static constexpr int sustainIndex = 15;
    static constexpr int releaseIndex = 16;
    static constexpr float handleSize = 12.0f;
    static constexpr float faintAlpha = 0.1f;

    ADSRView() = default;

    // Binds the view to its page: type 0 gain, 1 pitch, 2 dynamics, 3 vowel.
    void initialise(THUICallback* callback, int type, int attackIndex, int attackCurveIndex,
                    int releaseCurveIndex);

    // Draws the envelope into an area: the view's own with alpha 1, or a faint copy behind another
    // page. Handles are drawn only at full alpha.
    void drawEnvelope(juce::Graphics& g, juce::Rectangle<float> area, float alpha);

    // The area the envelope takes in this view.
    juce::Rectangle<float> getEnvelopeArea() const noexcept;
    envelope::Page getPage() const noexcept { return page; }
    envelope::Handles getActiveHandles() const noexcept { return active; }
    bool isDragging() const noexcept { return dragging; }
    juce::Colour getColour() const noexcept { return colour; }
    int getParameterIndex(envelope::TimeHandle handle) const noexcept;
    int getParameterIndex(envelope::LevelHandle handle) const noexcept;
    using EComponent::getParameterIndex;

    // Repaints when one of the six values differs from those of the last refresh, unless the user is
    // dragging; a hidden page repaints its faint copy in the parent. Never reports a value and always
    // returns false.
    bool refreshFromHost(bool notify) override;

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;

private:
    envelope::Values readValues() const;
    void applyChange(int index, float change);
    void strokeHighlights(juce::Graphics& g, const envelope::Geometry& geometry, float strokeWidth);
    void drawHandles(juce::Graphics& g, const envelope::Geometry& geometry) const;

    juce::Point<int> lastPosition;
    bool dragging = false;
    int attackIndex = -1;
    int attackCurveIndex = -1;
    int releaseCurveIndex = -1;
    envelope::Page page = envelope::Page::gain;
    envelope::Handles active;
    // The values of the last refresh; none before the first.
    std::optional<envelope::Values> refreshedValues;
    juce::Image handleImage, handleActiveImage, curveHandleImage, curveHandleActiveImage;
    juce::Colour colour;
    // Kept between paints so that rebuilding the outline reuses its storage.
    juce::Path outline, highlight;
};
