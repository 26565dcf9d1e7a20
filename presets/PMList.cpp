/*
 * Builds the preset manager's list as a stack of rows, each owned by the list and laid out
 * top-down at rowHeight. A row reports a click or a trash press to the list, its
 * PMListItemDelegate. The list re-selects rows on a click and passes both kinds on to its own
 * Delegate, tagged with the list type. A press counts as a click only when the release lands
 * inside the row, the row is not already selected, and the list has not moved by scrollTolerance
 * pixels since the press. With no rows the list paints a placeholder text instead.
 */
#include "presets/PMList.h"
#include "presets/PMResources.h"

namespace
{
constexpr float rowFontHeight = 13.0f;
constexpr int textInset = 5;
constexpr int trashWidth = 20;
constexpr float trashFaceSize = 18.0f;
// A press that scrolled the list by this much or more is no click.
constexpr int scrollTolerance = 2;

const juce::Colour selectedFill{0xff555555};
const juce::Colour rowText{0xffffffff};
const juce::Colour emptyText{0xff202020};
constexpr const char* emptyListText = "[EMPTY]";
} // namespace

PMList::Item::Item(const juce::String& textToShow, int indexToReport, bool withTrash, bool isSelected,
                   PMListItemDelegate* delegateToUse, juce::Font& listFont)
    : delegate(delegateToUse), text(textToShow), index(indexToReport), hasTrash(withTrash),
      selected(isSelected)
{
    // The font comes in by reference, so its height is set on the list's own font for this and
    // every later row; the row then keeps its own copy.
    listFont.setHeight(rowFontHeight);
    font = listFont;

    if (hasTrash)
    {
        const auto trash = TOVI_PM_IMAGE(pm_icon_trash);
        trashButton.setImages(trash, TOVI_PM_IMAGE(pm_icon_trash_active), trash, this, trashFaceSize,
                              trashFaceSize);
        addAndMakeVisible(trashButton);
    }
}

void PMList::Item::setSelected(bool shouldBeSelected)
{
    if (selected == shouldBeSelected)
        return;

    selected = shouldBeSelected;
    repaint();
}

int PMList::Item::listPosition() const
{
    // Scrolling is measured by the list's y in its parent, which moves as the list scrolls; a row
    // without a parent reads 0.
    const auto* list = getParentComponent();
    return list != nullptr ? list->getY() : 0;
}

void PMList::Item::mouseDown(const juce::MouseEvent&)
{
    positionAtPress = listPosition();
    pressed = true;
    repaint();
}

void PMList::Item::mouseUp(const juce::MouseEvent& event)
{
    // A release with no press recorded on this row is ignored.
    if (!pressed)
        return;

    pressed = false;
    repaint();

    // Example: the list at y -40 at the press and -43 at the release differs by 3, which is at
    // least 2, so it counts as a scroll and no click is sent; a 1-pixel shift still clicks.
    const auto scrolled = std::abs(listPosition() - positionAtPress) >= scrollTolerance;

    // An already selected row sends nothing, so clicking the current row again is silent.
    if (isReleaseInside(event, *this) && !selected && !scrolled && delegate != nullptr)
        delegate->itemClicked(index);
}

void PMList::Item::paint(juce::Graphics& g)
{
    if (selected)
        g.fillAll(selectedFill);

    g.setColour(rowText);
    g.setFont(font);
    g.drawText(text, textInset, 0, getWidth() - textInset, getHeight(), juce::Justification::centredLeft,
               true);
}

void PMList::Item::resized()
{
    if (hasTrash)
        trashButton.setBounds(getWidth() - trashWidth, 0, trashWidth, getHeight());
}

void PMList::Item::simpleButtonClicked(PMSimpleButton* button)
{
    if (button == &trashButton && delegate != nullptr)
        delegate->itemDeleteClicked(index);
}

PMList::PMList(Delegate* delegateToUse, int type)
    : listFont(PMResources::listFont()), listType(type), delegate(delegateToUse)
{
}

PMList::~PMList()
{
    clearItems();
}

PMList::Item& PMList::addItem(const juce::String& text, int index, bool hasTrash, bool selected)
{
    items.push_back(std::make_unique<Item>(text, index, hasTrash, selected, this, listFont));
    auto& item = *items.back();
    addAndMakeVisible(item);
    return item;
}

void PMList::clearItems()
{
    // Rows leave the component tree before the vector deletes them, so the list never holds a
    // deleted child.
    removeAllChildren();
    items.clear();
    repaint();
}

void PMList::setSelectedItem(int index)
{
    for (auto& item : items)
        item->setSelected(item->getIndex() == index);
}

PMList::Item* PMList::getItem(int position) const noexcept
{
    // A negative or too large position gives nullptr.
    return juce::isPositiveAndBelow(position, (int)items.size()) ? items[(size_t)position].get() : nullptr;
}

void PMList::itemClicked(int index)
{
    // The selection changes before the delegate hears, so the owner already sees the new row
    // selected.
    setSelectedItem(index);

    if (delegate != nullptr)
        delegate->listItemChosen(listType, index);
}

void PMList::itemDeleteClicked(int index)
{
    if (delegate != nullptr)
        delegate->listItemDeleteRequested(listType, index);
}

void PMList::paint(juce::Graphics& g)
{
    // A list with rows paints nothing itself; each row paints its own fill and text.
    if (!items.empty())
        return;

    g.setColour(emptyText);
    g.setFont(listFont);
    g.drawText(emptyListText, getLocalBounds(), juce::Justification::centred, true);
}

void PMList::resized()
{
    // Row i sits at i times rowHeight, spanning the full width; for example the third row (i = 2)
    // starts at y 48.
    for (size_t i = 0; i < items.size(); ++i)
        items[i]->setBounds(0, rowHeight * (int)i, getWidth(), rowHeight);

    repaint();
}
