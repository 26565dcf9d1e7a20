/*
 * Stacks the four envelope views on the same bounds and shows one at a time, together with its
 * page's weight slider. The other three envelopes are painted faintly behind the shown one. The
 * tables below are indexed by page and by slider. Slider i belongs to page i + 1, so the gain page
 * has no slider.
 */
#include "editor/EnvelopeView.h"

#include "processor/EngineControl.h"

namespace
{
// The indices of the three per-page envelope parameters; decay, sustain and release are shared and
// fixed in ADSRView.
struct PageParameters
{
    int attack, attackCurve, releaseCurve;
};
// Gain, pitch, dynamics, vowel.
constexpr PageParameters pageParameters[EnvelopeView::numPages] = {
    {13, 11, 12}, {19, 17, 18}, {27, 25, 26}, {23, 21, 22}};
// Pitch, dynamics and vowel "ADSR Weight".
constexpr int weightParameters[EnvelopeView::numWeightSliders] = {20, 28, 24};

constexpr int sliderRightInset = 23;
constexpr int sliderTop = 6;
constexpr int sliderWidth = 25;
constexpr int sliderHeightInset = 14;
// The views reach a little past the area's bottom, so their 30-pixel margin ends below it.
constexpr int viewTop = 5;
constexpr int viewExtraHeight = 3;
} // namespace

void EnvelopeView::initialise(THUICallback* newCallback, EngineControl& newEngine)
{
    callback = newCallback;
    engine = &newEngine;
    selectedPage = 0;

    for (int page = 0; page < numPages; ++page)
    {
        auto& view = views[(size_t)page];
        const auto& parameters = pageParameters[page];
        view.initialise(callback, page, parameters.attack, parameters.attackCurve, parameters.releaseCurve);
        addAndMakeVisible(view);
    }

    // Attaching fills the refresh list in slider order. Each slider's type, its page number 1 to
    // 3, is set once all three are attached.
    for (int i = 0; i < numWeightSliders; ++i)
        attachWeightSlider(weightSliders[(size_t)i], weightParameters[i]);
    for (int i = 0; i < numWeightSliders; ++i)
    {
        weightSliders[(size_t)i].setType(i + 1);
        weightSliders[(size_t)i].repaintWidget();
    }
}

void EnvelopeView::attachWeightSlider(WeightSlider& slider, int parameterIndex)
{
    // The guard keeps the list within its three slots; a slider past that is still bound and shown
    // but never refreshed from here.
    if (attachedSliders < numWeightSliders)
        weightRefreshList[(size_t)attachedSliders++] = &slider;
    slider.setCallback(callback);
    slider.setParameterIndex(parameterIndex);
    slider.setHorizontal(false);
    addAndMakeVisible(slider);
    if (auto* parameter = engine->getHostParameter(parameterIndex))
        slider.setValue(parameter->getValue(), false);
    slider.repaintWidget();
}

void EnvelopeView::showPage(int page)
{
    // Page 5 or -1 falls back to the gain page, which shows no weight slider because slider i only
    // shows on page i + 1.
    selectedPage = page >= 0 && page < numPages ? page : 0;
    for (int i = 0; i < numPages; ++i)
        views[(size_t)i].setVisible(i == selectedPage);
    for (int i = 0; i < numWeightSliders; ++i)
        weightSliders[(size_t)i].setVisible(i + 1 == selectedPage);
    repaint();
}

void EnvelopeView::paint(juce::Graphics& g)
{
    // The copies use the selected view's area in this component's coordinates, so they sit a few
    // pixels above the selected envelope, like shadows cast upwards.
    const auto& selected = views[(size_t)selectedPage];
    const auto area =
        envelope::areaForView((float)selected.getWidth(), (float)selected.getHeight(), selected.getPage());
    // The hidden views draw into this component's Graphics, and the shown view, a child, paints
    // over them afterwards.
    for (int i = 0; i < numPages; ++i)
        if (i != selectedPage)
            views[(size_t)i].drawEnvelope(g, area, ADSRView::faintAlpha);
}

void EnvelopeView::resized()
{
    // Sliders stand 23 pixels in from the right edge, inside the 42-pixel margin the weighted
    // pages leave beside their envelope.
    const int w = getWidth(), h = getHeight();
    for (auto& slider : weightSliders)
        slider.setBounds(w - sliderRightInset, sliderTop, sliderWidth, h - sliderHeightInset);
    for (auto& view : views)
        view.setBounds(0, viewTop, w, h + viewExtraHeight);
}
