#pragma once

#include "editor/EnvelopeView.h"
#include "editor/ModulationPopup.h"
#include "editor/SettingsPopup.h"
#include "editor/THWindowZoom.h"
#include "presets/PresetManagerController.h"
#include "widgets/Meters.h"
#include "widgets/THChangeView.h"
#include "widgets/THImageKnob.h"
#include "widgets/THList.h"
#include "widgets/THRadioButtons.h"
#include "widgets/THSlider.h"
#include "widgets/Tabs.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <vector>

class EngineControl;

// The plug-in's window: a fixed 1024 x 335 design centred in the editor's bounds, with the page
// background of the selected envelope page behind it. Every parameter-bound widget reports here;
// the editor writes the host parameters, shows the value read-out, serves the lists and popups, and
// keeps the window in step with the host and the engine on a 16 ms timer. It reaches the engine only
// through EngineControl. Message thread only.
class FennorAudioProcessorEditor : public juce::AudioProcessorEditor,
                                   public PresetManagerController::PresetDataProvider,
                                   private juce::Timer,
                                   private juce::AsyncUpdater,
                                   public THUICallback,
                                   public THList::Delegate,
                                   public TabDelegate,
                                   private juce::ChangeListener
{
public:
    static constexpr int designWidth = 1024;
    static constexpr int designHeight = 335;
    static constexpr int timerIntervalMs = 16;
    static constexpr int numMainControls = 14;
    static constexpr int numPages = 4;
    static constexpr int knobsPerPage = 3;
    static constexpr int numMainLists = 4;
    static constexpr int numPopups = 3;

    // Ids of the lists the editor serves.
    enum ListId
    {
        waveletList = 1,
        spatialList = 2,
        reverbToneList = 3,
        roomList = 4,
        firstLfoShapeList = 7 // 7 gain, 8 pitch, 9 dynamics, 10 vowel
    };

    // processor is the plug-in the window belongs to; engine is its door, normally the same object.
    FennorAudioProcessorEditor(juce::AudioProcessor& processor, EngineControl& engine);
    ~FennorAudioProcessorEditor() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    // One tick of the timer: follow the host, fade the read-out, drive the meters, follow MIDI learn.
    void timerCallback() override;

    // THUICallback
    void valueChanged(EComponent* widget, int parameterIndex, float newValue) override;
    void dragStarted(EComponent* widget, int parameterIndex, juce::Point<float> point) override;
    void dragEnded(EComponent* widget, int parameterIndex) override;
    juce::String getValueText(int parameterIndex) override;
    juce::String getParameterName(int parameterIndex) override;
    float getDefaultValue(int parameterIndex) override;
    float getValue(int parameterIndex) override;
    void beginGesture(EComponent* widget, int parameterIndex) override;
    void endGesture(EComponent* widget, int parameterIndex) override;

    // PresetManagerController::PresetDataProvider
    std::unique_ptr<juce::MemoryBlock> getStateBlock() override;
    void currentPresetChanged() override;
    void setStateBlock(const void* data, int size) override;
    juce::Component& getOwnerComponent() override { return *this; }

    // THList::Delegate
    void listSelectionChanged(int listId, int index) override;
    juce::Rectangle<float> getPopupBounds(int listId) override;

    // Where a modulation popup's panel opens, by popup type (0 vowel, 1 dynamics, 2 master).
    juce::Rectangle<float> getModulationPopupBounds(int popupType) const;

    // TabDelegate
    void tabSelected(int index) override;
    void tabCtrlClicked(int index) override;

    // Shows page group and envelope of a page (0 gain, 1 pitch, 2 dynamics, 3 vowel).
    void setEnvelopePage(int page);
    // Formats the read-out's text for a plain value of a parameter.
    void showParameterValue(int parameterIndex, float plainValue);

    // Access for tests and benchmarks.
    EComponent& getMainControl(int row) noexcept { return *mainControls[(size_t)row]; }
    THRadioButtons& getVoiceButtons() noexcept { return voiceButtons; }
    THList& getMainList(int list) noexcept { return mainLists[(size_t)list]; }
    THList& getLfoShapeList(int page) noexcept { return pageGroups[(size_t)page].shapeList; }
    THImageKnob& getPageKnob(int page, int knob) noexcept
    {
        return pageGroups[(size_t)page].knobs[(size_t)knob];
    }
    THImageKnob& getVelocityKnob(int page) noexcept { return velocityKnobs[(size_t)page]; }
    Meters& getMeter(int channel) noexcept { return meters[(size_t)channel]; }
    ModulationPopup& getModulationPopup(int type) noexcept { return modulationPopups[(size_t)type]; }
    SettingsPopup& getSettingsPopup() noexcept { return settingsPopup; }
    Tabs& getTabs() noexcept { return tabs; }
    EnvelopeView& getEnvelopeView() noexcept { return envelopeView; }
    THChangeView& getReadOut() noexcept { return readOut; }
    juce::Label& getVersionLabel() noexcept { return versionLabel; }
    PresetManagerController& getPresetManager() noexcept { return presetManager; }
    THWindowZoom& getZoom() noexcept { return zoom; }
    const std::vector<EComponent*>& getRefreshList() const noexcept { return refreshList; }
    // The design's origin in the editor for its current size.
    juce::Point<float> getDesignOrigin() const noexcept;

    // Whether the editor's size is the design's times the desktop zoom: the host window's pixel size
    // taken for the editor's own, which no host asks of a fixed-size editor.
    bool hasHostPixelSize() const noexcept;

private:
    // Puts a host pixel size back to the design size, after the resize that gave it has finished.
    void handleAsyncUpdate() override;

    // A page's group: three knobs (LFO range, rate, controller 1 to LFO range) and the LFO shape list.
    struct PageGroup
    {
        std::array<THImageKnob, knobsPerPage> knobs;
        THList shapeList;
    };

    // The modulation popups ask for their bounds through this: their delegate's call has the same
    // signature as the lists' one, so the editor cannot take both itself.
    struct ModulationBounds : ModulationPopup::Delegate
    {
        explicit ModulationBounds(FennorAudioProcessorEditor& owner) : owner(owner) {}
        juce::Rectangle<float> getPopupBounds(int popupType) override
        {
            return owner.getModulationPopupBounds(popupType);
        }
        FennorAudioProcessorEditor& owner;
    };

    void changeListenerCallback(juce::ChangeBroadcaster* source) override;

    void attachKnob(THImageKnob& knob, const char* imageName, int parameterIndex);
    void attachSlider(THSlider& slider, int parameterIndex, bool horizontal);
    juce::AudioProcessorParameter* parameter(int index) const noexcept;
    float currentNormalised(int index) const noexcept;
    void preparePageImage(int page);
    void showMainListSelections();
    void followSpatialType();
    void fadeReadOut();
    void driveMeters();

    EngineControl& engine;
    juce::Label versionLabel;
    THChangeView readOut;
    std::vector<EComponent*> refreshList;
    // Decoded when the page is first shown; the half-size copies are what 100 % windows draw.
    std::array<juce::Image, numPages> pageImages;
    std::array<juce::Image, numPages> halfSizePageImages;
    std::array<THImageKnob, 6> mainKnobs;
    std::array<THSlider, 8> mainFaders;
    std::array<EComponent*, numMainControls> mainControls{};
    THRadioButtons voiceButtons;
    std::array<THList, numMainLists> mainLists;
    std::array<Meters, 2> meters;
    ModulationBounds modulationBounds{*this};
    std::array<ModulationPopup, numPopups> modulationPopups;
    SettingsPopup settingsPopup;
    Tabs tabs;
    std::array<PageGroup, numPages> pageGroups;
    std::array<THImageKnob, numPages> velocityKnobs;
    EnvelopeView envelopeView;
    PresetManagerController presetManager;
    THWindowZoom zoom;
    float readOutLevel = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(FennorAudioProcessorEditor)
};
