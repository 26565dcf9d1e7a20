#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The preset manager's image push button: normal, pressed and disabled faces, and an enabled flag that
// its owner sets. A release inside the button (right and bottom edges excluded) is a click.
class PMSimpleButton : public juce::Component
{
public:
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        virtual void simpleButtonClicked(PMSimpleButton* button) = 0;
    };

    PMSimpleButton() = default;

    // The faces are drawn at width x height centred in the button, or over all of it when either is 0.
    void setImages(const juce::Image& normal, const juce::Image& pressed, const juce::Image& disabled,
                   Delegate* delegate, float width, float height);

    // Drawn only when the button has no normal face.
    void setText(const juce::String& newText);

    // The owner's enabled flag; a disabled button shows its disabled face and ignores presses.
    void setButtonEnabled(bool shouldBeEnabled);
    bool isButtonEnabled() const noexcept { return enabled; }
    bool isPressed() const noexcept { return pressed; }

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;

private:
    juce::String text;
    juce::Image normalImage, pressedImage, disabledImage;
    float imageWidth = 0.0f;
    float imageHeight = 0.0f;
    Delegate* delegate = nullptr;
    bool enabled = true;
    bool pressed = false;
};

// Whether a release at the event's position lies inside the component, its right and bottom edges
// counted as outside.
inline bool isReleaseInside(const juce::MouseEvent& event, const juce::Component& component) noexcept
{
    return event.x >= 0 && event.y >= 0 && event.x < component.getWidth() && event.y < component.getHeight();
}
