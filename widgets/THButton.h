#pragma once

#include "widgets/RepaintCounter.h"

// A push button drawn from one image, centred at its set size and dimmed while pressed. A release
// inside, edges included, is a click and goes to the delegate with the release position.
class THButton : public juce::Component
{
public:
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        virtual void buttonClicked(THButton* button, int x, int y) = 0;
    };

    // The image is drawn width x height, centred in the button.
    void setImage(const char* imageName, float width, float height);
    void setImage(const juce::Image& newImage, float width, float height);
    void setDelegate(Delegate* newDelegate) noexcept { delegate = newDelegate; }

    bool isPressed() const noexcept { return pressed; }

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;

    void repaintWidget() { repaints.repaint(*this); }
    int getRepaintCount() const noexcept { return repaints.getCount(); }

private:
    bool pressed = false;
    float imageWidth = 0.0f;
    float imageHeight = 0.0f;
    juce::Image image;
    Delegate* delegate = nullptr;
    RepaintCounter repaints;
};
