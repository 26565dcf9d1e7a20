#pragma once

#include "presets/PMSimpleButton.h"

// The preset manager's header row: Save and Save as on the left, Load and Export on the right.
class PMPanel : public juce::Component, public PMSimpleButton::Delegate
{
public:
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        virtual void saveAsClicked() = 0;
        virtual void saveClicked() = 0;
        virtual void importClicked() = 0;
        virtual void exportClicked() = 0;
    };

    explicit PMPanel(Delegate* delegate);

    PMSimpleButton& getSaveAsButton() noexcept { return saveAsButton; }
    PMSimpleButton& getSaveButton() noexcept { return saveButton; }
    PMSimpleButton& getLoadButton() noexcept { return loadButton; }
    PMSimpleButton& getExportButton() noexcept { return exportButton; }

    void resized() override;
    void simpleButtonClicked(PMSimpleButton* button) override;

private:
    PMSimpleButton saveAsButton, saveButton, loadButton, exportButton;
    Delegate* delegate;
};
