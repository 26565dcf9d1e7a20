/*
 * Implements the tab row. Each Tab keeps pressed, selected and marked flags, and on a release
 * inside its bounds tells the delegate given to setup, with tabCtrlClicked when Ctrl is held and
 * tabSelected otherwise. When that delegate is the row, the row sets the selection or the mark
 * across all four tabs before passing the index on to its own delegate. Selection and mark are
 * independent, so one tab can be selected while another is marked.
 */
#include "widgets/Tabs.h"

#include "widgets/ClickInside.h"
#include "widgets/ImageResources.h"

namespace
{
constexpr float markerSize = 10.0f;
// The marker's bottom-right corner stands this far in from the tab's.
constexpr float markerCornerInset = 15.0f;
} // namespace

void Tabs::Tab::setup(int tabIndex, const char* normalName, const char* selectedName, const char* pressedName,
                      const char* markerName, TabDelegate* newDelegate)
{
    // Loads each named image and forwards the results to the image overload.
    setup(tabIndex, loadImageResource(normalName), loadImageResource(selectedName),
          loadImageResource(pressedName), loadImageResource(markerName), newDelegate);
}

void Tabs::Tab::setup(int tabIndex, const juce::Image& normalFace, const juce::Image& selectedFace,
                      const juce::Image& pressedFace, const juce::Image& markerFace, TabDelegate* newDelegate)
{
    index = tabIndex;
    delegate = newDelegate;
    // Clears any state left from an earlier setup.
    pressed = selected = marked = false;
    normalImage = normalFace;
    selectedImage = selectedFace;
    pressedImage = pressedFace;
    markerImage = markerFace;
    repaintWidget();
}

void Tabs::Tab::setSelected(bool shouldBeSelected)
{
    selected = shouldBeSelected;
    repaintWidget();
}

void Tabs::Tab::setMarked(bool shouldBeMarked)
{
    marked = shouldBeMarked;
    repaintWidget();
}

void Tabs::Tab::mouseDown(const juce::MouseEvent&)
{
    pressed = true;
    repaintWidget();
}

void Tabs::Tab::mouseUp(const juce::MouseEvent& event)
{
    pressed = false;
    if (ClickInside::withEdges(event, *this) && delegate != nullptr)
    {
        // Ctrl is read at release, not at press.
        if (event.mods.isCtrlDown())
            delegate->tabCtrlClicked(index);
        else
            delegate->tabSelected(index);
    }
    repaintWidget();
}

void Tabs::Tab::paint(juce::Graphics& g)
{
    const float w = (float)getWidth();
    const float h = (float)getHeight();
    // The selected face wins over the pressed one, so pressing the selected tab changes nothing on
    // screen.
    const juce::Image& face = selected ? selectedImage : pressed ? pressedImage : normalImage;
    g.setOpacity(1.0f);
    if (face.isValid())
        g.drawImage(face, {0.0f, 0.0f, w, h}, juce::RectanglePlacement::stretchToFit);
    if (marked && markerImage.isValid())
        g.drawImage(markerImage, {w - markerCornerInset, h - markerCornerInset, markerSize, markerSize},
                    juce::RectanglePlacement::stretchToFit);
}

Tabs::Tabs()
{
    // All four tabs are children from construction on, even before setup. Faces that were never
    // set draw nothing.
    for (auto& tab : tabs)
        addAndMakeVisible(tab);
}

void Tabs::setSelectedTab(int index)
{
    for (int i = 0; i < numTabs; ++i)
        tabs[(size_t)i].setSelected(i == index);
}

void Tabs::setMarkedTab(int index)
{
    for (int i = 0; i < numTabs; ++i)
        tabs[(size_t)i].setMarked(i == index);
}

int Tabs::getSelectedTab() const noexcept
{
    for (int i = 0; i < numTabs; ++i)
        if (tabs[(size_t)i].isSelected())
            return i;
    // A result of 0 cannot tell "tab 0 selected" apart from "none selected".
    return 0;
}

void Tabs::tabSelected(int index)
{
    // The row updates itself before telling the delegate, so a delegate that calls getSelectedTab
    // sees the new tab.
    setSelectedTab(index);
    if (delegate != nullptr)
        delegate->tabSelected(index);
}

void Tabs::tabCtrlClicked(int index)
{
    setMarkedTab(index);
    if (delegate != nullptr)
        delegate->tabCtrlClicked(index);
}

void Tabs::resized()
{
    // The size is fixed whatever the row's bounds are. Tab i starts at x 64 i, so tab 3 spans
    // 192..256.
    for (size_t i = 0; i < tabs.size(); ++i)
        tabs[i].setBounds((int)i * tabWidth, 0, tabWidth, tabHeight);
}
