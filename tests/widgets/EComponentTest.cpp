/*
 * Tests the host binding that knobs, faders and radio rows share through EComponent. makeBound
 * gives each kind the same parameter, RecordingCallback and stored value. The table then drives
 * refreshFromHost and checks its result, the valueChanged calls, the value shown and the repaints.
 * Further tests cover a drag blocking refreshes until release, which kinds repaint on an unchanged
 * value, the starting values of new widgets, and the answers of the THUICallback base interface.
 */
#include "tests/support/MouseSimulation.h"
#include "tests/support/RecordingCallback.h"
#include "widgets/THImageKnob.h"
#include "widgets/THRadioButtons.h"
#include "widgets/THSlider.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace
{
constexpr int parameter = 3;
const float notANumber = std::numeric_limits<float>::quiet_NaN();

enum class Kind
{
    knob,
    fader,
    radio
};

const char* kindName(Kind kind)
{
    return kind == Kind::knob ? "knob" : kind == Kind::fader ? "fader" : "radio buttons";
}

// The widget is owned through its EComponent base. radio points at the same object and is set only
// for the radio kind, because a row's repaints are counted on its buttons rather than on the row.
struct Bound
{
    std::unique_ptr<EComponent> widget;
    THRadioButtons* radio = nullptr;

    int repaints() const
    {
        // Knobs and faders count their own repaints. A row counts the repaints of all its buttons.
        if (radio == nullptr)
            return widget->getRepaintCount();
        int n = 0;
        for (int i = 0; i < radio->getNumButtons(); ++i)
            n += radio->getButton(i).getRepaintCount();
        return n;
    }
};

Bound makeBound(Kind kind, RecordingCallback& callback, float stored)
{
    Bound bound;
    if (kind == Kind::knob)
        bound.widget = std::make_unique<THImageKnob>();
    else if (kind == Kind::fader)
        bound.widget = std::make_unique<THSlider>();
    else
    {
        auto radio = std::make_unique<THRadioButtons>();
        // A transparent face, since only values and repaints are checked.
        const juce::Image face(juce::Image::ARGB, 4, 4, true);
        radio->addButton(face, face, face, 32, 40, 1);
        radio->addButton(face, face, face, 32, 40, 1);
        bound.radio = radio.get();
        bound.widget = std::move(radio);
    }
    bound.widget->setBounds(0, 0, 65, 40);
    bound.widget->setParameterIndex(parameter);
    bound.widget->setCallback(&callback);
    bound.widget->setValueFromHost(stored);
    return bound;
}
} // namespace

TEST(EComponent, RefreshFromHost)
{
    struct Case
    {
        Kind kind;
        float stored, host;
        bool notify, dragging;
        bool changed;
        int valueChangedCalls;
        float shown;
        int repaints;
    };
    // Example: a knob storing 0.3 and told 0.6 by the host changes, shows 0.6 and repaints once.
    // With notify it also reports 0.6 in one valueChanged. While dragging it keeps 0.3 and reports
    // nothing. An equal value changes nothing, a NaN stored value takes any host value, and a row
    // moving from button 0 to button 1 repaints both buttons, giving 2.
    const Case cases[] = {
        {Kind::knob, 0.3f, 0.3f, true, false, false, 0, 0.3f, 0},
        {Kind::knob, 0.3f, 0.6f, false, false, true, 0, 0.6f, 1},
        {Kind::knob, 0.3f, 0.6f, true, false, true, 1, 0.6f, 1},
        {Kind::knob, 0.3f, 0.6f, true, true, false, 0, 0.3f, 0},
        {Kind::knob, notANumber, 0.5f, false, false, true, 0, 0.5f, 1},
        {Kind::fader, 0.3f, 0.3f, true, false, false, 0, 0.3f, 0},
        {Kind::fader, 0.3f, 0.0f, false, false, true, 0, 0.0f, 1},
        {Kind::fader, 0.3f, 0.0f, true, false, true, 1, 0.0f, 1},
        {Kind::fader, 0.3f, 1.0f, true, true, false, 0, 0.3f, 0},
        {Kind::radio, 0.0f, 0.0f, true, false, false, 0, 0.0f, 0},
        {Kind::radio, 0.0f, 0.5f, false, false, true, 0, 0.5f, 2},
        {Kind::radio, 0.0f, 0.5f, true, false, true, 1, 0.5f, 2},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << kindName(c.kind) << " stored " << c.stored << " host " << c.host
                     << (c.notify ? " notify" : "") << (c.dragging ? " while dragging" : ""));
        RecordingCallback callback;
        auto bound = makeBound(c.kind, callback, c.stored);
        callback.hostValues[parameter] = c.host;
        if (c.dragging)
            MouseSimulation::press(*bound.widget, {5, 5});
        // Cleared after setup and the press, so only the refresh's own calls are counted.
        callback.clear();
        const int repaintsBefore = bound.repaints();

        EXPECT_EQ(bound.widget->refreshFromHost(c.notify), c.changed);
        EXPECT_EQ(callback.count("valueChanged"), c.valueChangedCalls);
        if (c.valueChangedCalls > 0)
        {
            EXPECT_EQ(callback.reportedValues().front(), c.host);
        }
        EXPECT_EQ(bound.widget->getValue(), c.shown);
        EXPECT_EQ(bound.repaints() - repaintsBefore, c.repaints);
        // A widget being dragged does not even ask the host.
        EXPECT_EQ(callback.count("getValue"), c.dragging ? 0 : 1);
    }
}

