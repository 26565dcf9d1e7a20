/*
 * Lays four image buttons in one row and turns their presses into delegate calls. Save and Save as
 * are packed from the left edge and Load and Export from the right. Each button spans the panel's
 * full height. A press on Load is reported as importClicked. Only Save is given its own disabled
 * image.
 */
#include "presets/PMPanel.h"
#include "presets/PMResources.h"

namespace
{
constexpr int buttonHeight = 24;
constexpr int saveWidth = 53;
constexpr int saveAsWidth = 72;
constexpr int loadWidth = 60;
constexpr int exportWidth = 68;
constexpr int gap = 8;
} // namespace

PMPanel::PMPanel(Delegate* delegateToUse) : delegate(delegateToUse)
{
    const auto saveAs = TOVI_PM_IMAGE(pm_btn_saveas);
    saveAsButton.setImages(saveAs, TOVI_PM_IMAGE(pm_btn_saveas_active), saveAs, this, saveAsWidth,
                           buttonHeight);
    saveButton.setImages(TOVI_PM_IMAGE(pm_btn_save), TOVI_PM_IMAGE(pm_btn_save_active),
                         TOVI_PM_IMAGE(pm_btn_save_disabled), this, saveWidth, buttonHeight);
    const auto load = TOVI_PM_IMAGE(pm_btn_load);
    loadButton.setImages(load, TOVI_PM_IMAGE(pm_btn_load_active), load, this, loadWidth, buttonHeight);
    const auto exportFace = TOVI_PM_IMAGE(pm_btn_export);
    exportButton.setImages(exportFace, TOVI_PM_IMAGE(pm_btn_export_active), exportFace, this, exportWidth,
                           buttonHeight);

    for (auto* button : {&saveAsButton, &saveButton, &loadButton, &exportButton})
        addAndMakeVisible(button);
}

void PMPanel::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    // Example: at a width of 400, Save spans 0 to 53, Save as starts at 61, Export at 332 and Load
    // at 332 - 8 - 60 = 264.
    saveButton.setBounds(0, 0, saveWidth, h);
    saveAsButton.setBounds(saveWidth + gap, 0, saveAsWidth, h);
    exportButton.setBounds(w - exportWidth, 0, exportWidth, h);
    loadButton.setBounds(w - exportWidth - gap - loadWidth, 0, loadWidth, h);
}

void PMPanel::simpleButtonClicked(PMSimpleButton* button)
{
    // Without a delegate every press is dropped.
    if (delegate == nullptr)
        return;

    if (button == &saveAsButton)
        delegate->saveAsClicked();
    else if (button == &saveButton)
        delegate->saveClicked();
    else if (button == &loadButton)
        delegate->importClicked();
    else if (button == &exportButton)
        delegate->exportClicked();
}
