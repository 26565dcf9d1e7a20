#include "presets/PMModalDialogue.h"
#include "presets/PMResources.h"

namespace
{
constexpr int buttonWidth = 48;
constexpr int buttonHeight = 24;
constexpr float titleHeight = 22.0f;
constexpr float messageHeight = 16.0f;
constexpr float cornerSize = 4.0f;

const juce::Colour dimming{0xaa000000};
const juce::Colour boxColour{0xff333333};
} // namespace

PMModalDialogue::PMModalDialogue(juce::Component* ownerToUse, Delegate* delegateToUse)
    : font(PMResources::regularFont()), owner(ownerToUse), delegate(delegateToUse)
{
    title.setFont(font.withHeight(titleHeight));
    message.setFont(font.withHeight(messageHeight));

    for (auto* label : {&title, &message})
    {
        label->setJustificationType(juce::Justification::centred);
        // The labels are tight around their text; the box around them gives the margins.
        label->setBorderSize({});
        label->setInterceptsMouseClicks(false, false);
    }

    const auto cancel = TOVI_PM_IMAGE(pm_btn_cancel);
    deleteButton.setImages(TOVI_PM_IMAGE(pm_btn_delete), TOVI_PM_IMAGE(pm_btn_delete_active),
                           TOVI_PM_IMAGE(pm_btn_delete), this, buttonWidth, buttonHeight);
    cancelButton.setImages(cancel, TOVI_PM_IMAGE(pm_btn_cancel_active), cancel, this, buttonWidth,
                           buttonHeight);

    addAndMakeVisible(deleteButton);
    addAndMakeVisible(cancelButton);
    addAndMakeVisible(title);
    addAndMakeVisible(message);
}

void PMModalDialogue::setPending(int categoryIndex, int presetIndex) noexcept
{
    pendingCategory = categoryIndex;
    pendingPreset = presetIndex;
}

juce::Point<float> PMModalDialogue::origin() const noexcept
{
    return {(float)(getWidth() / 2.0 - 125.0), (float)(getHeight() / 2.0 - 60.0)};
}

void PMModalDialogue::paint(juce::Graphics& g)
{
    const auto [x0, y0] = origin();
    g.fillAll(dimming);
    g.setColour(boxColour);
    g.fillRoundedRectangle(x0, y0, 250.0f, 120.0f, cornerSize);
}

void PMModalDialogue::resized()
{
    const auto [x0, y0] = origin();
    title.setBounds((int)(x0 + 5.0f), (int)(y0 + 10.0f), 240, 20);
    message.setBounds((int)(x0 + 5.0f), (int)(y0 + 45.0f), 240, 15);
    cancelButton.setBounds((int)(x0 + 134.0f), (int)(y0 + 86.0f), buttonWidth, buttonHeight);
    deleteButton.setBounds((int)(x0 + 192.0f), (int)(y0 + 86.0f), buttonWidth, buttonHeight);
}

void PMModalDialogue::simpleButtonClicked(PMSimpleButton* button)
{
    if (button == &deleteButton && delegate != nullptr)
        delegate->dialogueConfirmed(this, deleteAction, pendingCategory, pendingPreset);

    if ((button == &deleteButton || button == &cancelButton) && owner != nullptr)
        owner->removeChildComponent(this);
}
