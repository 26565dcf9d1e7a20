/*
 * The preset manager's overlay: a framed panel with category and preset lists, a preset bar, a
 * button panel, and dialogues for Delete, Replace and Save As. It is laid over the owner component
 * on top of a click-catching background. The view keeps shownCategory, the category whose rows the
 * preset list shows, alongside the store's current preset. selectCategory rebuilds the preset rows
 * from the store, and showPreset refreshes the bar and button states. Loading, deleting, importing
 * and exporting go to the delegate; names, stepping and saving go to the store directly. Opening
 * adds the view and the background to the owner, and backgroundClicked removes both again.
 */
#include "presets/PresetManagerView.h"
#include "presets/PMResources.h"

namespace
{
// Presets filed directly in this folder carry no trash button.
constexpr const char* userPresetsFolderName = "User Presets";

// Partly transparent, so the owner's own drawing still shows dimly through the background.
const juce::Colour plateColour{0x99000000};
const juce::Colour headerColour{0xff141414};
const juce::Colour listBackground{0xff2b2b2b};
const juce::Colour failureColour{0xffeb9486};
constexpr float listCorner = 2.0f;
constexpr float failureFontHeight = 13.0f;

// The two columns share the width inside the frame 2 : 3.
float categoryColumn(int width) noexcept
{
    // The 32 pixels are the frame's two 16-pixel edges drawn in paint. Example: a width of 432
    // gives 160 for the category column and 240 for the preset column.
    return 0.4f * (float)(width - 32);
}

float presetColumn(int width) noexcept
{
    return 0.6f * (float)(width - 32);
}
} // namespace

void PresetManagerView::Background::paint(juce::Graphics& g)
{
    g.fillAll(plateColour);
}

void PresetManagerView::Background::mouseDown(const juce::MouseEvent&)
{
    if (delegate != nullptr)
        delegate->backgroundClicked();
}

PresetManagerView::PresetManagerView(PresetStore& storeToUse, juce::Component& ownerToUse,
                                     Delegate& delegateToUse, const PMStyle& style)
    : dialogue(this, this), replaceDialogue(this, this, PMModalDialogue::overwriteAction), saveAs(this),
      delegate(&delegateToUse), presetBar(this, style), background(this),
      categoryList(this, PMList::categoryList), presetList(this, PMList::presetList), panel(this),
      store(&storeToUse), owner(&ownerToUse), failureFont(PMResources::regularFont())
{
    // Rows are listed before the first selection, which marks the current preset's category row.
    addCategoryRows();

    presetScroller.setList(&presetList);
    categoryScroller.setList(&categoryList);
    addAndMakeVisible(categoryScroller);
    addAndMakeVisible(presetScroller);

    categoryLabel = TOVI_PM_IMAGE(pm_label_category);
    presetLabel = TOVI_PM_IMAGE(pm_label_preset);
    frameNW = TOVI_PM_IMAGE(pm_frame_NW);
    frameN = TOVI_PM_IMAGE(pm_frame_N);
    frameNE = TOVI_PM_IMAGE(pm_frame_NE);
    frameW = TOVI_PM_IMAGE(pm_frame_W);
    frameC = TOVI_PM_IMAGE(pm_frame_C);
    frameE = TOVI_PM_IMAGE(pm_frame_E);
    frameSW = TOVI_PM_IMAGE(pm_frame_SW);
    frameS = TOVI_PM_IMAGE(pm_frame_S);
    frameSE = TOVI_PM_IMAGE(pm_frame_SE);

    failureFont.setHeight(failureFontHeight);

    // The category row of the current preset is already marked, so the category list keeps its place.
    const auto current = store->getCurrentPreset();

    // Setting shownCategory first makes selectCategory skip moving the category selection and
    // scrolling the category list. It also makes it keep the preset list's position, while it
    // still fills the preset rows.
    if (current.valid)
    {
        shownCategory = current.categoryIndex;
        selectCategory(current.categoryIndex);
    }

    // Runs even with no valid preset, so the bar, the arrows and Save match that state from the
    // start.
    showPreset(store->getCurrentPreset());
    addAndMakeVisible(panel);
}

