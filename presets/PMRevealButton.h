#pragma once

#include "presets/PMSimpleButton.h"
#include "presets/PMStyle.h"
#include "storage/PresetStore.h"

// The preset bar: the current preset's name between a previous and a next arrow. A click on the name
// opens the preset manager; the arrows step through the presets.
class PMRevealButton : public juce::Component, public PMSimpleButton::Delegate
{
public:
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        virtual void revealButtonClicked() = 0;
        virtual void showNextPreset() = 0;
        virtual void showPreviousPreset() = 0;
        virtual bool hasNextPreset() = 0;
        virtual bool hasPreviousPreset() = 0;
    };

    PMRevealButton(Delegate* delegate, const PMStyle& style);

    // The record whose name the bar shows; its valid flag picks the name colour.
    void setShownRecord(const PresetRecord& record);
    const PresetRecord& getShownRecord() const noexcept { return shownRecord; }

    PMSimpleButton& getPreviousArrow() noexcept { return previousArrow; }
    PMSimpleButton& getNextArrow() noexcept { return nextArrow; }
    bool isPressed() const noexcept { return pressed; }

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;
    void resized() override;

    void simpleButtonClicked(PMSimpleButton* button) override;

private:
    PMStyle style;
    juce::Justification justification = juce::Justification::centred;
    bool pressed = false;
    Delegate* delegate = nullptr;
    PresetRecord shownRecord;
    PMSimpleButton previousArrow;
    PMSimpleButton nextArrow;
};
