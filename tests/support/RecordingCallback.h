#pragma once

#include "widgets/EComponent.h"

#include <map>
#include <string>
#include <vector>

// A THUICallback that records every call in order and answers value queries from tables the test
// fills in (0 for parameters it did not set, as the interface's defaults do).
class RecordingCallback : public THUICallback
{
public:
    struct Call
    {
        std::string operation;
        EComponent* widget = nullptr;
        int parameterIndex = -1;
        float value = 0.0f;
    };

    std::vector<Call> calls;
    std::map<int, float> hostValues;
    std::map<int, float> defaultValues;

    // The recorded operations' names, in order: compare with a list such as {"beginGesture", ...}.
    std::vector<std::string> operations() const
    {
        std::vector<std::string> names;
        for (const auto& call : calls)
            names.push_back(call.operation);
        return names;
    }

    int count(const std::string& operation) const
    {
        int n = 0;
        for (const auto& call : calls)
            n += call.operation == operation ? 1 : 0;
        return n;
    }

    // The values of the valueChanged calls, in order.
    std::vector<float> reportedValues() const
    {
        std::vector<float> values;
        for (const auto& call : calls)
            if (call.operation == "valueChanged")
                values.push_back(call.value);
        return values;
    }

    void clear() { calls.clear(); }

    void valueChanged(EComponent* widget, int index, float newValue) override
    {
        record("valueChanged", widget, index, newValue);
    }
    void componentEntered(EComponent* widget, int index) override
    {
        record("componentEntered", widget, index);
    }
    void componentExited(EComponent* widget, int index) override { record("componentExited", widget, index); }
    void dragStarted(EComponent* widget, int index, juce::Point<float> point) override
    {
        // The kit always passes (0, 0); anything else is recorded as a distinct operation.
        record(point.isOrigin() ? "dragStarted" : "dragStarted(not at origin)", widget, index);
    }
    void dragEnded(EComponent* widget, int index) override { record("dragEnded", widget, index); }
    float getDefaultValue(int index) override
    {
        const float v = lookUp(defaultValues, index);
        record("getDefaultValue", nullptr, index, v);
        return v;
    }
    float getValue(int index) override
    {
        const float v = lookUp(hostValues, index);
        record("getValue", nullptr, index, v);
        return v;
    }
    void beginGesture(EComponent* widget, int index) override { record("beginGesture", widget, index); }
    void endGesture(EComponent* widget, int index) override { record("endGesture", widget, index); }

private:
    static float lookUp(const std::map<int, float>& table, int index)
    {
        const auto found = table.find(index);
        return found != table.end() ? found->second : 0.0f;
    }

    void record(const char* operation, EComponent* widget, int index, float value = 0.0f)
    {
        calls.push_back({operation, widget, index, value});
    }
};