void PresetManagerView::addCategoryRows()
{
    const auto categories = store->getCategories();
    // The row is marked by category index alone, even when the current preset itself is not valid.
    const auto currentCategory = store->getCurrentPreset().categoryIndex;

    for (const auto& category : categories)
        categoryList.addItem(category.name, category.index, false, category.index == currentCategory);
}

//==============================================================================
void PresetManagerView::selectCategory(int categoryIndex)
{
    // Kept so that listing the same category again keeps the preset list's scroll position, while
    // switching to another category returns to the top.
    const auto previouslyShown = shownCategory;

    // Only a change of category moves the category selection and scrolls the category list to its
    // top.
    if (categoryIndex != shownCategory)
    {
        categoryList.setSelectedItem(categoryIndex);
        shownCategory = categoryIndex;
        categoryScroller.updateListBounds(false);
    }

    // categoryIndex indexes the store's list of categories directly, so it must name a listed
    // category.
    const auto category = store->getCategories()[categoryIndex];
    const auto current = store->getCurrentPreset();

    presetList.clearItems();

    for (const auto& preset : category.presets)
    {
        const auto folderName = juce::File(preset.path).getParentDirectory().getFileName();
        // Trash shows only for writable presets outside a folder named User Presets. A writable
        // preset directly in User Presets has none; one in a subfolder of it, such as User
        // Presets/Pads, has one.
        const auto hasTrash = preset.writable && folderName != userPresetsFolderName;
        // A row is marked only while the current preset is valid and has this category and this
        // index.
        const auto selected = categoryIndex == current.categoryIndex && current.valid &&
                              preset.presetIndex == current.presetIndex;
        presetList.addItem(preset.name, preset.presetIndex, hasTrash, selected);
    }

    showPreset(store->getCurrentPreset());
    presetScroller.updateListBounds(categoryIndex == previouslyShown);
    // Lays the new rows out inside the list's new bounds.
    presetList.resized();
}

void PresetManagerView::showPreset(const PresetRecord& record)
{
    presetBar.setShownRecord(record);
    presetBar.getPreviousArrow().setButtonEnabled(hasPreviousPreset());
    presetBar.getNextArrow().setButtonEnabled(hasNextPreset());
    // Save writes over the current preset's own file, so it is offered only for a valid, writable
    // preset.
    panel.getSaveButton().setButtonEnabled(record.valid && record.writable);
}

void PresetManagerView::refreshAfterImport()
{
    showPreset(store->getCurrentPreset());
    // An imported state is not a listed preset, so the preset list is given -1, an index no row
    // carries.
    presetList.setSelectedItem(-1);
}

void PresetManagerView::rebuildCategoryList(const PresetRecord& record)
{
    categoryList.clearItems();
    addCategoryRows();

    // Both lists are handed to their scrollers again and sized from scratch, which returns both to
    // the top.
    categoryScroller.setList(&categoryList);
    presetScroller.setList(&presetList);
    categoryScroller.updateListBounds(false);
    presetScroller.updateListBounds(false);
    categoryList.resized();
    presetList.resized();

    // The shown category's rows are listed again too: after a rescan their indices may name other files.
    if (shownCategory >= 0)
        selectCategory(shownCategory);

    // The bar ends on the given record, after selectCategory has shown the store's current preset.
    showPreset(record);
}

void PresetManagerView::showFailure(const juce::String& text)
{
    failure = text;
    // Only the strip holding the message is repainted.
    repaint(failureArea());
}

void PresetManagerView::clearFailure()
{
    // With nothing shown, there is nothing to repaint.
    if (failure.isEmpty())
        return;

    failure.clear();
    repaint(failureArea());
}

//==============================================================================
void PresetManagerView::revealButtonClicked()
{
    // Without an owner there is nowhere to show the manager.
    if (owner == nullptr)
        return;

    clearFailure();
    // The background covers the whole owner and is added first, so the view sits above it. A click
    // anywhere outside the view then lands on the background.
    background.setBounds(owner->getLocalBounds());
    owner->addAndMakeVisible(background);
    owner->addAndMakeVisible(*this);
}

