#pragma once

#include "presets/PMSimpleButton.h"

#include <memory>
#include <vector>

// What a row tells its list.
class PMListItemDelegate
{
public:
    virtual ~PMListItemDelegate() = default;
    virtual void itemClicked(int index) = 0;
    virtual void itemDeleteClicked(int index) = 0;
};

// A list of fixed-height rows, the categories (type 0) or the presets (type 1) of the preset manager.
// The owner builds, clears and selects the rows; the list reports clicks on rows and on their trash
// buttons.
class PMList : public juce::Component, public PMListItemDelegate
{
public:
    static constexpr int categoryList = 0;
    static constexpr int presetList = 1;
    static constexpr int rowHeight = 24;

    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        virtual void listItemChosen(int listType, int index) = 0;
        virtual void listItemDeleteRequested(int listType, int index) = 0;
    };

    // One row: a text, the index it reports, an optional trash button and a selected look.
    class Item : public juce::Component, public PMSimpleButton::Delegate
    {
    public:
        // Sets the list font's height for every row to come, and copies it.
        Item(const juce::String& text, int index, bool hasTrash, bool selected, PMListItemDelegate* delegate,
             juce::Font& listFont);

        const juce::String& getText() const noexcept { return text; }
        int getIndex() const noexcept { return index; }
        bool hasTrashButton() const noexcept { return hasTrash; }
        bool isSelected() const noexcept { return selected; }
        void setSelected(bool shouldBeSelected);
        PMSimpleButton& getTrashButton() noexcept { return trashButton; }

        void mouseDown(const juce::MouseEvent& event) override;
        void mouseUp(const juce::MouseEvent& event) override;
        void paint(juce::Graphics& g) override;
        void resized() override;

        void simpleButtonClicked(PMSimpleButton* button) override;

    private:
        int listPosition() const;

        juce::Font font;
        int positionAtPress = 0;
        bool pressed = false;
        PMListItemDelegate* delegate = nullptr;
        PMSimpleButton trashButton;
        juce::String text;
        int index = 0;
        bool hasTrash = false;
        bool selected = false;
    };

    PMList(Delegate* delegate, int listType);
    ~PMList() override;

    // Builds a row, shows it and appends it.
    Item& addItem(const juce::String& text, int index, bool hasTrash, bool selected);

    // Removes and deletes every row.
    void clearItems();

    // Selects the rows whose index is the given one and no others; -1 selects none.
    void setSelectedItem(int index);

    int getNumItems() const noexcept { return (int)items.size(); }
    Item* getItem(int position) const noexcept;
    int getListType() const noexcept { return listType; }

    void itemClicked(int index) override;
    void itemDeleteClicked(int index) override;

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    juce::Font listFont;
    int listType;
    Delegate* delegate;
    std::vector<std::unique_ptr<Item>> items;
};
