#pragma once

#include "widgets/RepaintCounter.h"

// An on/off toggle drawn from two images stretched over the whole switch. Every release inside, edges
// included, flips it and reports the new state.
class SwitchButton : public juce::Component
{
public:
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        virtual void switchChanged(SwitchButton* button, bool isOn) = 0;
    };

    void setImages(const char* onImageName, const char* offImageName, bool isOn, Delegate* newDelegate);
    void setImages(const juce::Image& onFace, const juce::Image& offFace, bool isOn, Delegate* newDelegate);

    // Sets the state without telling the delegate, and repaints.
    void setOn(bool isOn);
    bool isOn() const noexcept { return on; }
    bool isPressed() const noexcept { return pressed; }

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;

    void repaintWidget() { repaints.repaint(*this); }
    int getRepaintCount() const noexcept { return repaints.getCount(); }

private:
    bool on = false;
    bool pressed = false;
    juce::Image onImage;
    juce::Image offImage;
    Delegate* delegate = nullptr;
    RepaintCounter repaints;
};
