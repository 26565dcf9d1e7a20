#pragma once

#include "widgets/RepaintCounter.h"
#include "widgets/THUICallback.h"

// A widget bound to one host parameter: its normalised value (0..1), the parameter's index (-1 while
// unbound) and the callback it reports to. The owner binds it once, before showing it, and the
// callback must outlive the widget's use of it.
class EComponent : public juce::Component
{
public:
    virtual void setCallback(THUICallback* newCallback) { callback = newCallback; }

    // Stores the value; repaints the whole widget when asked.
    virtual void setValue(float newValue, bool repaint);
    // Shows a value that came from the host without reporting it back.
    virtual void setValueFromHost(float newValue) { setValue(newValue, true); }
    virtual float getValue() const { return value; }

    virtual void setParameterIndex(int index) { parameterIndex = index; }
    virtual int getParameterIndex() const { return parameterIndex; }

    // Pulls the host's value through the callback. Returns whether it differed from the stored one
    // (a NaN on either side counts as different); with notify, a changed value is also reported.
    // Without a callback nothing is asked and the result is false.
    virtual bool refreshFromHost(bool notify);

    void repaintWidget() { repaints.repaint(*this); }
    int getRepaintCount() const noexcept { return repaints.getCount(); }

protected:
    // The wheel step knobs and faders share: 0.2 per unit of vertical wheel delta, 0.02 with Alt.
    void applyWheelStep(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel);

    THUICallback* callback = nullptr;
    float value = 0.0f;
    int parameterIndex = -1;

private:
    RepaintCounter repaints;
};
