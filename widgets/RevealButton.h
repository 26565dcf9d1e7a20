#pragma once

#include "widgets/RepaintCounter.h"

// The face of a closed drop-down list: the current item's text with a drop-down arrow, or an icon in
// place of both. A release inside, edges included, goes to the listener (the list opens or closes).
class RevealButton : public juce::Component
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void revealButtonClicked() = 0;
        // Stepping through the items from the face; nothing in the editor calls these.
        virtual void showNextItem() = 0;
        virtual void showPreviousItem() = 0;
        virtual bool hasPreviousItem() const = 0;
        virtual bool hasNextItem() const = 0;
    };

    RevealButton();

    void setListener(Listener* newListener) noexcept { listener = newListener; }
    // Shows text, or the icon (owned by the caller) in place of text and arrow when not null.
    void setText(const juce::String& newText, const juce::Image* newIcon);
    void setArrowImage(const juce::Image& image);
    void setDark(bool shouldBeDark);

    const juce::String& getText() const noexcept { return text; }
    const juce::Image* getIcon() const noexcept { return icon; }
    bool isDark() const noexcept { return dark; }
    bool isPressed() const noexcept { return pressed; }

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;

    void repaintWidget() { repaints.repaint(*this); }
    int getRepaintCount() const noexcept { return repaints.getCount(); }

private:
    Listener* listener = nullptr;
    juce::String text{"unknown"};
    juce::Image arrowImage;
    bool pressed = false;
    const juce::Image* icon = nullptr;
    // The text is drawn two pixels smaller than this.
    int fontHeight = 16;
    bool dark = false;
    RepaintCounter repaints;
};