void PresetManagerView::backgroundClicked()
{
    // The state held by Save As is freed even when that panel is not open.
    saveAs.dropState();

    if (saveAs.getParentComponent() == this)
        removeChildComponent(&saveAs);

    // Each question still open is taken down, whichever of the two it is.
    for (auto* question : {&dialogue, &replaceDialogue})
        if (question->getParentComponent() == this)
            removeChildComponent(question);

    // A question left open is answered No.
    pendingReplace = nullptr;

    clearFailure();

    if (owner != nullptr)
    {
        owner->removeChildComponent(this);
        owner->removeChildComponent(&background);
    }
}

void PresetManagerView::stepTo(const PresetRecord& record)
{
    // Switching first makes shownCategory the record's category, so the delegate loads from the
    // right list.
    if (record.categoryIndex != shownCategory)
        selectCategory(record.categoryIndex);

    // The bar moves on only when the delegate applied the preset.
    if (delegate->loadPreset(shownCategory, record.presetIndex))
        showPreset(record);
}

void PresetManagerView::showNextPreset()
{
    // The step below relies on the store having said that a next preset exists.
    if (!store->hasNextPreset())
        return;

    const auto current = store->getCurrentPreset();
    const auto count = store->getCategories()[current.categoryIndex].presets.size();

    // Example: in a category of 5 presets, index 4 steps to preset 0 of the next category, and
    // index 3 steps to index 4.
    if (current.presetIndex == count - 1)
        store->selectPreset(current.categoryIndex + 1, 0);
    else
        store->selectPreset(current.categoryIndex, current.presetIndex + 1);

    stepTo(store->getCurrentPreset());
}

void PresetManagerView::showPreviousPreset()
{
    if (!hasPreviousPreset())
        return;

    const auto current = store->getCurrentPreset();

    // At index 0 the step goes back to the last preset of the category before. Example: from
    // category 2, preset 0, it goes to index count − 1 of category 1.
    if (current.presetIndex != 0)
    {
        store->selectPreset(current.categoryIndex, current.presetIndex - 1);
    }
    else
    {
        const auto count = store->getCategories()[current.categoryIndex - 1].presets.size();
        store->selectPreset(current.categoryIndex - 1, count - 1);
    }

    stepTo(store->getCurrentPreset());
}

bool PresetManagerView::hasNextPreset()
{
    return store->hasNextPreset();
}

bool PresetManagerView::hasPreviousPreset()
{
    const auto current = store->getCurrentPreset();
    // Any valid preset has a previous one, except preset 0 of category 0.
    return current.valid && !(current.categoryIndex < 1 && current.presetIndex < 1);
}

//==============================================================================
void PresetManagerView::listItemChosen(int listType, int index)
{
    clearFailure();

    if (listType == PMList::categoryList)
    {
        // A click on a category never scrolls the category list.
        const auto position = categoryScroller.getViewPositionY();
        selectCategory(index);
        // The position saved above is put back, undoing the scroll that selectCategory would make.
        categoryScroller.setViewPosition(0, position);
        return;
    }

    // The store's current preset and the bar change only after the delegate has applied the
    // preset; a failed load leaves both as they were.
    if (listType == PMList::presetList && delegate->loadPreset(shownCategory, index))
    {
        // shownCategory, not the clicked row's own category, is the category that the preset list
        // is showing.
        store->selectPreset(shownCategory, index);
        showPreset(store->getCurrentPreset());
    }
}

void PresetManagerView::listItemDeleteRequested(int listType, int index)
{
    if (listType != PMList::presetList)
        return;

    clearFailure();
    dialogue.getTitle().setText(deleteTitle, juce::dontSendNotification);
    dialogue.getMessage().setText(store->getPresetName(shownCategory, index), juce::dontSendNotification);
    // The target is taken from shownCategory at the moment of asking, so it is fixed when the
    // question opens.
    dialogue.setPending(shownCategory, index);
    // Each dialogue fills the view inside a 13-pixel margin, the same box that resized gives it.
    dialogue.setBounds(13, 13, getWidth() - 26, getHeight() - 26);
    addAndMakeVisible(dialogue);
}

