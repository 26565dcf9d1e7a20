/*
 * Builds the master settings panel and keeps it in step with the engine. A fixed table pairs each
 * source-list row with a controller code, and the static helpers map codes to rows and back
 * through it. initialise wires six faders to fixed parameter indices, gives each controller a
 * source list whose face sits on the panel, sets up the legato and learn switches, and then calls
 * refresh to show the engine's current sources. After that the owner's timer calls
 * followLearnedControllers, while switch changes go back to the engine through switchChanged.
 */
#include "editor/SettingsPopup.h"

#include "widgets/ModalFrame.h"
#include "processor/EngineControl.h"
#include "widgets/ImageResources.h"

namespace
{
// One row of the source lists: its text and the code the engine uses for that source.
struct Source
{
    const char* text;
    int code; // a MIDI controller number, -1 channel pressure, -2 key position
};
// Row order is list order; the codes are distinct, so a code matches at most one row.
constexpr Source sources[SettingsPopup::numSources] = {
    {"Mod Wheel", 1},   {"Breath Ctrl", 2}, {"Foot Ctrl", 4},   {"Expression", 11},    {"Gen Purp 1", 16},
    {"Gen Purp 2", 17}, {"Gen Purp 3", 18}, {"Gen Purp 4", 19}, {"Ch Aftertouch", -1}, {"Key track", -2}};

// The texts alone, in the same order, as the plain string array the lists take.
constexpr const char* sourceTexts[SettingsPopup::numSources] = {
    sources[0].text, sources[1].text, sources[2].text, sources[3].text, sources[4].text,
    sources[5].text, sources[6].text, sources[7].text, sources[8].text, sources[9].text};

// Controller 1 attack, controller 2 attack, pitch-bend range, pitch-bend attack, glide, tween.
constexpr int faderParameters[SettingsPopup::numFaders] = {41, 37, 30, 29, 59, 60};
// Same order as faderParameters: the two controller attacks stacked at x 360, then pitch-bend
// range and attack, then glide and tween, paired at x 176 and 320.
const juce::Rectangle<int> faderBounds[SettingsPopup::numFaders] = {{360, 17, 107, 42},  {360, 73, 107, 42},
                                                                    {176, 153, 107, 42}, {320, 153, 107, 42},
                                                                    {176, 209, 107, 42}, {320, 209, 107, 42}};
// Each learn switch sits on its controller's row, between that list's face and its attack fader.
const juce::Rectangle<int> learnSwitchBounds[SettingsPopup::numControllers] = {{277, 22, 64, 32},
                                                                               {277, 78, 64, 32}};
const juce::Rectangle<int> listFaceBounds[SettingsPopup::numControllers] = {{150, 27, 110, 21},
                                                                            {150, 83, 110, 21}};
const juce::Rectangle<int> legatoSwitchBounds{104, 222, 24, 16};
const juce::Rectangle<float> panelImageBounds{10, 10, 471, 262};

constexpr float handleWidth = 16.0f;
constexpr float handleHeight = 42.0f;

// What a source list shows for a controller number that has no row.
juce::String unlistedSourceText(int code)
{
    // Code 7 gives "CC #7"; showsControllerSource compares the face against this same text, so
    // both build it here.
    return "CC #" + juce::String(code);
}
} // namespace

int SettingsPopup::controllerNumberToRow(int sourceCode) noexcept
{
    // A linear search of the ten rows: code 11 gives row 3, -2 gives row 9, 7 gives -1.
    for (int row = 0; row < numSources; ++row)
        if (sources[row].code == sourceCode)
            return row;
    return -1;
}

int SettingsPopup::sourceCodeForRow(int row) noexcept
{
    // Rows outside 0..9 fall back to row 0, so row -1 gives code 1 (Mod Wheel).
    return sources[row >= 0 && row < numSources ? row : 0].code;
}

const char* const* SettingsPopup::getSourceTexts() noexcept
{
    return sourceTexts;
}

SettingsPopup::SettingsPopup()
{
    panelImage = loadImageResource("main_modal_setup");
    shadowImages = modalFrame::loadShadowImages();
    // The opening button is drawn 64 by 24.
    settingsButton.setImage("btn_master_setup", 64.0f, 24.0f);
    settingsButton.setDelegate(this);
    plate.setListener(this);
}

void SettingsPopup::initialise(THUICallback* newCallback, juce::Component* newParent,
                               THList::Delegate* listDelegate, EngineControl& newEngine)
{
    engine = &newEngine;
    parent = newParent;
    callback = newCallback;

    for (int i = 0; i < numFaders; ++i)
    {
        auto& fader = faders[(size_t)i];
        fader.setCallback(callback);
        fader.setParameterIndex(faderParameters[i]);
        fader.setHandleImage("fader_handle_horizontal");
        fader.setHandleSize(handleWidth, handleHeight);
        fader.setHorizontal(true);
        addAndMakeVisible(fader);
        // A fader whose index has no host parameter keeps its initial value.
        if (auto* parameter = engine->getHostParameter(faderParameters[i]))
            fader.setValue(parameter->getValue(), false);
        fader.repaintWidget();
    }

    // Only the faces live on the panel; each list's own panel opens in the parent.
    for (int k = 0; k < numControllers; ++k)
    {
        auto& list = sourceLists[(size_t)k];
        // Ids 5 and 6 with all ten sources; row 0 stays selected until refresh shows the engine's
        // choice.
        list.initialise(listDelegate, parent, firstSourceListId + k, sourceTexts, numSources, 0, false);
        addAndMakeVisible(list.getFace());
    }

    // The legato switch starts at the engine's state; the learn switches always start off.
    legatoSwitch.setImages("switch_on", "switch_off", engine->isLegatoEnabled(), this);
    addAndMakeVisible(legatoSwitch);
    for (auto& learnSwitch : learnSwitches)
    {
        learnSwitch.setImages("btn_learn_active", "btn_learn_setup", false, this);
        addAndMakeVisible(learnSwitch);
    }

    // Runs last, once every list exists, so each face shows the engine's source.
    refresh();
}

