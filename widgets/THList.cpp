/*
 * Implements the drop-down list. A RevealButton face shows the selection. Clicking the face adds a
 * plate to the parent that covers it; the list's panel sits inside the plate at the bounds the
 * delegate gives. The panel shows items as text rows, or as a grid of image cells up to
 * maxImageItems. Mouse down marks the item under the pointer. Mouse up on that same item closes
 * the popup if it is the current selection, otherwise selects it and tells the delegate. A second
 * face click and backgroundClicked close the popup by removing the plate from its parent.
 */
#include "widgets/THList.h"

#include "widgets/ImageResources.h"
#include "widgets/ModalFrame.h"
#include "widgets/SharedFontSet.h"

namespace
{
// Text rows fill the panel between these margins.
constexpr int rowsTop = 17;
constexpr int rowsVerticalMargins = 34;
constexpr int rowLeft = 20;
constexpr int rowTextLeft = 25;
constexpr float rowFontHeight = 14.0f;
const juce::Colour markedRowColour(0xccffffff);
const juce::Colour itemTextColour(0xff0a0f15);

constexpr int panelInset = 10;
const juce::Colour panelColour(0xffeeeeee);
constexpr float cornerSize = 2.0f;

// The grid: four cells across the panel, less 30 pixels each side.
constexpr int gridMargin = 30;
constexpr float cellHitWidth = 52.0f;
constexpr int cellHitTop = 60;
constexpr int cellHitBottom = 102;
constexpr float cellImageSize = 32.0f;
constexpr float cellImageTop = 65.0f;
constexpr float headerTop = 27.0f;
constexpr int gridHeaderWidth = 95;
constexpr int gridHeaderHeight = 14;
constexpr float gridFontHeight = 13.0f;
constexpr int captionBottomInset = 55;
constexpr int captionHeight = 30;

int gridCellWidth(int panelWidth) noexcept
{
    // Integer division drops any remainder, so the cells can fall a few pixels short of the right
    // margin.
    return (panelWidth - 2 * gridMargin) / THList::maxImageItems;
}

float gridCellCentre(int cell, int cellWidth) noexcept
{
    // Example: cell 1 with 60-pixel cells centres at 30 + 60 + 30 = 120.
    return (float)(gridMargin + cell * cellWidth) + (float)cellWidth / 2.0f;
}

// Rows need a positive height to divide; a panel too short or a list without items has no rows.
bool hasRows(int panelHeight, int itemCount) noexcept
{
    return itemCount > 0 && panelHeight > rowsVerticalMargins;
}

std::array<juce::Image, THList::maxImageItems> loadImages(const char* const names[THList::maxImageItems])
{
    std::array<juce::Image, THList::maxImageItems> images;
    // A null name array leaves every image null, and the painters skip null images.
    if (names != nullptr)
        for (size_t i = 0; i < images.size(); ++i)
            images[i] = loadImageResource(names[i]);
    return images;
}
} // namespace

THList::THList()
{
    plate.setListener(this);
    face.setListener(this);
    shadowImages = modalFrame::loadShadowImages();
    // The list is a child of the plate, so adding the plate to the parent is what puts the panel
    // on screen.
    plate.addAndMakeVisible(this);
}

THList::~THList()
{
    // Detaches the plate if it is open, so the parent does not keep a child that is destroyed with
    // this list.
    closePopup();
}

void THList::initialise(Delegate* newDelegate, juce::Component* newParent, int newListId,
                        const char* const* newItems, int newItemCount, int newSelectedIndex, bool isDark)
{
    delegate = newDelegate;
    parent = newParent;
    listId = newListId;
    // Only the pointer is kept. The strings are copied into itemTexts below, and the painters read
    // only those copies.
    items = newItems;
    // A null item array means no items whatever count is passed, and a negative count becomes 0.
    itemCount = newItems != nullptr ? juce::jmax(0, newItemCount) : 0;
    std::vector<juce::String> texts;
    texts.reserve((size_t)itemCount);
    for (int i = 0; i < itemCount; ++i)
        texts.push_back(juce::String::fromUTF8(items[i]));
    itemTexts = std::move(texts);
    // An index isItem rejects becomes -1, meaning no selection, and the face then shows empty
    // text.
    selectedIndex = isItem(newSelectedIndex) ? newSelectedIndex : -1;
    dark = isDark;
    face.setDark(dark);
    face.setArrowImage(loadImageResource(dark ? "btn_dropdown_arrow_dark" : "btn_dropdown_arrow"));
    showSelectionOnFace();
}

void THList::setItemIcons(const char* const names[maxImageItems])
{
    setItemIcons(loadImages(names));
}

void THList::setItemIcons(const std::array<juce::Image, maxImageItems>& images)
{
    // Icons cover only the first maxImageItems items. A selection past them shows its text
    // instead, as showSelectionOnFace checks.
    jassert(itemCount <= maxImageItems);
    icons = images;
    iconMode = true;
    showSelectionOnFace();
}

