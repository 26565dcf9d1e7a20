#pragma once

#include "presets/PMSimpleButton.h"

// A question shown over the preset manager: a title, a message, and Cancel beside the button that
// confirms its action (Delete before a preset is deleted, Overwrite before an export replaces a file).
// Either button takes the dialogue away from its owner.
class PMModalDialogue : public juce::Component, public PMSimpleButton::Delegate
{
public:
    static constexpr int deleteAction = 1;
    static constexpr int overwriteAction = 2;

    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        virtual void dialogueConfirmed(PMModalDialogue* dialogue, int action, int categoryIndex,
                                       int presetIndex) = 0;
        virtual void dialogueCancelled(PMModalDialogue* dialogue) = 0;
    };

    PMModalDialogue(juce::Component* owner, Delegate* delegate, int action = deleteAction);

    // The preset the dialogue asks about.
    void setPending(int categoryIndex, int presetIndex) noexcept;
    int getPendingCategory() const noexcept { return pendingCategory; }
    int getPendingPreset() const noexcept { return pendingPreset; }

    juce::Label& getTitle() noexcept { return title; }
    juce::Label& getMessage() noexcept { return message; }
    PMSimpleButton& getConfirmButton() noexcept { return confirmButton; }
    PMSimpleButton& getCancelButton() noexcept { return cancelButton; }

    void paint(juce::Graphics& g) override;
    void resized() override;
    void simpleButtonClicked(PMSimpleButton* button) override;

private:
    juce::Point<float> origin() const noexcept;

    int action;
    int confirmWidth;
    int pendingCategory = 0;
    int pendingPreset = 0;
    juce::Label title, message;
    PMSimpleButton confirmButton, cancelButton;
    juce::Font font;
    juce::Component* owner;
    Delegate* delegate;
};
