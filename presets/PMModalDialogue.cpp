/*
 * Shows a fixed 250 by 120 rounded box over a dimmed fill, with a title, a message, Cancel and a
 * confirming image button. The constructor picks the confirming button's images and width from the
 * action: Overwrite is 56 wide, any other action gets Delete at 48. Everything is placed from
 * origin, so the box stays centred at any size. The caller stores the preset in question with
 * setPending. A press on either button reports to the delegate with that pending pair and then
 * removes the dialogue from its owner.
 */
#include "presets/PMModalDialogue.h"
#include "presets/PMResources.h"

namespace
{
constexpr int buttonWidth = 48;
constexpr int overwriteWidth = 56;
constexpr int buttonGap = 10;
constexpr int buttonHeight = 24;
constexpr float titleHeight = 22.0f;
constexpr float messageHeight = 16.0f;
constexpr float cornerSize = 4.0f;

const juce::Colour dimming{0xaa000000};
const juce::Colour boxColour{0xff333333};
} // namespace

PMModalDialogue::PMModalDialogue(juce::Component* ownerToUse, Delegate* delegateToUse, int actionToAsk)
    : action(actionToAsk), confirmWidth(actionToAsk == overwriteAction ? overwriteWidth : buttonWidth),
      font(PMResources::regularFont()), owner(ownerToUse), delegate(delegateToUse)
{
    title.setFont(font.withHeight(titleHeight));
    message.setFont(font.withHeight(messageHeight));

    for (auto* label : {&title, &message})
    {
        label->setJustificationType(juce::Justification::centred);
        // The labels are tight around their text; the box around them gives the margins.
        label->setBorderSize({});
        // The labels let clicks pass through to the dialogue beneath them.
        label->setInterceptsMouseClicks(false, false);
    }

    const auto cancel = TOVI_PM_IMAGE(pm_btn_cancel);
    cancelButton.setImages(cancel, TOVI_PM_IMAGE(pm_btn_cancel_active), cancel, this, buttonWidth,
                           buttonHeight);

    if (action == overwriteAction)
    {
        const auto overwrite = TOVI_PM_IMAGE(pm_btn_overwrite);
        confirmButton.setImages(overwrite, TOVI_PM_IMAGE(pm_btn_overwrite_active), overwrite, this,
                                overwriteWidth, buttonHeight);
    }
    else
    {
        const auto remove = TOVI_PM_IMAGE(pm_btn_delete);
        confirmButton.setImages(remove, TOVI_PM_IMAGE(pm_btn_delete_active), remove, this, buttonWidth,
                                buttonHeight);
    }

    addAndMakeVisible(confirmButton);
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
    // This is the box's top-left corner, half the box's size back from the centre; a 500 by 400
    // dialogue gives (125, 140).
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
    // The confirming button keeps the box's right margin whatever its width; Cancel sits a gap before it.
    const auto confirmX = (int)(x0 + 240.0f) - confirmWidth;
    // Example: with origin x 125, Overwrite sits at 365 - 56 = 309 and Cancel at 309 - 10 - 48 =
    // 251; a Delete button would sit at 317, with Cancel at 259.
    confirmButton.setBounds(confirmX, (int)(y0 + 86.0f), confirmWidth, buttonHeight);
    cancelButton.setBounds(confirmX - buttonGap - buttonWidth, (int)(y0 + 86.0f), buttonWidth, buttonHeight);
}

void PMModalDialogue::simpleButtonClicked(PMSimpleButton* button)
{
    // Presses from any other button are ignored and leave the dialogue in place.
    if (button != &confirmButton && button != &cancelButton)
        return;

    if (delegate != nullptr)
    {
        if (button == &confirmButton)
            delegate->dialogueConfirmed(this, action, pendingCategory, pendingPreset);
        else
            delegate->dialogueCancelled(this);
    }

    // The removal comes after the delegate call, so the delegate still sees the dialogue inside
    // its owner; removeChildComponent only detaches it and does not delete it.
    if (owner != nullptr)
        owner->removeChildComponent(this);
}