// The fader is never given a value, so it still holds its own starting value when the refresh
// reads 0.9.
TEST(EComponent, AfterTheDragEndsTheNextRefreshTakesTheHostValue)
{
    RecordingCallback callback;
    callback.hostValues[parameter] = 0.9f;
    THSlider fader;
    fader.setBounds(0, 0, 40, 100);
    fader.setParameterIndex(parameter);
    fader.setCallback(&callback);
    MouseSimulation::press(fader, {5, 50});
    // Still pressed, so the refresh is refused.
    EXPECT_FALSE(fader.refreshFromHost(false));
    MouseSimulation::release(fader, {5, 50});
    // Once released, the same refresh takes the host value and reports a change.
    EXPECT_TRUE(fader.refreshFromHost(false));
    EXPECT_EQ(fader.getValue(), 0.9f);
}

TEST(EComponent, ShowingTheSameHostValueRepaintsAFaderButNotAKnob)
{
    THImageKnob knob;
    THSlider fader;
    knob.setValueFromHost(0.4f);
    fader.setValueFromHost(0.4f);
    const int knobRepaints = knob.getRepaintCount();
    const int faderRepaints = fader.getRepaintCount();
    knob.setValueFromHost(0.4f);
    fader.setValueFromHost(0.4f);
    EXPECT_EQ(knob.getRepaintCount(), knobRepaints);
    // Repeating the same host value leaves the knob alone but repaints the fader once.
    EXPECT_EQ(fader.getRepaintCount(), faderRepaints + 1);

    // The base setValue repaints only when asked.
    fader.setValue(0.7f, false);
    EXPECT_EQ(fader.getRepaintCount(), faderRepaints + 1);
    fader.setValue(0.7f, true);
    EXPECT_EQ(fader.getRepaintCount(), faderRepaints + 2);
}

TEST(EComponent, NewWidgetsStartUnboundAtTheirOwnValues)
{
    THImageKnob knob;
    THSlider fader;
    EXPECT_EQ(knob.getValue(), 0.0f);
    // A knob starts at 0 and a fader at 0.5. An index of -1 means neither is bound.
    EXPECT_EQ(fader.getValue(), 0.5f);
    EXPECT_EQ(knob.getParameterIndex(), -1);
    EXPECT_EQ(fader.getParameterIndex(), -1);
}

TEST(THUICallback, DefaultsOfTheBaseInterface)
{
    THUICallback callback;
    THImageKnob knob;
    // The base answers 0 for every value and default, "strVal" for any text, and "PAR" followed by
    // the index for names, including negative indices.
    EXPECT_EQ(callback.getValue(12), 0.0f);
    EXPECT_EQ(callback.getDefaultValue(12), 0.0f);
    EXPECT_EQ(callback.getValueText(12), "strVal");
    EXPECT_EQ(callback.getParameterName(12), "PAR12");
    EXPECT_EQ(callback.getParameterName(-1), "PAR-1");
    // The notifications do nothing and a bound widget works against them.
    knob.setCallback(&callback);
    knob.setParameterIndex(12);
    knob.setValue(0.5f, false);
    // The knob holds 0.5 locally. The base reports 0, so the refresh counts as a change and the
    // knob shows 0.
    EXPECT_TRUE(knob.refreshFromHost(true));
    EXPECT_EQ(knob.getValue(), 0.0f);
}