void SettingsPopup::refresh()
{
    showController1Source();
    showController2Source();
    if (engine != nullptr)
        legatoSwitch.setOn(engine->isLegatoEnabled());
}

void SettingsPopup::showControllerSource(int controller)
{
    if (engine == nullptr || controller < 0 || controller >= numControllers)
        return;

    auto& list = sourceLists[(size_t)controller];
    const int code = engine->getControllerSource(controller);
    const int row = controllerNumberToRow(code);
    // A listed code only needs its row selected.
    if (row != -1)
    {
        list.setSelectedIndex(row);
        return;
    }
    // No row for this number: no row is current, so choosing any row in the list reports it.
    list.setSelectedIndex(-1);
    list.setText(unlistedSourceText(code));
    list.repaintWidget();
}

void SettingsPopup::followLearnedControllers()
{
    if (engine == nullptr)
        return;
    // The learned flags stay up until the switch is used again, so this runs on every tick: only what
    // differs from the shown source and switch is redrawn.
    for (int k = 0; k < numControllers; ++k)
        if (engine->isControllerLearned(k))
        {
            // The check keeps a controller that is already shown from being re-selected on every
            // tick.
            if (!showsControllerSource(k))
                showControllerSource(k);
            // Turned off only while still on, so this happens once per learn.
            if (learnSwitches[(size_t)k].isOn())
                learnSwitches[(size_t)k].setOn(false);
        }
}

bool SettingsPopup::showsControllerSource(int controller)
{
    auto& list = sourceLists[(size_t)controller];
    // Expects the engine to be set and the controller to be 0 or 1; followLearnedControllers
    // checks the engine before calling. An unlisted code counts as shown only when no row is
    // selected and the face reads exactly "CC #" and that number.
    const int code = engine->getControllerSource(controller);
    const int row = controllerNumberToRow(code);
    if (row != -1)
        return list.getSelectedIndex() == row;
    return list.getSelectedIndex() == -1 && list.getFace().getText() == unlistedSourceText(code);
}

void SettingsPopup::refreshFaders()
{
    for (auto& fader : faders)
        fader.refreshFromHost(false);
}

void SettingsPopup::buttonClicked(THButton*, int, int)
{
    // No delegate is asked for bounds here: the panel keeps the bounds it already has, and only
    // the plate is sized to the parent.
    if (parent == nullptr || isOpen())
        return;

    // The plate goes in first, so the panel added after it sits above it.
    parent->addAndMakeVisible(plate);
    parent->addAndMakeVisible(this);
    repaint();
    plate.setBounds(parent->getLocalBounds());
    // Called directly because JUCE calls resized only on a size change, so the layout runs on
    // every opening.
    resized();
}

void SettingsPopup::backgroundClicked()
{
    if (parent == nullptr)
        return;
    // Once removed, isOpen turns false and the settings button can open the panel again.
    parent->removeChildComponent(this);
    parent->removeChildComponent(&plate);
}

void SettingsPopup::switchChanged(SwitchButton* changed, bool isOn)
{
    if (engine == nullptr)
        return;
    // The engine does nothing when the mode is unchanged, and otherwise stops the sounding notes the
    // old mode's way before switching, under the synthesiser's lock.
    if (changed == &legatoSwitch)
        engine->setLegatoEnabled(isOn);
    // A learn switch passes its new state for its own controller; at most one switch matches.
    for (int k = 0; k < numControllers; ++k)
        if (changed == &learnSwitches[(size_t)k])
            engine->setLearnSwitch(k, isOn);
}

void SettingsPopup::resized()
{
    // Each layout keeps the plate covering the whole parent.
    if (parent != nullptr)
        plate.setBounds(parent->getLocalBounds());
    for (int k = 0; k < numControllers; ++k)
    {
        learnSwitches[(size_t)k].setBounds(learnSwitchBounds[k]);
        sourceLists[(size_t)k].getFace().setBounds(listFaceBounds[k]);
    }
    for (int i = 0; i < numFaders; ++i)
        faders[(size_t)i].setBounds(faderBounds[i]);
    legatoSwitch.setBounds(legatoSwitchBounds);
}

void SettingsPopup::paint(juce::Graphics& g)
{
    // The shadow covers the whole component; the panel artwork is stretched into the rectangle 10
    // pixels in from the top-left, and is skipped when the image did not load.
    modalFrame::paintShadow(g, shadowImages, getWidth(), getHeight());
    if (panelImage.isValid())
        g.drawImage(panelImage, panelImageBounds, juce::RectanglePlacement::stretchToFit);
}
