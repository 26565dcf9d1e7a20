#pragma once

#include "processor/EngineControl.h"
#include "tests/processor/ProcessorTestSupport.h"
#include "tests/support/MouseSimulation.h"
#include "tests/support/RecordingCallback.h"
#include "tests/support/Snapshots.h"
#include "widgets/SharedFontSet.h"

#include <gtest/gtest.h>

// The editor's side of the parameters, as the editor does it: reads the host parameter's
// normalised value and writes changes to it, recording every call on the way.
class EngineCallback : public RecordingCallback
{
public:
    explicit EngineCallback(EngineControl& engineToUse) : engine(engineToUse) {}

    void valueChanged(EComponent* widget, int index, float newValue) override
    {
        RecordingCallback::valueChanged(widget, index, newValue);
        if (auto* parameter = engine.getHostParameter(index))
            parameter->setValueNotifyingHost(newValue);
    }

    float getValue(int index) override
    {
        auto* parameter = engine.getHostParameter(index);
        return parameter != nullptr ? parameter->getValue() : 0.0f;
    }

    float getDefaultValue(int index) override
    {
        RecordingCallback::getDefaultValue(index);
        auto* parameter = engine.getHostParameter(index);
        return parameter != nullptr ? parameter->getDefaultValue() : 0.0f;
    }

private:
    EngineControl& engine;
};

// A processor over a temporary data folder, a callback on its parameters, the shared fonts and a
// plain parent of the editor's design size that the popups open in.
class EditorPartsTest : public ::testing::Test
{
protected:
    static constexpr int editorWidth = 1024;
    static constexpr int editorHeight = 335;

    EditorPartsTest()
    {
        fonts = SharedFontSet::acquireEmbeddedFonts();
        parent.setSize(editorWidth, editorHeight);
        parent.setVisible(true);
    }

    ~EditorPartsTest() override { SharedFontSet::release(); }

    EngineControl& engine() { return *rig.processor; }
    FennorAudioProcessor& processor() { return *rig.processor; }
    const WaveSynth& synth() { return rig.processor->getSynth(); }

    float parameterValue(int index) { return engine().getHostParameter(index)->getValue(); }
    void setParameter(int index, float value)
    {
        engine().getHostParameter(index)->setValueNotifyingHost(value);
    }

    // One block of audio with the given MIDI messages at its start.
    void renderBlock(std::initializer_list<juce::MidiMessage> messages = {})
    {
        std::vector<std::pair<int, juce::MidiMessage>> events;
        for (const auto& message : messages)
            events.emplace_back(0, message);
        rig.render((double)rig.blockSize / rig.sampleRate, events);
    }

    ProcessorRig rig;
    EngineCallback callback{*rig.processor};
    SharedFontSet* fonts = nullptr;
    juce::Component parent;
};
