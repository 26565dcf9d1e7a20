#pragma once

#include "widgets/BackgroundPlate.h"
#include "widgets/RevealButton.h"

#include <array>
#include <vector>

// A drop-down list. Closed, only its face (getFace, placed by the owner among its children) shows:
// the current item's text with an arrow, or its icon in icon mode. A click on the face opens this
// component, the panel, on a translucent plate that covers the whole parent; the panel shows the items
// as text rows or, in grid mode, as four image cells under a header. Choosing another item reports it
// and leaves the panel open with the new item marked; choosing the current item or pressing the plate
// closes it silently.
//
// An index outside the items means there is no current item: nothing is marked, the face is empty and
// any row is reported when chosen.
class THList : public juce::Component, public RevealButton::Listener, public BackgroundPlate::Listener
{
public:
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        virtual void listSelectionChanged(int listId, int index) = 0;
        // The panel's bounds in the parent's coordinates.
        virtual juce::Rectangle<float> getPopupBounds(int listId) = 0;
    };

    // Icon mode and grid mode hold this many images; lists using them have at most this many items.
    static constexpr int maxImageItems = 4;

    THList();
    ~THList() override;

    // items must outlive the list. The plate is added to parent while the list is open.
    void initialise(Delegate* delegate, juce::Component* parent, int listId, const char* const* items,
                    int itemCount, int selectedIndex, bool dark);
    // Icon mode: the face shows the current item's icon instead of its text.
    void setItemIcons(const char* const names[maxImageItems]);
    void setItemIcons(const std::array<juce::Image, maxImageItems>& images);
    // Grid mode: the panel shows the items as image cells under a header image (drawn 95 x 14).
    void setImageGrid(const char* headerName, const char* const names[maxImageItems],
                      const char* const activeNames[maxImageItems]);
    void setImageGrid(const juce::Image& header, const std::array<juce::Image, maxImageItems>& cells,
                      const std::array<juce::Image, maxImageItems>& activeCells);
    // The shadow frame's images, in the order N, W, E, S, NW, NE, SW, SE.
    void setShadowImages(const std::array<juce::Image, 8>& images);

    // Changes the face and the panel; the delegate is not told.
    void setSelectedIndex(int index);
    int getSelectedIndex() const noexcept { return selectedIndex; }
    // Shows text on the face without an icon; the selection is unchanged.
    void setText(const juce::String& text);
    void closePopup();

    bool isOpen() const noexcept { return open; }
    int getPressedRow() const noexcept { return pressedRow; }
    int getListId() const noexcept { return listId; }
    int getNumItems() const noexcept { return itemCount; }
    RevealButton& getFace() noexcept { return face; }
    BackgroundPlate& getPlate() noexcept { return plate; }
    // The item at a point in the panel's coordinates, or -1.
    int getItemAt(juce::Point<int> position) const noexcept;

    void revealButtonClicked() override;
    void showNextItem() override;
    void showPreviousItem() override;
    bool hasPreviousItem() const override;
    bool hasNextItem() const override;
    void backgroundClicked() override;

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;

    void repaintWidget() { repaints.repaint(*this); }
    int getRepaintCount() const noexcept { return repaints.getCount(); }

private:
    bool isItem(int index) const noexcept { return index >= 0 && index < itemCount; }
    void showSelectionOnFace();
    void paintShadow(juce::Graphics& g) const;
    void paintRows(juce::Graphics& g) const;
    void paintGrid(juce::Graphics& g) const;

    BackgroundPlate plate;
    juce::Component* parent = nullptr;
    Delegate* delegate = nullptr;
    const char* const* items = nullptr;
    int itemCount = 0;
    int selectedIndex = -1;
    int listId = 0;
    int pressedRow = -1;
    RevealButton face;
    bool open = false;
    std::array<juce::Image, maxImageItems> icons;
    std::array<juce::Image, maxImageItems> cellImages;
    std::array<juce::Image, maxImageItems> activeCellImages;
    juce::Image headerImage;
    int headerWidth = 0;
    int headerHeight = 0;
    bool iconMode = false;
    bool gridMode = false;
    bool dark = false;
    std::array<juce::Image, 8> shadowImages;
    // The item texts, made once so that painting allocates nothing; sized exactly, so a read outside
    // the items is a read outside the allocation.
    std::vector<juce::String> itemTexts;
    RepaintCounter repaints;
};
