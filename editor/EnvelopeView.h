#pragma once

#include "editor/ADSRView.h"
#include "editor/WeightSlider.h"

#include <array>

class EngineControl;

// The envelope area: the four pages' envelope editors and the three weight sliders (pitch,
// dynamics, vowel), of which the owner shows one page at a time, with faint copies of the other
// three envelopes painted behind the selected one.
class EnvelopeView : public juce::Component
{
public:
    static constexpr int numPages = 4;
    static constexpr int numWeightSliders = 3;

    EnvelopeView() = default;

    // Binds the views and sliders to their parameters; the sliders start at the engine's values.
    void initialise(THUICallback* callback, EngineControl& engine);

    // Shows one page (0 gain, 1 pitch, 2 dynamics, 3 vowel): its view and its weight slider,
    // hiding the others. Out-of-range pages mean 0.
    void showPage(int page);
    int getSelectedPage() const noexcept { return selectedPage; }

    ADSRView& getView(int page) noexcept { return views[(size_t)page]; }
    // Slider 0 pitch, 1 dynamics, 2 vowel.
    WeightSlider& getWeightSlider(int slider) noexcept { return weightSliders[(size_t)slider]; }
    // What the editor's timer pulls from the host on every tick.
    const std::array<WeightSlider*, numWeightSliders>& getWeightRefreshList() const noexcept
    {
        return weightRefreshList;
    }

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    void attachWeightSlider(WeightSlider& slider, int parameterIndex);

    std::array<WeightSlider*, numWeightSliders> weightRefreshList{};
    int attachedSliders = 0;
    THUICallback* callback = nullptr;
    EngineControl* engine = nullptr;
    std::array<WeightSlider, numWeightSliders> weightSliders;
    int selectedPage = 0;
    std::array<ADSRView, numPages> views;
};
