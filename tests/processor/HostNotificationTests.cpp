#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "tests/presets/PresetManagerTestSupport.h"
#include "tests/processor/ProcessorTestSupport.h"

namespace
{
// What the processor tells its host: the kinds of change it reports and whether any report came
// from a thread other than the message thread.
struct HostRecorder final : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override {}

    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (!juce::MessageManager::existsAndIsCurrentThread())
            offMessageThread = true;
        if (details.nonParameterStateChanged)
            ++stateChanges;
        if (details.parameterInfoChanged || details.programChanged || details.latencyChanged)
            ++otherChanges;
    }

    void reset()
    {
        stateChanges = 0;
        otherChanges = 0;
        offMessageThread = false;
    }

    std::atomic<int> stateChanges{0};
    std::atomic<int> otherChanges{0};
    std::atomic<bool> offMessageThread{false};
};

// A started processor whose host listens.
struct HostRig
{
    HostRig() { processor().addListener(&host); }
    ~HostRig() { processor().removeListener(&host); }

    FennorAudioProcessor& processor() { return *rig.processor; }

    // A preset manager that applies presets through the processor's own editor (the provider the
    // plug-in uses), with a file chooser the test answers.
    PresetManagerController& presets()
    {
        if (presetManager == nullptr)
        {
            editor.reset(processor().createEditor());
            auto& provider = dynamic_cast<PresetManagerController::PresetDataProvider&>(*editor);
            auto fakeChooser = std::make_unique<preset_test::FakeChooser>();
            chooser = fakeChooser.get();
            presetManager = std::make_unique<PresetManagerController>(provider, processor().getPresetStore(),
                                                                      preset_test::makeEditorStyle(),
                                                                      std::move(fakeChooser));
        }
        return *presetManager;
    }

    // A preset file of the current state with another reverb tone, so applying it changes something.
    juce::MemoryBlock presetFileWithAnotherTone()
    {
        juce::MemoryBlock file;
        processor().writePresetState(file);
        const int tone = (processor().getReverbToneIndex() + 1) % EngineControl::numReverbTones;
        const auto word = juce::ByteOrder::swapIfBigEndian((juce::uint32)tone);
        std::memcpy(static_cast<char*>(file.getData()) + StateBlock::reverbToneOffset, &word, sizeof word);
        PresetStore::addPresetHeader(file);
        return file;
    }

    // Saves the state through the manager's Save As into "User Presets"; the new preset is current.
    void saveAsNewUserPreset(const juce::String& name)
    {
        auto& store = processor().getPresetStore();
        const int userPresets = store.getCategories().size() - 1;
        juce::MemoryBlock state;
        processor().writePresetState(state);
        ASSERT_TRUE(presets().getView().saveAsConfirmed(userPresets, name, state));
        ASSERT_EQ(store.getCurrentPreset().name, name);
    }

    // Renders one block carrying a controller message, on a thread of its own as a host's audio
    // thread would, so a report made while rendering is seen to come from outside the message thread.
    void renderControllerOnAudioThread(int controllerNumber)
    {
        std::thread audio(
            [&]
            {
                juce::AudioBuffer<float> buffer(2, 256);
                juce::MidiBuffer midi;
                midi.addEvent(juce::MidiMessage::controllerEvent(1, controllerNumber, 99), 10);
                const juce::ScopedLock callbackLock(processor().getCallbackLock());
                processor().processBlock(buffer, midi);
            });
        audio.join();
    }

    // Lets the message thread run until the host has heard of `count` changes; the patience is met
    // only when a report never comes, even on a loaded machine under a sanitizer.
    void waitForReports(int count)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (host.stateChanges.load() < count && std::chrono::steady_clock::now() < deadline)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    }

    // Lets the message thread run until the learn watch has looked again, after whatever came before.
    void waitForTheLearnWatch()
    {
        const auto looks = processor().getLearnWatchLooks();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (processor().getLearnWatchLooks() <= looks && std::chrono::steady_clock::now() < deadline)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
        ASSERT_GT(processor().getLearnWatchLooks(), looks) << "the learn watch never looked";
    }

    ProcessorRig rig;
    HostRecorder host;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    preset_test::FakeChooser* chooser = nullptr;
    std::unique_ptr<PresetManagerController> presetManager;
};