void THList::setImageGrid(const char* headerName, const char* const names[maxImageItems],
                          const char* const activeNames[maxImageItems])
{
    setImageGrid(loadImageResource(headerName), loadImages(names), loadImages(activeNames));
}

void THList::setImageGrid(const juce::Image& header, const std::array<juce::Image, maxImageItems>& cells,
                          const std::array<juce::Image, maxImageItems>& activeCells)
{
    jassert(itemCount <= maxImageItems);
    headerImage = header;
    cellImages = cells;
    activeCellImages = activeCells;
    // The header size is fixed by the grid layout, not taken from the header image.
    headerWidth = gridHeaderWidth;
    headerHeight = gridHeaderHeight;
    gridMode = true;
    repaintWidget();
}

void THList::setShadowImages(const std::array<juce::Image, 8>& images)
{
    shadowImages = images;
    repaintWidget();
}

void THList::showSelectionOnFace()
{
    if (!isItem(selectedIndex))
    {
        face.setText({}, nullptr);
        return;
    }
    // Only indexes with a slot in icons get an icon, which keeps the lookup inside the array.
    const bool hasIcon = iconMode && selectedIndex < maxImageItems;
    face.setText(itemTexts[(size_t)selectedIndex], hasIcon ? &icons[(size_t)selectedIndex] : nullptr);
}

void THList::setSelectedIndex(int index)
{
    selectedIndex = isItem(index) ? index : -1;
    showSelectionOnFace();
    repaintWidget();
}

void THList::setText(const juce::String& text)
{
    // Replaces the face text without changing the selection; the next showSelectionOnFace puts the
    // item text back.
    face.setText(text, nullptr);
}

void THList::closePopup()
{
    if (!open)
        return;
    open = false;
    // A plate that has no parent is left as it is; open is cleared either way.
    if (auto* plateParent = plate.getParentComponent())
        plateParent->removeChildComponent(&plate);
}

int THList::getItemAt(juce::Point<int> position) const noexcept
{
    const int w = getWidth();
    const int h = getHeight();

    if (!gridMode)
    {
        if (!hasRows(h, itemCount))
            return -1;
        // Example: a 134-pixel-high panel with 4 items has 100 pixels of rows, so y 42 gives (42 -
        // 17) / 100 x 4 = 1.0, which is row 1.
        const float rowPosition =
            (float)(position.y - rowsTop) / (float)(h - rowsVerticalMargins) * (float)itemCount;
        // Truncation toward zero lets a point less than a row above the first row count as row 0.
        if (!(rowPosition > -1.0f && rowPosition < (float)itemCount))
            return -1;
        return (int)rowPosition;
    }

    // Grid hits need y in 60..101, the band of the cell images, and x within 52 pixels centred on
    // a cell.
    if (position.y < cellHitTop || position.y >= cellHitBottom)
        return -1;
    const int cellWidth = gridCellWidth(w);
    // Cells past maxImageItems are never hit, even when the list has more items.
    for (int i = 0; i < juce::jmin(itemCount, maxImageItems); ++i)
    {
        const float left = gridCellCentre(i, cellWidth) - cellHitWidth / 2.0f;
        if (left <= (float)position.x && (float)position.x < left + cellHitWidth)
            return i;
    }
    return -1;
}

void THList::revealButtonClicked()
{
    if (open)
    {
        closePopup();
        return;
    }
    if (parent == nullptr || delegate == nullptr)
    {
        jassertfalse; // initialise the list before showing its face
        return;
    }
    // The plate is shown, moved to the front and sized to cover the parent's whole area before the
    // panel is placed in it.
    plate.setVisible(true);
    parent->addChildComponent(plate);
    plate.toFront(false);
    plate.setBounds(parent->getLocalBounds());
    // The plate fills the parent from 0,0, so the delegate's bounds mean the same in plate
    // coordinates as in the parent's.
    const auto bounds = delegate->getPopupBounds(listId);
    setBounds(juce::roundToInt(bounds.getX()), juce::roundToInt(bounds.getY()),
              juce::roundToInt(bounds.getWidth()), juce::roundToInt(bounds.getHeight()));
    // Set last. While open is true, a face click closes the popup instead of opening it.
    open = true;
}

void THList::showNextItem()
{
    if (!hasNextItem())
        return;
    // hasNextItem also allows this from -1, so with no selection the next item is item 0.
    selectedIndex = selectedIndex + 1;
    showSelectionOnFace();
    if (delegate != nullptr)
        delegate->listSelectionChanged(listId, selectedIndex);
    repaintWidget();
}

void THList::showPreviousItem()
{
    if (!hasPreviousItem())
        return;
    selectedIndex = selectedIndex - 1;
    showSelectionOnFace();
    if (delegate != nullptr)
        delegate->listSelectionChanged(listId, selectedIndex);
    repaintWidget();
}

