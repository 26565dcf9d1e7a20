#pragma once

#include "widgets/RepaintCounter.h"

// The translucent box that shows the value text of the control being changed. The owner places it,
// writes its text, and fades it (level and component alpha together) in while a control is held and
// out after. It never takes the mouse: clicks reach whatever lies beneath.
class THChangeView : public juce::Component
{
public:
    THChangeView();

    void setText(const juce::String& newText);
    const juce::String& getText() const noexcept { return text; }

    // Whether the box should be faded in.
    void setShowing(bool shouldShow) noexcept { show = shouldShow; }
    bool isShowing() const noexcept { return show; }
    // The fade level, 0..1, applied as the component's alpha.
    void setLevel(float newLevel);
    float getLevel() const noexcept { return level; }

    void paint(juce::Graphics& g) override;

    void repaintWidget() { repaints.repaint(*this); }
    int getRepaintCount() const noexcept { return repaints.getCount(); }

private:
    bool show = false;
    juce::String text;
    float level = 0.0f;
    RepaintCounter repaints;
};
