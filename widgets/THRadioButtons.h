#pragma once

#include "widgets/EComponent.h"

#include <array>

class RadioButtonDelegate
{
public:
    virtual ~RadioButtonDelegate() = default;
    virtual void radioButtonSelected(int index) = 0;
};

// A parameter-bound row of up to ten image buttons of which one is selected. Choosing button i of n
// reports the value i / n; a host value v selects button round (n v), at most the last one, and a
// negative value (or NaN) selects none.
class THRadioButtons : public EComponent, public RadioButtonDelegate
{
public:
    static constexpr int maxButtons = 10;

    class RadioButton : public juce::Component
    {
    public:
        void configure(int index, const juce::Image& normal, const juce::Image& active,
                       const juce::Image& hover, float width, float height, float spacing,
                       RadioButtonDelegate* delegate);

        void setSelected(bool shouldBeSelected);
        bool isSelected() const noexcept { return selected; }
        bool isHovered() const noexcept { return hovered; }
        bool isPressed() const noexcept { return pressed; }
        int getIndex() const noexcept { return index; }
        float getLayoutWidth() const noexcept { return width; }
        float getLayoutHeight() const noexcept { return height; }
        float getSpacing() const noexcept { return spacing; }
        // Where the face is drawn: the button's set size less the spacing, centred vertically.
        juce::Rectangle<float> getImageBounds() const noexcept;

        void mouseEnter(const juce::MouseEvent& event) override;
        void mouseExit(const juce::MouseEvent& event) override;
        void mouseDown(const juce::MouseEvent& event) override;
        void mouseUp(const juce::MouseEvent& event) override;
        void paint(juce::Graphics& g) override;

        void repaintWidget() { repaints.repaint(*this); }
        int getRepaintCount() const noexcept { return repaints.getCount(); }

    private:
        float inset = 0.0f;
        juce::Image normalImage;
        juce::Image activeImage;
        juce::Image hoverImage;
        int index = 0;
        bool selected = false;
        bool hovered = false;
        RadioButtonDelegate* delegate = nullptr;
        bool pressed = false;
        float width = 0.0f;
        float height = 0.0f;
        float spacing = 0.0f;
        RepaintCounter repaints;
    };

    // Configures the next button; buttons stand side by side, spacing pixels apart. At most ten.
    void addButton(const char* normal, const char* active, const char* hover, float width, float height,
                   float spacing);
    void addButton(const juce::Image& normal, const juce::Image& active, const juce::Image& hover,
                   float width, float height, float spacing);

    int getNumButtons() const noexcept { return count; }
    RadioButton& getButton(int index) { return buttons[(size_t)index]; }
    // The selected button, or -1.
    int getSelectedButton() const noexcept;

    void setValueFromHost(float newValue) override;
    void radioButtonSelected(int index) override;
    void resized() override;

private:
    void selectButton(int index);

    std::array<RadioButton, maxButtons> buttons;
    int count = 0;
};