void PresetManagerView::askToReplace(const juce::File& file, std::function<void()> replace)
{
    // The file dialog may answer after the manager closed; the question is asked in it all the same.
    if (!isOpen())
        revealButtonClicked();

    // Only one replace action is kept; asking again drops any earlier one unanswered.
    pendingReplace = std::move(replace);
    replaceDialogue.getTitle().setText(replaceTitle, juce::dontSendNotification);
    replaceDialogue.getMessage().setText(file.getFileName(), juce::dontSendNotification);
    replaceDialogue.setBounds(13, 13, getWidth() - 26, getHeight() - 26);
    addAndMakeVisible(replaceDialogue);
}

void PresetManagerView::dialogueConfirmed(PMModalDialogue*, int action, int categoryIndex, int presetIndex)
{
    // Delete runs through the delegate, which also relists the category and tells the host when
    // the current preset went.
    if (action == PMModalDialogue::deleteAction)
        delegate->deletePreset(categoryIndex, presetIndex);

    if (action == PMModalDialogue::overwriteAction && pendingReplace != nullptr)
    {
        // The action is moved out and the member is cleared before the call, so it runs at most
        // once. A moved-from std::function is in an unspecified state, which is why the member is
        // set to nullptr explicitly.
        const auto replace = std::move(pendingReplace);
        pendingReplace = nullptr;
        replace();
    }
}

void PresetManagerView::dialogueCancelled(PMModalDialogue* question)
{
    // Only the replace question holds an action; cancelling a delete needs nothing freed.
    if (question == &replaceDialogue)
        pendingReplace = nullptr;
}

//==============================================================================
void PresetManagerView::saveClicked()
{
    clearFailure();
    const auto record = store->getCurrentPreset();
    // The state is captured now, and its bytes are what overwrite the current preset's file.
    const auto state = delegate->getStateBlock();

    // The current preset's own file, whatever other presets are called.
    if (state == nullptr || !store->saveOverPreset(*state, record))
    {
        showFailure(saveFailed);
        return;
    }

    // The store has relisted the category; show its rows as they now are.
    selectCategory(shownCategory);
}

void PresetManagerView::saveAsClicked()
{
    clearFailure();
    // The panel holds this state from now on, so changes made to the plug-in while it is open are
    // not what gets saved.
    saveAs.setState(delegate->getStateBlock());
    // New presets are offered the last category, the one that an "r" message relists.
    saveAs.setTargetCategory(store->getCategories().size() - 1);
    // The current preset's name to start from, but never the store's stand-in for none: saved under it,
    // it would become a real preset that every state naming none then seems to be.
    const auto current = store->getCurrentPreset();
    saveAs.getNameField().setText(current.nameIsPlaceholder ? juce::String() : current.name, true);
    saveAs.updateButtons();
    saveAs.setBounds(13, 13, getWidth() - 26, getHeight() - 26);
    // Called directly because setBounds does not call resized when the size is unchanged, and the
    // panel must lay out for the text just set.
    saveAs.resized();
    addAndMakeVisible(saveAs);
}

void PresetManagerView::importClicked()
{
    clearFailure();
    delegate->importPreset();
}

void PresetManagerView::exportClicked()
{
    clearFailure();
    delegate->exportPreset();
}

SavePlan PresetManagerView::planSave(int categoryIndex, const juce::String& name)
{
    // The store takes the name first and the category second.
    return store->planSave(name, categoryIndex);
}

void PresetManagerView::saveAsCancelled()
{
    // By the time this is called, the panel has already freed its own state.
    removeChildComponent(&saveAs);
}

bool PresetManagerView::saveAsConfirmed(int categoryIndex, const juce::String& name,
                                        const juce::MemoryBlock& state)
{
    // The store puts the header in front of the block it is given, so it gets a copy: the panel keeps
    // the bare state for another try.
    juce::MemoryBlock file(state);

    // On failure the panel stays open, still holding its state, and shows why.
    if (!store->savePreset(file, name, categoryIndex))
        return false;

    removeChildComponent(&saveAs);
    // Relisting the target category makes the new preset's row appear, marked as current.
    selectCategory(categoryIndex);
    // The new name becomes current without any state being applied, so the host is told to record
    // it.
    delegate->currentPresetChanged();
    return true;
}