struct StateChange
{
    const char* what;
    std::function<void(HostRig&)> make;
};

// The setters that tell the host run the host's code, which may allocate: none of them may promise
// not to throw, or a host's failure would end the process.
template <typename Engine>
constexpr bool hostNoticesMayThrow()
{
    Engine* e = nullptr; // only named in unevaluated operands
    return !noexcept(e->loadWaveletSet(0)) && !noexcept(e->setReverbTone(0)) && !noexcept(e->setRoom(0)) &&
           !noexcept(e->setLfoShape(0, 0, true)) && !noexcept(e->setControllerSource(0, 0)) &&
           !noexcept(e->setLegatoEnabled(true)) && !noexcept(e->readPresetState(nullptr, 0)) &&
           !noexcept(e->currentPresetChanged());
}
static_assert(hostNoticesMayThrow<EngineControl>());
static_assert(hostNoticesMayThrow<FennorAudioProcessor>());
} // namespace

// Each change below alters what the host saves; a host told nothing leaves its project unmarked and
// loses the change when it closes without saving. The notice comes once, on the message thread.
TEST(ProcessorHostNotice, EveryChangeToTheSavedStateIsReportedToTheHost)
{
    const StateChange changes[] = {
        {"singer set",
         [](HostRig& r) { r.processor().loadWaveletSet(r.processor().getWaveletSetIndex() + 1); }},
        {"reverb tone",
         [](HostRig& r) { r.processor().setReverbTone(r.processor().getReverbToneIndex() + 1); }},
        {"room", [](HostRig& r)
         { r.processor().setRoom((r.processor().getRoomIndex() + 1) % EngineControl::numRooms); }},
        {"LFO shape",
         [](HostRig& r) {
             r.processor().setLfoShape((r.processor().getLfoShape(2) + 1) % EngineControl::numLfoShapes, 2,
                                       true);
         }},
        {"legato", [](HostRig& r) { r.processor().setLegatoEnabled(!r.processor().isLegatoEnabled()); }},
        {"controller source", [](HostRig& r)
         { r.processor().setControllerSource(1, r.processor().getControllerSource(1) == 11 ? 4 : 11); }},
        {"preset loaded",
         [](HostRig& r)
         {
             const auto current = r.processor().getPresetStore().getCurrentPreset();
             const auto& category = r.processor().getPresetStore().getCategories()[current.categoryIndex];
             ASSERT_TRUE(r.presets().loadPreset(current.categoryIndex,
                                                (current.presetIndex + 1) % category.presets.size()));
         }},
        {"preset file imported",
         [](HostRig& r)
         {
             const juce::File file = r.rig.data.getRoot().getChildFile("imported.tovipreset");
             const auto bytes = r.presetFileWithAnotherTone();
             ASSERT_TRUE(file.replaceWithData(bytes.getData(), bytes.getSize()));
             r.presets().importPreset();
             r.chooser->answer(file);
         }},
        {"preset sent as a message",
         [](HostRig& r)
         {
             const auto file = r.presetFileWithAnotherTone();
             r.presets().presetMessageReceived(
                 juce::Base64::toBase64(file.getData(), file.getSize()).toRawUTF8());
         }},
        {"preset saved under a new name", [](HostRig& r) { r.saveAsNewUserPreset("Host Notice"); }},
        {"current preset's file deleted",
         [](HostRig& r)
         {
             r.saveAsNewUserPreset("Short Lived");
             r.host.reset();
             const auto current = r.processor().getPresetStore().getCurrentPreset();
             r.presets().deletePreset(current.categoryIndex, current.presetIndex);
             ASSERT_FALSE(r.processor().getPresetStore().getCurrentPreset().valid);
         }},
        {"controller learned from MIDI",
         [](HostRig& r)
         {
             r.processor().setLearnSwitch(0, true);
             r.renderControllerOnAudioThread(7);
             ASSERT_EQ(r.processor().getControllerSource(0), 7);
         }},
    };

    HostRig rig;
    ASSERT_TRUE(rig.rig.data.isComplete());
    for (const auto& change : changes)
    {
        SCOPED_TRACE(change.what);
        rig.host.reset();
        change.make(rig);
        rig.waitForReports(1);

        EXPECT_EQ(rig.host.stateChanges.load(), 1);
        EXPECT_EQ(rig.host.otherChanges.load(), 0);
        EXPECT_FALSE(rig.host.offMessageThread.load());
    }
}

