/*
 * Shows a naming dialogue over a dimmed fill: a rounded box holding a name field, Cancel, a
 * confirming button, and one message line under them. The owner hands in the preset data with
 * setState. Each edit asks the delegate for a SavePlan for the field's text in targetCategory. The
 * plan decides whether Save is enabled or replaced by Overwrite, and which refusal text shows.
 * Confirming asks again and acts only if the answer is unchanged; a successful save or a cancel
 * drops the held state.
 */
#include "presets/PMSaveAs.h"
#include "presets/PMResources.h"

namespace
{
constexpr int buttonHeight = 24;
constexpr int cancelWidth = 48;
constexpr int confirmWidth = 56;
constexpr int fieldWidth = 200;
constexpr int fieldHeight = 24;
constexpr float fieldFontHeight = 18.0f;
constexpr float messageFontHeight = 13.0f;
constexpr float cornerSize = 4.0f;

const juce::Colour dimming{0xaa000000};
const juce::Colour boxColour{0xff333333};
const juce::Colour fieldColour{0xffeeeeee};
const juce::Colour fieldText{0xff3d3d3d};
const juce::Colour messageColour{0xffeb9486};

constexpr float boxHeight = 96.0f; // room under the buttons for one line saying why a name is refused
constexpr float messageHeight = 14.0f;

constexpr const char* tooShort = "A name needs 2 characters or more";
constexpr const char* notText = "That name holds an invalid character";
constexpr const char* forbiddenCharacters = "No \\ / : * ? \" < > | in a name";
constexpr const char* doubleDot = "No \"..\" in a name";
constexpr const char* tooLong = "That name is too long";
constexpr const char* notAFileName = "That name cannot be a file name";
constexpr const char* blankName = "A name needs more than dots and spaces";
constexpr const char* spaceAtEnd = "No space at the start or end of a name";
constexpr const char* notWritable = "Presets cannot be saved here";
constexpr const char* nameShared = "Several presets already have that name";
constexpr const char* fileInTheWay = "A file that is not a preset has that name";
constexpr const char* fileChanged = "That preset's file cannot be replaced";
constexpr const char* saveFailed = "Could not save the preset";
} // namespace

