#pragma once

#include "widgets/EComponent.h"

// The part knobs and faders share: a drag is one host gesture, the host's value is not pulled in while the
// user drags, hovering is reported to the callback, and the wheel and a double-click (reset to the
// default) change the value. A subclass turns mouse movement into value in mouseDrag.
class DragWidget : public EComponent
{
public:
    bool isDragging() const noexcept { return dragging; }

    // False while the user drags, without asking the host.
    bool refreshFromHost(bool notify) override;

    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    void mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;

protected:
    // Where the mouse was at the last drag step (at first, where it went down).
    juce::Point<int> lastPosition;

private:
    bool dragging = false;
};
