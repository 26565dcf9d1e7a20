#pragma once

#include "presets/PMSimpleButton.h"
#include "storage/PresetStore.h"

#include <memory>

// The name field of the Save-As panel.
class PMTextInput : public juce::TextEditor
{
public:
    PMTextInput() : juce::TextEditor(juce::String()) {}
};

// The panel in which the user names a preset to save: a name field, Cancel, and Save or Overwrite. It
// holds the state to save from the moment it opens until the preset is saved or the panel is dropped.
class PMSaveAs : public juce::Component, public PMSimpleButton::Delegate, public juce::TextEditor::Listener
{
public:
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        // What saving under the name into the category would do: the store's one rule.
        virtual SavePlan planSave(int categoryIndex, const juce::String& name) = 0;
        // The panel has already freed its state; the delegate takes the panel away.
        virtual void saveAsCancelled() = 0;
        // True when the preset was saved: the delegate takes the panel away and the panel frees the
        // state. On false the panel stays open with its state and says so.
        virtual bool saveAsConfirmed(int categoryIndex, const juce::String& name,
                                     const juce::MemoryBlock& state) = 0;
    };

    explicit PMSaveAs(Delegate* delegate);
    ~PMSaveAs() override;

    void setState(std::unique_ptr<juce::MemoryBlock> newState);
    bool holdsState() const noexcept { return state != nullptr; }
    void dropState() noexcept { state.reset(); }

    void setTargetCategory(int categoryIndex) noexcept { targetCategory = categoryIndex; }
    int getTargetCategory() const noexcept { return targetCategory; }

    // Shows Save (enabled only for a name the store takes as a new preset) or Overwrite for a name that
    // replaces a listed preset, and the line that says why a name is refused.
    void updateButtons();

    // The line shown for a refusal; empty for none.
    static juce::String describeRefusal(SaveRefusal refusal);

    // The short line in the panel's box: why the name is refused, or that saving failed.
    const juce::String& getMessage() const noexcept { return message; }

    // Where that line is drawn, in the panel's coordinates: inside the box, under its buttons.
    juce::Rectangle<float> getMessageArea() const noexcept;
    juce::Rectangle<float> getBoxArea() const noexcept;
    const juce::Font& getMessageFont() const noexcept { return messageFont; }

    PMTextInput& getNameField() noexcept { return nameField; }
    PMSimpleButton& getCancelButton() noexcept { return cancelButton; }
    PMSimpleButton& getSaveButton() noexcept { return saveButton; }
    PMSimpleButton& getOverwriteButton() noexcept { return overwriteButton; }

    void paint(juce::Graphics& g) override;
    void resized() override;

    void simpleButtonClicked(PMSimpleButton* button) override;

    void textEditorTextChanged(juce::TextEditor&) override;
    void textEditorReturnKeyPressed(juce::TextEditor&) override;
    void textEditorEscapeKeyPressed(juce::TextEditor&) override;
    void textEditorFocusLost(juce::TextEditor&) override {}

private:
    juce::Point<float> origin() const noexcept;
    void setMessage(const juce::String& newMessage);
    void confirm();
    void cancel();

    juce::Image title;
    PMTextInput nameField;
    Delegate* delegate;
    std::unique_ptr<juce::MemoryBlock> state;
    PMSimpleButton cancelButton, saveButton, overwriteButton;
    int targetCategory = 0;
    // What the buttons offer now; a save goes ahead only while the store still answers the same.
    SavePlan shownPlan;
    juce::String message;
    juce::Font messageFont;
};
