/*
 * Gives the editor tests a fixture and a listener recorder. The fixture builds a processor rig,
 * opens the editor on demand and stands in for the editor's timer through tick(), so fades, meters
 * and learn switches move only when a test calls it. ParameterRecorder listens to one host
 * parameter for as long as it exists and stores each value and gesture edge as a string, in
 * arrival order. count() then tallies those strings by prefix.
 */
#pragma once

#include "editor/FennorAudioProcessorEditor.h"
#include "tests/processor/ProcessorTestSupport.h"
#include "tests/support/MouseSimulation.h"
#include "tests/support/Snapshots.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Records what reaches a host parameter's listeners: values and gesture edges, in order.
struct ParameterRecorder : juce::AudioProcessorParameter::Listener
{
    explicit ParameterRecorder(juce::AudioProcessorParameter& parameter) : parameter(parameter)
    {
        parameter.addListener(this);
    }
    // Detaches in the destructor through the stored reference, so a recorder must be destroyed
    // before the parameter it watches.
    ~ParameterRecorder() override { parameter.removeListener(this); }

    void parameterValueChanged(int, float value) override
    {
        events.push_back("value " + std::to_string(value));
    }
    void parameterGestureChanged(int, bool starting) override
    {
        events.push_back(starting ? "begin" : "end");
    }

    int count(const std::string& prefix) const
    {
        int n = 0;
        // rfind from position 0 matches only at the start of a string, so "value" counts value
        // entries and never matches inside another entry.
        for (const auto& e : events)
            n += e.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }

    juce::AudioProcessorParameter& parameter;
    std::vector<std::string> events;
};

// A processor over its own data folder with its editor; the editor's timer is driven by hand.
class EditorWindowTest : public ::testing::Test
{
protected:
    explicit EditorWindowTest(TestDataFolder::Contents contents = {}) : rig(contents) {}

    ~EditorWindowTest() override
    {
        // The editor goes first, while the rig it refers to still exists, and the global scale set
        // by zoom tests goes back to 1 so the next test starts unzoomed.
        editor.reset();
        juce::Desktop::getInstance().setGlobalScaleFactor(1.0f);
    }

    FennorAudioProcessorEditor& open()
    {
        // Replaces any editor already open, so calling open() inside a loop gives a fresh editor
        // each pass, built from the processor's state at that moment.
        editor = std::make_unique<FennorAudioProcessorEditor>(processor(), processor());
        editor->setVisible(true);
        return *editor;
    }

    FennorAudioProcessor& processor() { return *rig.processor; }
    juce::AudioProcessorParameter& parameter(int index) { return *processor().getHostParameter(index); }

    void tick(int times = 1)
    {
        for (int i = 0; i < times; ++i)
            editor->timerCallback();
    }

    // A child's bounds in the editor's coordinates.
    juce::Rectangle<int> boundsInEditor(juce::Component& child) const
    {
        return editor->getLocalArea(child.getParentComponent(), child.getBounds());
    }

    ProcessorRig rig;
    std::unique_ptr<FennorAudioProcessorEditor> editor;
};
