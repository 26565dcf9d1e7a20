#pragma once

#include "presets/BackgroundPlateDelegate.h"
#include "presets/PMList.h"
#include "presets/PMModalDialogue.h"
#include "presets/PMPanel.h"
#include "presets/PMRevealButton.h"
#include "presets/PMSaveAs.h"
#include "presets/PMScrollableList.h"
#include "storage/PresetStore.h"

#include <functional>
#include <memory>

// The preset manager's overlay: a framed panel with Save, Save as, Load and Export, the categories on
// the left and the presets of the shown category on the right, and on demand the Save-As panel, the
// delete confirmation or the question before an export replaces a file on top. It also owns the preset bar,
// which its owner shows permanently.
//
// The view reads and changes the library through the store; loading, capturing the state, import,
// export and deletion go through its delegate. It is a child of its owner only while open, above a
// dimming plate that closes it when clicked. Message thread only.
class PresetManagerView : public juce::Component,
                          public PMRevealButton::Delegate,
                          public BackgroundPlateDelegate,
                          public PMList::Delegate,
                          public PMPanel::Delegate,
                          public PMSaveAs::Delegate,
                          public PMModalDialogue::Delegate
{
public:
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        // True when the preset's file was read and its state applied.
        virtual bool loadPreset(int categoryIndex, int presetIndex) = 0;
        // The current state in preset form, or null.
        virtual std::unique_ptr<juce::MemoryBlock> getStateBlock() = 0;
        virtual void importPreset() = 0;
        virtual void exportPreset() = 0;
        // Deletes through the store and lists the category again when the file went.
        virtual void deletePreset(int categoryIndex, int presetIndex) = 0;
        // The current preset is now another one, or none, with the same state. The host saves the
        // current preset's name, so every delegate must pass this on.
        virtual void currentPresetChanged() = 0;
    };

    // The dimming plate under the open view; a press on it closes the manager.
    class Background : public juce::Component
    {
    public:
        explicit Background(BackgroundPlateDelegate* delegate) : delegate(delegate) {}
        void paint(juce::Graphics& g) override;
        void mouseDown(const juce::MouseEvent& event) override;

    private:
        BackgroundPlateDelegate* delegate;
    };

    // The shadow margin around the panel body; clicks there fall through to the plate.
    static constexpr int shadowMargin = 11;

    static constexpr const char* deleteTitle = "Delete preset?";
    static constexpr const char* saveFailed = "Could not save the preset";
    static constexpr const char* exportFailed = "Could not write the file";
    static constexpr const char* replaceTitle = "File already exists";

    PresetManagerView(PresetStore& store, juce::Component& owner, Delegate& delegate, const PMStyle& style);

    // Lists a category's presets with the current preset marked.
    void selectCategory(int categoryIndex);
    // Shows a record on the bar and updates the arrows and the Save button.
    void showPreset(const PresetRecord& record);
    // Shows the store's current preset with no preset row selected.
    void refreshAfterImport();
    // Rebuilds the category rows after a rescan of the whole store.
    void rebuildCategoryList(const PresetRecord& record);

    // Asks in the manager, opening it if need be, whether an existing file may be replaced; `replace`
    // runs on Overwrite only, and never once the manager has closed or the view is gone.
    void askToReplace(const juce::File& file, std::function<void()> replace);

    // One short line in the manager saying that something did not work; cleared by the next action.
    void showFailure(const juce::String& text);
    const juce::String& getFailure() const noexcept { return failure; }

    bool isOpen() const noexcept { return getParentComponent() != nullptr; }
    int getShownCategory() const noexcept { return shownCategory; }

    PMRevealButton& getPresetBar() noexcept { return presetBar; }
    Background& getBackground() noexcept { return background; }
    PMList& getCategoryList() noexcept { return categoryList; }
    PMList& getPresetList() noexcept { return presetList; }
    PMScrollableList& getCategoryScroller() noexcept { return categoryScroller; }
    PMScrollableList& getPresetScroller() noexcept { return presetScroller; }
    PMPanel& getPanel() noexcept { return panel; }
    PMSaveAs& getSaveAsPanel() noexcept { return saveAs; }
    PMModalDialogue& getDialogue() noexcept { return dialogue; }
    PMModalDialogue& getReplaceDialogue() noexcept { return replaceDialogue; }

    // PMRevealButton::Delegate
    void revealButtonClicked() override;
    void showNextPreset() override;
    void showPreviousPreset() override;
    bool hasNextPreset() override;
    bool hasPreviousPreset() override;

    // BackgroundPlateDelegate: closes the manager.
    void backgroundClicked() override;

    // PMList::Delegate
    void listItemChosen(int listType, int index) override;
    void listItemDeleteRequested(int listType, int index) override;

    // PMPanel::Delegate
    void saveAsClicked() override;
    void saveClicked() override;
    void importClicked() override;
    void exportClicked() override;

    // PMSaveAs::Delegate
    SavePlan planSave(int categoryIndex, const juce::String& name) override;
    void saveAsCancelled() override;
    bool saveAsConfirmed(int categoryIndex, const juce::String& name,
                         const juce::MemoryBlock& state) override;

    // PMModalDialogue::Delegate
    void dialogueConfirmed(PMModalDialogue* dialogue, int action, int categoryIndex,
                           int presetIndex) override;
    void dialogueCancelled(PMModalDialogue* dialogue) override;

    bool hitTest(int x, int y) override;
    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    void addCategoryRows();
    void clearFailure();
    void stepTo(const PresetRecord& record);
    juce::Rectangle<int> failureArea() const;

    PMModalDialogue dialogue;
    PMModalDialogue replaceDialogue;
    std::function<void()> pendingReplace;
    PMSaveAs saveAs;
    Delegate* delegate;
    PMRevealButton presetBar;
    Background background;
    PMScrollableList categoryScroller;
    PMScrollableList presetScroller;
    PMList categoryList;
    PMList presetList;
    PMPanel panel;
    int shownCategory = -1;
    PresetStore* store;
    juce::Component* owner;

    juce::Image categoryLabel, presetLabel;
    juce::Image frameNW, frameN, frameNE, frameW, frameC, frameE, frameSW, frameS, frameSE;

    juce::Path headerBar;
    juce::String failure;
    juce::Font failureFont;
};