// Nothing the host saves changes here, so its project stays unmarked: the host restoring its own
// state (a project just opened must not show as modified), a choice of what is already chosen, the
// learn switch alone, the envelope page, blocks that render controllers with no learn armed, a learn of
// the source a controller already has, and a missing singer set tried again (the state saves none).
TEST(ProcessorHostNotice, WhatLeavesTheSavedStateAloneIsNotReported)
{
    const StateChange changes[] = {
        {"host restores a different state",
         [](HostRig& r)
         {
             HostRig other;
             other.processor().setReverbTone(r.processor().getReverbToneIndex() + 1);
             other.processor().setLegatoEnabled(!r.processor().isLegatoEnabled());
             other.processor().setControllerSource(0, r.processor().getControllerSource(0) == 11 ? 4 : 11);
             juce::MemoryBlock otherState;
             other.processor().getStateInformation(otherState);
             r.processor().setStateInformation(otherState.getData(), (int)otherState.getSize());
             ASSERT_EQ(r.processor().getReverbToneIndex(), other.processor().getReverbToneIndex());
         }},
        {"the current choices again",
         [](HostRig& r)
         {
             auto& p = r.processor();
             p.loadWaveletSet(p.getWaveletSetIndex());
             p.setReverbTone(p.getReverbToneIndex());
             p.setRoom(p.getRoomIndex());
             p.setLfoShape(p.getLfoShape(1), 1, true);
             p.setLegatoEnabled(p.isLegatoEnabled());
             p.setControllerSource(0, p.getControllerSource(0));
             p.setControllerSource(0, 500); // not a source: ignored
         }},
        {"learn switch on and off, envelope page",
         [](HostRig& r)
         {
             r.processor().setLearnSwitch(1, true);
             r.processor().setLearnSwitch(1, false);
             r.processor().setEnvelopePage(3);
         }},
        {"controllers without a learn", [](HostRig& r) { r.renderControllerOnAudioThread(7); }},
        {"the source a controller has learned again",
         [](HostRig& r)
         {
             r.processor().setControllerSource(0, 7);
             r.host.reset();
             r.processor().setLearnSwitch(0, true);
             r.renderControllerOnAudioThread(7);
             ASSERT_TRUE(r.processor().isControllerLearned(0));
             ASSERT_EQ(r.processor().getControllerSource(0), 7);
         }},
        // Last: the singer sets stay missing.
        {"missing singer sets tried again",
         [](HostRig& r)
         {
             for (const int set : {1, 2})
             {
                 const auto file =
                     r.rig.data.getWaveletFolder().getChildFile(WaveletSets::getFileName(set, 0, 0));
                 ASSERT_TRUE(file.existsAsFile() && file.deleteFile());
             }
             // The first failure is a change: the state saved a loaded set before.
             r.processor().loadWaveletSet(1);
             ASSERT_EQ(r.processor().getWaveletSetIndex(), -1);
             ASSERT_EQ(r.host.stateChanges.load(), 1);
             r.host.reset();
             r.processor().loadWaveletSet(1);
             r.processor().loadWaveletSet(2);
             ASSERT_EQ(r.processor().getWaveletSetIndex(), -1);
         }},
    };

    HostRig rig;
    ASSERT_TRUE(rig.rig.data.isComplete());
    for (const auto& change : changes)
    {
        SCOPED_TRACE(change.what);
        rig.host.reset();
        change.make(rig);
        // Every setter reports at once; a learned source only when the learn watch next looks.
        rig.waitForTheLearnWatch();

        EXPECT_EQ(rig.host.stateChanges.load(), 0);
        EXPECT_FALSE(rig.host.offMessageThread.load());
    }
}
