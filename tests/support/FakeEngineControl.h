/*
 * Stands in for the engine behind EngineControl. Each setter appends a text line to calls, then
 * stores a value that the matching getter returns, with out-of-range input stored as 0. The host
 * parameters live in an inner AudioProcessor whose listener callbacks append value changes and
 * gesture begins and ends to the same list, so setter calls and parameter notifications appear
 * interleaved in the order they happened. Preset state passes through two blocks: writePresetState
 * appends presetState to the caller's block, and readPresetState copies what it is given into
 * lastReadState.
 */
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>

#include "processor/EngineControl.h"
#include "processor/ExactFloatParameter.h"
#include "processor/ParameterTable.h"
#include "processor/StateBlock.h"
#include "storage/PresetStore.h"
#include "storage/ProductNames.h"
#include "storage/SettingsStore.h"

// An engine for editor, popup and preset-manager tests: no voices, no audio, just the 65 host
// parameters (attached to a bare processor, so gestures work as in a host), the selections, two
// stores over a data folder the test owns, and a record of every call, in order, as text:
//   "loadWaveletSet 2", "setReverbTone 5", "setRoom 1", "setLfoShape 3 1 rebuild",
//   "setControllerSource 0 11", "setLearnSwitch 1 on", "setLegatoEnabled off", "setEnvelopePage 2",
//   "writePresetState", "readPresetState 300", "takeOutputPeak 0",
//   "parameter 45 = 0.5", "begin 13", "end 13" (the host side of the parameter objects).
// Getters are not recorded. A test sets what the engine would report through the public fields.
class FakeEngineControl final : public EngineControl
{
public:
    // The stores are built over dataFolder. parameterHost takes *this so its listener can record,
    // which works because calls is declared, and so constructed, before parameterHost.
    explicit FakeEngineControl(const juce::File& dataFolder)
        : presetStore(ProductNames::factoryPresetFolder, ProductNames::userPresetFolder, dataFolder),
          settingsStore(ProductNames::productName, dataFolder), parameterHost(*this)
    {
    }

    // --- What the fake reports -----------------------------------------------------------------
    std::vector<std::string> calls;
    int waveletSetIndex = 0;
    int reverbToneIndex = 0;
    int roomIndex = 0;
    std::array<int, numLfoLanes> lfoShapes{};
    // The first two controllers start on sources 1 and -2; any further entries start at 0.
    std::array<int, numControllers> controllerSources{1, -2};
    std::array<bool, numControllers> learnArmed{};
    std::array<bool, numControllers> learned{};
    bool legato = true;
    std::array<float, 2> outputPeaks{};
    int envelopePage = 0;
    // A zero-filled block of StateBlock::presetFormBytes bytes (the true argument clears it), so a
    // test that never fills it still gets a block of the right size.
    juce::MemoryBlock presetState{(size_t)StateBlock::presetFormBytes, true}; // what writePresetState appends
    juce::MemoryBlock lastReadState; // what readPresetState was given last
    juce::ChangeBroadcaster broadcaster;

    void clearCalls() { calls.clear(); }

    // --- EngineControl ---------------------------------------------------------------------------
    juce::AudioProcessorParameter* getHostParameter(int index) noexcept override
    {
        // An out-of-range index yields null instead of reading past the list. Index i is the i-th
        // parameter added in ParameterHost's constructor, created by createHostParameter(i).
        return (index >= 0 && index < numParameters) ? parameterHost.getParameters()[index] : nullptr;
    }

    void loadWaveletSet(int index) override
    {
        // The raw index is recorded before it is checked. For example, loadWaveletSet(7) records
        // "loadWaveletSet 7" but leaves getWaveletSetIndex() at 0.
        record("loadWaveletSet " + std::to_string(index));
        waveletSetIndex = (index >= 0 && index < 3) ? index : 0;
    }
    int getWaveletSetIndex() const noexcept override { return waveletSetIndex; }

    void setReverbTone(int index) override
    {
        record("setReverbTone " + std::to_string(index));
        reverbToneIndex = (index >= 0 && index < 6) ? index : 0;
    }
    int getReverbToneIndex() const noexcept override { return reverbToneIndex; }

    void setRoom(int index) override
    {
        record("setRoom " + std::to_string(index));
        // Valid rooms are 0 to 4, and valid reverb tones are 0 to 5; anything else is stored as 0.
        roomIndex = (index >= 0 && index < 5) ? index : 0;
    }
    int getRoomIndex() const noexcept override { return roomIndex; }

    void setLfoShape(int shape, int lane, bool rebuild) override
    {
        record("setLfoShape " + std::to_string(shape) + " " + std::to_string(lane) +
               (rebuild ? " rebuild" : ""));
        // A lane out of range is recorded but changes nothing. A bad shape on a valid lane resets
        // that lane to shape 0.
        if (lane >= 0 && lane < numLfoLanes)
            lfoShapes[(size_t)lane] = (shape >= 0 && shape < numLfoShapes) ? shape : 0;
    }
    int getLfoShape(int lane) const noexcept override
    {
        return (lane >= 0 && lane < numLfoLanes) ? lfoShapes[(size_t)lane] : 0;
    }