PMSaveAs::PMSaveAs(Delegate* delegateToUse)
    : title(TOVI_PM_IMAGE(pm_label_preset_name)), delegate(delegateToUse),
      messageFont(PMResources::regularFont())
{
    nameField.setMultiLine(false);
    // A password character of 0 shows the typed text as it is.
    nameField.setPasswordCharacter(0);
    nameField.setColour(juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    nameField.setColour(juce::TextEditor::textColourId, fieldText);
    nameField.setColour(juce::TextEditor::highlightColourId, fieldText);
    nameField.setColour(juce::TextEditor::highlightedTextColourId, fieldColour);
    nameField.setColour(juce::CaretComponent::caretColourId, fieldText);
    nameField.setColour(juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    nameField.setColour(juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    nameField.setColour(juce::TextEditor::shadowColourId, juce::Colours::transparentBlack);
    nameField.setFont(PMResources::regularFont().withHeight(fieldFontHeight));
    nameField.setJustification(juce::Justification::centredLeft);
    // The listener is removed again in the destructor.
    nameField.addListener(this);

    messageFont.setHeight(messageFontHeight);

    cancelButton.setImages(TOVI_PM_IMAGE(pm_btn_cancel), TOVI_PM_IMAGE(pm_btn_cancel_active),
                           TOVI_PM_IMAGE(pm_btn_cancel), this, cancelWidth, buttonHeight);
    saveButton.setImages(TOVI_PM_IMAGE(pm_btn_confirm_save), TOVI_PM_IMAGE(pm_btn_confirm_save_active),
                         TOVI_PM_IMAGE(pm_btn_confirm_save_disabled), this, confirmWidth, buttonHeight);
    const auto overwrite = TOVI_PM_IMAGE(pm_btn_overwrite);
    overwriteButton.setImages(overwrite, TOVI_PM_IMAGE(pm_btn_overwrite_active), overwrite, this,
                              confirmWidth, buttonHeight);

    addAndMakeVisible(cancelButton);
    addAndMakeVisible(saveButton);
    addAndMakeVisible(overwriteButton);
    addAndMakeVisible(nameField);
}

PMSaveAs::~PMSaveAs()
{
    nameField.removeListener(this);
}

void PMSaveAs::setState(std::unique_ptr<juce::MemoryBlock> newState)
{
    state = std::move(newState);
}

juce::String PMSaveAs::describeRefusal(SaveRefusal refusal)
{
    // Each refusal maps to its own text; none gives an empty string, which leaves the message line
    // blank.
    switch (refusal)
    {
        case SaveRefusal::none:
            return {};
        case SaveRefusal::tooShort:
            return tooShort;
        case SaveRefusal::notText:
            return notText;
        case SaveRefusal::forbiddenCharacter:
            return forbiddenCharacters;
        case SaveRefusal::doubleDot:
            return doubleDot;
        case SaveRefusal::reservedName:
            return notAFileName;
        case SaveRefusal::tooLong:
            return tooLong;
        case SaveRefusal::blankName:
            return blankName;
        case SaveRefusal::spaceAtEnd:
            return spaceAtEnd;
        case SaveRefusal::notWritable:
            return notWritable;
        case SaveRefusal::nameShared:
            return nameShared;
        case SaveRefusal::fileInTheWay:
            return fileInTheWay;
        case SaveRefusal::fileChanged:
            return fileChanged;
    }

    // Any value outside the listed cases gets the generic failure text.
    return saveFailed;
}

void PMSaveAs::updateButtons()
{
    // Without a delegate, the plan is a default-constructed SavePlan.
    shownPlan = delegate != nullptr ? delegate->planSave(targetCategory, nameField.getText()) : SavePlan();

    switch (shownPlan.action)
    {
        // A refused name keeps Save in place but disabled, and Overwrite hidden.
        case SavePlan::Action::refuse:
            saveButton.setVisible(true);
            saveButton.setButtonEnabled(false);
            overwriteButton.setVisible(false);
            break;
        // Save is disabled as well as hidden, and Return checks Save, so Return never confirms a
        // replacement.
        case SavePlan::Action::replace:
            overwriteButton.setVisible(true);
            saveButton.setVisible(false);
            saveButton.setButtonEnabled(false);
            break;
        case SavePlan::Action::create:
            overwriteButton.setVisible(false);
            saveButton.setVisible(true);
            saveButton.setButtonEnabled(true);
            break;
    }

    // The message is refreshed with every plan, so it clears once the refusal is none.
    setMessage(describeRefusal(shownPlan.refusal));
}

void PMSaveAs::setMessage(const juce::String& newMessage)
{
    // The same text skips the repaint.
    if (message == newMessage)
        return;

    message = newMessage;
    // Only the message strip is repainted, rounded out to whole pixels.
    repaint(getMessageArea().getSmallestIntegerContainer());
}

juce::Point<float> PMSaveAs::origin() const noexcept
{
    // This is the name field's top-left, with the 200-wide field centred horizontally; a 400 by
    // 300 dialogue gives (100, 140.4).
    return {(float)(getWidth() / 2.0 - 100.0), (float)(getHeight() / 2.0 - 9.6)};
}

juce::Rectangle<float> PMSaveAs::getBoxArea() const noexcept
{
    // The box starts 7 left of the field and is 214 wide, overhanging the field by 7 on each side;
    // the 400 by 300 example gives (93, 122, 214, 96).
    return {origin().x - 7.0f, (float)(getHeight() / 2.0 - 28.0), 214.0f, boxHeight};
}

juce::Rectangle<float> PMSaveAs::getMessageArea() const noexcept
{
    // Under the buttons, inside the box.
    const auto [x0, y0] = origin();
    // The buttons end at y0 + 53, so the strip starts 3 below them; in the example it is at (97,
    // 196.4), 206 by 14.
    return {x0 - 3.0f, y0 + 56.0f, 206.0f, messageHeight};
}

void PMSaveAs::paint(juce::Graphics& g)
{
    const auto [x0, y0] = origin();

    g.fillAll(dimming);
    g.setColour(boxColour);
    g.fillRoundedRectangle(getBoxArea(), cornerSize);
    g.setColour(fieldColour);
    g.fillRoundedRectangle(x0, y0, (float)fieldWidth, (float)fieldHeight, cornerSize);
    // The title image sits in a 53 by 7 strip just above the field.
    g.drawImage(title, {x0, y0 - 11.0f, 53.0f, 7.0f}, juce::RectanglePlacement::stretchToFit);

    if (message.isNotEmpty())
    {
        g.setColour(messageColour);
        g.setFont(messageFont);
        // With one line and a minimum horizontal scale of 0.8, a long message is squeezed to as
        // little as 80% width before it is shortened.
        g.drawFittedText(message, getMessageArea().toNearestInt(), juce::Justification::centred, 1, 0.8f);
    }
}

void PMSaveAs::resized()
{
    const auto [x0, y0] = origin();
    // Save and Overwrite share the same bounds, and updateButtons shows only one of them; Cancel
    // ends at x0 + 136, 8 short of them.
    saveButton.setBounds((int)(x0 + 144.0f), (int)(y0 + 29.0f), confirmWidth, buttonHeight);
    overwriteButton.setBounds((int)(x0 + 144.0f), (int)(y0 + 29.0f), confirmWidth, buttonHeight);
    cancelButton.setBounds((int)(x0 + 88.0f), (int)(y0 + 29.0f), cancelWidth, buttonHeight);
    nameField.setBounds(juce::roundToInt(x0), juce::roundToInt(y0), fieldWidth, fieldHeight);
}

void PMSaveAs::confirm()
{
    // With no delegate or no state (before setState, or after a save or cancel), there is nothing
    // to save.
    if (delegate == nullptr || state == nullptr)
        return;

    // The library may have been relisted since the buttons were set: what the user confirmed must still
    // be what happens, so a changed answer only changes the buttons.
    if (!delegate->planSave(targetCategory, nameField.getText()).sameOutcome(shownPlan))
    {
        updateButtons();
        return;
    }

    // A refusal that still stands saves nothing.
    if (shownPlan.action == SavePlan::Action::refuse)
        return;

    // The state is passed by reference and dropped only on success, so a failed save keeps the
    // same data for another try.
    if (delegate->saveAsConfirmed(targetCategory, nameField.getText(), *state))
    {
        state.reset();
        return;
    }

    // After a failure the plan is read again; if it names no refusal, the generic failure text is
    // shown, so the message line never stays blank after a failed save.
    updateButtons();

    if (message.isEmpty())
        setMessage(saveFailed);
}

void PMSaveAs::cancel()
{
    // The state is dropped before the delegate is told.
    state.reset();

    if (delegate != nullptr)
        delegate->saveAsCancelled();
}

void PMSaveAs::simpleButtonClicked(PMSimpleButton* button)
{
    // Save and Overwrite both go through confirm; what happens follows the shown plan, not which
    // button was pressed.
    if (button == &saveButton || button == &overwriteButton)
        confirm();
    else if (button == &cancelButton)
        cancel();
}

void PMSaveAs::textEditorTextChanged(juce::TextEditor&)
{
    // Each edit plans again, so the buttons and message follow every character typed.
    updateButtons();
}

void PMSaveAs::textEditorReturnKeyPressed(juce::TextEditor&)
{
    // Return saves under a new name only; it never overwrites.
    if (saveButton.isVisible() && saveButton.isButtonEnabled())
        confirm();
}

void PMSaveAs::textEditorEscapeKeyPressed(juce::TextEditor&)
{
    cancel();
}
