#pragma once

#include "widgets/BackgroundPlate.h"
#include "widgets/SwitchButton.h"
#include "widgets/THButton.h"
#include "widgets/THList.h"
#include "widgets/THSlider.h"

#include <array>

class EngineControl;

// The master settings panel: the two modulation controllers' sources (lists 5 and 6), MIDI-learn
// switches and attack faders, pitch-bend range and attack, the legato switch and the two legato
// times. A button on the owner opens it over a plate that closes it when pressed.
//
// MIDI learn: turning learn switch k on clears controller k's learned flag and arms learning; the
// audio thread takes the next controller message as the source and raises the flag; the owner's
// timer calls followLearnedControllers, which shows the new source and turns the switch off. The
// flag stays raised until the switch is next used. The lists' choices go to the list delegate
// (the editor), which sets the sources.
class SettingsPopup : public juce::Component,
                      public THButton::Delegate,
                      public BackgroundPlate::Listener,
                      public SwitchButton::Delegate
{
public:
    static constexpr int panelWidth = 490;
    static constexpr int panelHeight = 282;
    static constexpr int numFaders = 6;
    static constexpr int numControllers = 2;
    static constexpr int firstSourceListId = 5; // controller 1; controller 2 is 6
    static constexpr int numSources = 10;

    // The row of a controller source code in the source lists, or -1 when it has none.
    static int controllerNumberToRow(int sourceCode) noexcept;
    // The source code a row of the source lists stands for; rows outside the lists give row 0's.
    static int sourceCodeForRow(int row) noexcept;
    static const char* const* getSourceTexts() noexcept;

    SettingsPopup();

    void initialise(THUICallback* callback, juce::Component* parent, THList::Delegate* listDelegate,
                    EngineControl& engine);

    // Shows both sources and the legato flag as the engine has them (after a state restore).
    void refresh();
    // Shows a controller's source (0 for list 5, 1 for list 6): its row, or "CC #" and the number.
    void showControllerSource(int controller);
    void showController1Source() { showControllerSource(0); }
    void showController2Source() { showControllerSource(1); }
    // The timer's part of MIDI learn: every learned controller's source is shown and its learn
    // switch turned off, without telling the engine.
    void followLearnedControllers();
    // The faders follow the host unless the user drags them.
    void refreshFaders();

    bool isOpen() const noexcept { return getParentComponent() != nullptr; }
    THButton& getSettingsButton() noexcept { return settingsButton; }
    BackgroundPlate& getPlate() noexcept { return plate; }
    // Fader order: controller 1 attack, controller 2 attack, pitch-bend range, pitch-bend attack,
    // glide, velocity tween.
    THSlider& getFader(int i) noexcept { return faders[(size_t)i]; }
    THList& getSourceList(int controller) noexcept { return sourceLists[(size_t)controller]; }
    SwitchButton& getLearnSwitch(int controller) noexcept { return learnSwitches[(size_t)controller]; }
    SwitchButton& getLegatoSwitch() noexcept { return legatoSwitch; }

    void buttonClicked(THButton* clicked, int x, int y) override;
    void backgroundClicked() override;
    void switchChanged(SwitchButton* changed, bool isOn) override;

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    // Whether a controller's list already shows the engine's source for it.
    bool showsControllerSource(int controller);

    EngineControl* engine = nullptr;
    juce::Component* parent = nullptr;
    THUICallback* callback = nullptr;
    THButton settingsButton;
    BackgroundPlate plate;
    std::array<THSlider, numFaders> faders;
    std::array<THList, numControllers> sourceLists;
    SwitchButton legatoSwitch;
    std::array<SwitchButton, numControllers> learnSwitches;
    juce::Image panelImage;
    std::array<juce::Image, 8> shadowImages;
};