bool THList::hasPreviousItem() const
{
    // False both with no selection (-1) and at item 0.
    return selectedIndex > 0;
}

bool THList::hasNextItem() const
{
    return selectedIndex < itemCount - 1;
}

void THList::backgroundClicked()
{
    closePopup();
}

void THList::mouseDown(const juce::MouseEvent& event)
{
    // Cleared first, so a press that lands on no item marks nothing.
    pressedRow = -1;
    const int item = getItemAt(event.getPosition());
    if (isItem(item))
    {
        pressedRow = item;
        repaintWidget();
    }
}

void THList::mouseUp(const juce::MouseEvent& event)
{
    const int item = getItemAt(event.getPosition());
    const int pressed = pressedRow;
    pressedRow = -1;

    // A press that started on another item chooses nothing.
    if (isItem(item) && item == pressed)
    {
        // Choosing the current item again closes the popup, while a new choice leaves it open.
        if (item == selectedIndex)
        {
            closePopup();
        }
        else
        {
            selectedIndex = item;
            showSelectionOnFace();
            if (delegate != nullptr)
                delegate->listSelectionChanged(listId, item);
        }
    }
    // Repaints even when nothing was chosen, which clears the pressed mark.
    repaintWidget();
}

void THList::paint(juce::Graphics& g)
{
    // The shadow covers the whole bounds, and the panel is filled 10 pixels inside them, over the
    // shadow's inner part.
    paintShadow(g);
    g.setColour(panelColour);
    g.fillRoundedRectangle(juce::Rectangle<int>(panelInset, panelInset, getWidth() - 2 * panelInset,
                                                getHeight() - 2 * panelInset)
                               .toFloat(),
                           cornerSize);
    if (gridMode)
        paintGrid(g);
    else
        paintRows(g);
}

void THList::paintShadow(juce::Graphics& g) const
{
    modalFrame::paintShadow(g, shadowImages, getWidth(), getHeight());
}

void THList::paintRows(juce::Graphics& g) const
{
    if (!hasRows(getHeight(), itemCount))
        return;
    SharedFontSet::useRegularFont(g, rowFontHeight);
    // Same top and row height as getItemAt uses, so the row drawn under the pointer is the row
    // that is hit.
    const float rowHeight = (float)(getHeight() - rowsVerticalMargins) / (float)itemCount;
    const int rowHeightInt = (int)rowHeight;
    // Example: a 200-pixel-wide list gives rows 200 - 20 - 20 = 160 pixels wide.
    const int rowWidth = juce::jmax(0, getWidth() - 2 * panelInset) - 2 * panelInset;

    for (int i = 0; i < itemCount; ++i)
    {
        // Tops are truncated from the float positions while every row uses the truncated height,
        // so neighbouring rows can be a pixel apart.
        const int top = (int)((float)i * rowHeight + (float)rowsTop);
        // Both the selected row and the row under a press get the light marking.
        if (i == selectedIndex || i == pressedRow)
        {
            g.setColour(markedRowColour);
            g.fillRoundedRectangle(juce::Rectangle<int>(rowLeft, top, rowWidth, rowHeightInt).toFloat(),
                                   cornerSize);
        }
        g.setColour(itemTextColour);
        g.drawText(itemTexts[(size_t)i], juce::Rectangle<int>(rowTextLeft, top, rowWidth, rowHeightInt),
                   juce::Justification::centredLeft, true);
    }
}

void THList::paintGrid(juce::Graphics& g) const
{
    const int w = getWidth();
    const int h = getHeight();
    SharedFontSet::useRegularFont(g, gridFontHeight);
    const int cellWidth = gridCellWidth(w);

    g.setOpacity(1.0f);
    if (headerImage.isValid())
        g.drawImage(
            headerImage,
            {(float)w / 2.0f - (float)headerWidth / 2.0f, headerTop, (float)headerWidth, (float)headerHeight},
            juce::RectanglePlacement::stretchToFit);

    // Only the first maxImageItems items are drawn; items past them have no cell.
    for (int i = 0; i < juce::jmin(itemCount, maxImageItems); ++i)
    {
        const bool marked = i == selectedIndex || i == pressedRow;
        // The selected cell and the pressed cell use their active images.
        const juce::Image& cell = marked ? activeCellImages[(size_t)i] : cellImages[(size_t)i];
        g.setColour(itemTextColour);
        if (cell.isValid())
            g.drawImage(cell,
                        {gridCellCentre(i, cellWidth) - cellImageSize / 2.0f, cellImageTop, cellImageSize,
                         cellImageSize},
                        juce::RectanglePlacement::stretchToFit);
        // Captions sit in a 30-pixel band from h - 55 to h - 25, aligned to its bottom.
        g.drawText(itemTexts[(size_t)i],
                   juce::Rectangle<int>(gridMargin + i * cellWidth, h - captionBottomInset, cellWidth,
                                        captionHeight),
                   juce::Justification::centredBottom, true);
    }
}