    void setControllerSource(int controller, int source) override
    {
        record("setControllerSource " + std::to_string(controller) + " " + std::to_string(source));
        // Only the controller index is checked; the source is stored as given, negative values
        // included.
        if (controller >= 0 && controller < numControllers)
            controllerSources[(size_t)controller] = source;
    }
    int getControllerSource(int controller) const noexcept override
    {
        // Clamps instead of failing: an index past the end reads the last controller, and a
        // negative one reads the first.
        return controllerSources[(size_t)juce::jlimit(0, numControllers - 1, controller)];
    }

    void setLearnSwitch(int controller, bool on) noexcept override
    {
        record("setLearnSwitch " + std::to_string(controller) + (on ? " on" : " off"));
        if (controller >= 0 && controller < numControllers)
        {
            // Any learn switch clears the learned flag. A test that wants isControllerLearned to
            // report true must set learned after this call.
            learned[(size_t)controller] = false;
            learnArmed[(size_t)controller] = on;
        }
    }
    bool isControllerLearned(int controller) const noexcept override
    {
        return learned[(size_t)juce::jlimit(0, numControllers - 1, controller)];
    }

    void setLegatoEnabled(bool enabled) override
    {
        record(std::string("setLegatoEnabled ") + (enabled ? "on" : "off"));
        legato = enabled;
    }
    bool isLegatoEnabled() const noexcept override { return legato; }

    float takeOutputPeak(int channel) noexcept override
    {
        record("takeOutputPeak " + std::to_string(channel));
        // The channel is clamped to 0 or 1, and the peak is reset once read. For example,
        // outputPeaks[1] = 0.7 makes takeOutputPeak(1) return 0.7, and then 0 on the next call.
        auto& peak = outputPeaks[(size_t)juce::jlimit(0, 1, channel)];
        const float taken = peak;
        peak = 0.0f;
        return taken;
    }

    void setEnvelopePage(int page) noexcept override
    {
        record("setEnvelopePage " + std::to_string(page));
        // Pages outside 0 to numEnvelopePages - 1 are stored as 0.
        envelopePage = (page >= 0 && page < numEnvelopePages) ? page : 0;
    }
    int getEnvelopePage() const noexcept override { return envelopePage; }

    void writePresetState(juce::MemoryBlock& destination) override
    {
        record("writePresetState");
        // Appends rather than replaces, so whatever the caller already put in destination stays in
        // front of these bytes.
        destination.append(presetState.getData(), presetState.getSize());
    }
    void readPresetState(const void* data, int size) override
    {
        record("readPresetState " + std::to_string(size));
        // A zero or negative size is recorded, but lastReadState keeps the previous block.
        if (size > 0)
            lastReadState.replaceAll(data, (size_t)size);
    }

    void currentPresetChanged() override { record("currentPresetChanged"); }

    PresetStore& getPresetStore() noexcept override { return presetStore; }
    SettingsStore& getSettingsStore() noexcept override { return settingsStore; }
    juce::ChangeBroadcaster& getChangeBroadcaster() noexcept override { return broadcaster; }

private:
    // A processor with no sound whose only job is to own the parameters, so that gestures and
    // notifications run the host's code path; it records what the host would hear.
    struct ParameterHost final : juce::AudioProcessor, juce::AudioProcessorParameter::Listener
    {
        // Parameters are added in index order, so getParameters()[i] is parameter i; release hands
        // ownership to the AudioProcessor. Listeners are attached only after every parameter
        // exists.
        explicit ParameterHost(FakeEngineControl& ownerToRecordInto) : owner(ownerToRecordInto)
        {
            for (int i = 0; i < numParameters; ++i)
                addParameter(createHostParameter(i).release());
            for (auto* parameter : getParameters())
                parameter->addListener(this);
        }

        void parameterValueChanged(int index, float value) override
        {
            // The value is formatted through juce::String, so a call setting 0.5 on parameter 45
            // appears as "parameter 45 = 0.5".
            owner.record("parameter " + std::to_string(index) + " = " + juce::String(value).toStdString());
        }
        void parameterGestureChanged(int index, bool starting) override
        {
            owner.record((starting ? "begin " : "end ") + std::to_string(index));
        }

        // The overrides from here on have no behaviour: the processor makes no sound, has one
        // program and keeps no state of its own.
        const juce::String getName() const override { return "FakeEngine"; }
        void prepareToPlay(double, int) override {}
        void releaseResources() override {}
        void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
        double getTailLengthSeconds() const override { return 0.0; }
        bool acceptsMidi() const override { return true; }
        bool producesMidi() const override { return false; }
        juce::AudioProcessorEditor* createEditor() override { return nullptr; }
        bool hasEditor() const override { return false; }
        int getNumPrograms() override { return 1; }
        int getCurrentProgram() override { return 0; }
        void setCurrentProgram(int) override {}
        const juce::String getProgramName(int) override { return {}; }
        void changeProgramName(int, const juce::String&) override {}
        void getStateInformation(juce::MemoryBlock&) override {}
        void setStateInformation(const void*, int) override {}

        FakeEngineControl& owner;
    };

    // Shared by the fake's setters and by ParameterHost's listener callbacks; this shared use is
    // what interleaves both kinds of entry in calls.
    void record(std::string call) { calls.push_back(std::move(call)); }

    PresetStore presetStore;
    SettingsStore settingsStore;
    // Declared last, so calls and both stores exist before its constructor runs. Members are
    // destroyed in reverse order, so parameterHost is destroyed before them.
    ParameterHost parameterHost;
};
