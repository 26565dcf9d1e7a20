#pragma once

#include "presets/PMSimpleButton.h"

// The confirmation shown over the preset manager before a preset is deleted: a title, a message, and
// Delete and Cancel. Either button takes the dialogue away from its owner.
class PMModalDialogue : public juce::Component, public PMSimpleButton::Delegate
{
public:
    static constexpr int deleteAction = 1;

    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        virtual void dialogueConfirmed(PMModalDialogue* dialogue, int action, int categoryIndex,
                                       int presetIndex) = 0;
    };

    PMModalDialogue(juce::Component* owner, Delegate* delegate);

    // The preset the dialogue asks about.
    void setPending(int categoryIndex, int presetIndex) noexcept;
    int getPendingCategory() const noexcept { return pendingCategory; }
    int getPendingPreset() const noexcept { return pendingPreset; }

    juce::Label& getTitle() noexcept { return title; }
    juce::Label& getMessage() noexcept { return message; }
    PMSimpleButton& getDeleteButton() noexcept { return deleteButton; }
    PMSimpleButton& getCancelButton() noexcept { return cancelButton; }

    void paint(juce::Graphics& g) override;
    void resized() override;
    void simpleButtonClicked(PMSimpleButton* button) override;

private:
    juce::Point<float> origin() const noexcept;

    int pendingCategory = 0;
    int pendingPreset = 0;
    juce::Label title, message;
    PMSimpleButton deleteButton, cancelButton;
    juce::Font font;
    juce::Component* owner;
    Delegate* delegate;
};
