#pragma once

#include "widgets/BackgroundPlate.h"
#include "widgets/THButton.h"
#include "widgets/THSlider.h"

#include <array>

// How strongly velocity and the two modulation controllers move one modulation target: a small
// button on the owner that opens a panel of three bipolar faders ("Velocity", "Ctrl 1", "Ctrl 2")
// with their amounts in percent. The panel opens in the parent over a plate that closes it when
// pressed; the button lies under the plate, so a second click on it closes the panel too.
class ModulationPopup : public juce::Component, public THButton::Delegate, public BackgroundPlate::Listener
{
public:
    // Decides where the panel opens.
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        // The panel's bounds in the parent's coordinates, for a popup type (0 vowel, 1 dynamics, 2 master).
        virtual juce::Rectangle<float> getPopupBounds(int popupType) = 0;
    };

    static constexpr int numRows = 3; // velocity, controller 1, controller 2
    static constexpr int panelWidth = 235;
    static constexpr int panelHeight = 200;

    ModulationPopup();

    void initialise(THUICallback* callback, juce::Component* parent, Delegate* delegate,
                    const char* titleImageName, int titleWidth, int popupType, int velocityIndex,
                    int ctrl1Index, int ctrl2Index);

    // The faders follow the host (unless dragged) and the amounts are shown as text; open or closed.
    void refreshLabels();

    bool isOpen() const noexcept { return getParentComponent() != nullptr; }
    THButton& getButton() noexcept { return button; }
    BackgroundPlate& getPlate() noexcept { return plate; }
    // Row 0 velocity, 1 controller 1, 2 controller 2.
    THSlider& getFader(int row) noexcept { return faders[(size_t)row]; }
    const juce::Label& getValueLabel(int row) const noexcept { return valueLabels[(size_t)row]; }
    const juce::Label& getNameLabel(int row) const noexcept { return nameLabels[(size_t)row]; }
    int getPopupType() const noexcept { return popupType; }

    void buttonClicked(THButton* clicked, int x, int y) override;
    void backgroundClicked() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    void addLabel(juce::Label& label, const juce::String& text, juce::Justification justification);
    void attachFader(THSlider& fader, int parameterIndex);

    int popupType = 0;
    std::array<int, numRows> indices{-1, -1, -1};
    std::array<juce::Label, numRows> nameLabels;
    std::array<juce::Label, numRows> valueLabels;
    std::array<THSlider, numRows> faders;
    juce::Component* parent = nullptr;
    THUICallback* callback = nullptr;
    Delegate* delegate = nullptr;
    THButton button;
    BackgroundPlate plate;
    juce::Image titleImage;
    int titleWidth = 0;
    int titleHeight = 14;
    std::array<juce::Image, 8> shadowImages; // N, W, E, S, NW, NE, SW, SE
};
