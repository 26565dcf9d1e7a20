#pragma once

#include "widgets/RepaintCounter.h"

#include <array>

class TabDelegate
{
public:
    virtual ~TabDelegate() = default;
    virtual void tabSelected(int index) = 0;
    virtual void tabCtrlClicked(int index) = 0;
};

// A row of four image tabs, 64 x 24 each. A click selects a tab and tells the delegate; a click with
// Ctrl marks it instead (a small marker image in its corner) and tells the delegate through
// tabCtrlClicked. While the mouse button is held on a tab that is not selected, its pressed face shows.
class Tabs : public juce::Component, public TabDelegate
{
public:
    static constexpr int numTabs = 4;
    static constexpr int tabWidth = 64;
    static constexpr int tabHeight = 24;

    class Tab : public juce::Component
    {
    public:
        // Clears pressed, selected and marked. A name without an embedded image leaves that face empty.
        void setup(int index, const char* normalImage, const char* selectedImage, const char* pressedImage,
                   const char* markerImage, TabDelegate* delegate);
        void setup(int index, const juce::Image& normalFace, const juce::Image& selectedFace,
                   const juce::Image& pressedFace, const juce::Image& markerFace, TabDelegate* delegate);

        void setSelected(bool shouldBeSelected);
        void setMarked(bool shouldBeMarked);
        bool isSelected() const noexcept { return selected; }
        bool isMarked() const noexcept { return marked; }
        bool isPressed() const noexcept { return pressed; }
        int getIndex() const noexcept { return index; }

        void mouseDown(const juce::MouseEvent& event) override;
        void mouseUp(const juce::MouseEvent& event) override;
        void paint(juce::Graphics& g) override;

        void repaintWidget() { repaints.repaint(*this); }
        int getRepaintCount() const noexcept { return repaints.getCount(); }

    private:
        bool pressed = false;
        int index = 0;
        bool selected = false;
        bool marked = false;
        juce::Image normalImage;
        juce::Image selectedImage;
        juce::Image pressedImage;
        juce::Image markerImage;
        TabDelegate* delegate = nullptr;
        RepaintCounter repaints;
    };

    Tabs();

    Tab& getTab(int index) { return tabs[(size_t)index]; }
    void setDelegate(TabDelegate* newDelegate) noexcept { delegate = newDelegate; }

    // Tab i becomes selected exactly when i is index; an index outside 0..3 selects none.
    void setSelectedTab(int index);
    // Tab i becomes marked exactly when i is index; -1 marks none.
    void setMarkedTab(int index);
    // The first selected tab, or 0 when none is.
    int getSelectedTab() const noexcept;

    void tabSelected(int index) override;
    void tabCtrlClicked(int index) override;
    void resized() override;

private:
    std::array<Tab, numTabs> tabs;
    TabDelegate* delegate = nullptr;
};