//==============================================================================
bool PresetManagerView::hitTest(int x, int y)
{
    // Clicks in the outer shadowMargin band fall through to the background below, which closes the
    // manager.
    return x >= shadowMargin && y >= shadowMargin && x < getWidth() - shadowMargin &&
           y < getHeight() - shadowMargin;
}

juce::Rectangle<int> PresetManagerView::failureArea() const
{
    // Beside the column labels, over the preset column.
    const auto left = (int)(categoryColumn(getWidth()) + 36.0f) + 34;
    const auto right = (int)(categoryColumn(getWidth()) + 36.0f + presetColumn(getWidth()) - 24.0f);
    return {left, 54, right - left, 18};
}

void PresetManagerView::paint(juce::Graphics& g)
{
    const auto w = (float)getWidth();
    const auto h = (float)getHeight();
    const auto draw = [&g](const juce::Image& image, float x, float y, float width, float height) {
        g.drawImage(image, {x, y, width, height}, juce::RectanglePlacement::stretchToFit);
    };

    // The frame is drawn in nine pieces: 16-pixel corners at fixed size, edges stretched along
    // their own length, and the centre stretched over the rest.
    draw(frameNW, 0, 0, 16, 16);
    draw(frameN, 16, 0, w - 32, 16);
    draw(frameNE, w - 16, 0, 16, 16);
    draw(frameE, w - 16, 16, 16, h - 32);
    draw(frameSE, w - 16, h - 16, 16, 16);
    draw(frameS, 16, h - 16, w - 32, 16);
    draw(frameSW, 0, h - 16, 16, 16);
    draw(frameW, 0, 16, 16, h - 32);
    draw(frameC, 16, 16, w - 32, h - 32);

    g.setColour(headerColour);
    g.fillPath(headerBar);

    const auto categoryWidth = categoryColumn(getWidth());
    const auto presetWidth = presetColumn(getWidth());
    draw(categoryLabel, 19, 60, 41, 7);
    draw(presetLabel, categoryWidth + 36, 60, 30, 7);

    g.setColour(listBackground);
    // The list backgrounds start at y 70, one pixel above the scrollers placed in resized, and are
    // slightly wider than them.
    g.fillRoundedRectangle(19, 70, categoryWidth + 10, h - 91, listCorner);
    g.fillRoundedRectangle(categoryWidth + 36, 70, presetWidth - 24, h - 91, listCorner);

    if (failure.isNotEmpty())
    {
        g.setColour(failureColour);
        g.setFont(failureFont);
        // The text is right-aligned and clipped to the strip, so a long message never spills into
        // the preset column.
        g.drawText(failure, failureArea(), juce::Justification::centredRight, true);
    }
}

void PresetManagerView::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    // The background keeps covering the whole owner each time the view is laid out.
    if (owner != nullptr)
        background.setBounds(owner->getLocalBounds());

    // The header bar: top corners rounded, bottom ones square.
    const auto headerWidth = (float)(w - 24);
    headerBar.clear();
    // The radius is capped at half the header's width, so a very narrow view never asks for
    // corners wider than the bar.
    headerBar.addRoundedRectangle(12.0f, 12.0f, headerWidth, 40.0f, juce::jmin(2.0f, headerWidth / 2.0f),
                                  2.0f, true, true, false, false);

    panel.setBounds(23, 20, w - 45, 24);
    categoryScroller.setBounds(19, 71, (int)(categoryColumn(w) + 8.0f), h - 91);
    presetScroller.setBounds((int)(categoryColumn(w) + 36.0f), 71, (int)(presetColumn(w) - 26.0f), h - 91);
    // The Save As panel and both dialogues are laid out even when closed, so each opens at the
    // current size.
    saveAs.setBounds(13, 13, w - 26, h - 26);
    dialogue.setBounds(13, 13, w - 26, h - 26);
    replaceDialogue.setBounds(13, 13, w - 26, h - 26);
}
