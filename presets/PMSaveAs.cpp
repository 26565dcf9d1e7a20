#include "presets/PMSaveAs.h"
#include "presets/PMResources.h"
#include "storage/PresetFile.h"

namespace
{
constexpr int buttonHeight = 24;
constexpr int cancelWidth = 48;
constexpr int confirmWidth = 56;
constexpr int fieldWidth = 200;
constexpr int fieldHeight = 24;
constexpr float fieldFontHeight = 18.0f;
constexpr float messageFontHeight = 14.0f;
constexpr float cornerSize = 4.0f;

const juce::Colour dimming{0xaa000000};
const juce::Colour boxColour{0xff333333};
const juce::Colour fieldColour{0xffeeeeee};
const juce::Colour fieldText{0xff3d3d3d};
const juce::Colour messageColour{0xffeb9486};

constexpr const char* tooShort = "A name needs 2 characters or more";
constexpr const char* forbiddenCharacters = "No \\ / : * ? \" < > | in a name";
constexpr const char* doubleDot = "No \"..\" in a name";
constexpr const char* tooLong = "That name is too long";
constexpr const char* notAFileName = "That name cannot be a file name";
constexpr const char* saveFailed = "Could not save the preset";

// A name of this many characters is short enough for any file system, so refusing the whole name but
// not its start means it is too long.
constexpr int surelyShortEnough = 64;
} // namespace

PMSaveAs::PMSaveAs(Delegate* delegateToUse)
    : title(TOVI_PM_IMAGE(pm_label_preset_name)), delegate(delegateToUse),
      messageFont(PMResources::regularFont())
{
    nameField.setMultiLine(false);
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

juce::String PMSaveAs::describeRefusal(const juce::String& name)
{
    if (name.length() < minimumNameLength)
        return tooShort;

    if (PresetFile::isAcceptableName(name))
        return {};

    if (name.containsAnyOf("\\/:*?\"<>|"))
        return forbiddenCharacters;

    for (auto p = name.getCharPointer(); !p.isEmpty();)
        if (const auto c = p.getAndAdvance(); c < 0x20 || c == 0x7f)
            return forbiddenCharacters;

    if (name.contains(".."))
        return doubleDot;

    if (name.length() > surelyShortEnough &&
        PresetFile::isAcceptableName(name.substring(0, surelyShortEnough)))
        return tooLong;

    return notAFileName;
}

void PMSaveAs::updateButtons()
{
    const auto name = nameField.getText();
    const auto refusal = describeRefusal(name);

    if (refusal.isNotEmpty())
    {
        saveButton.setVisible(true);
        saveButton.setButtonEnabled(false);
        overwriteButton.setVisible(false);
    }
    else if (delegate != nullptr && delegate->presetNameExists(targetCategory, name))
    {
        overwriteButton.setVisible(true);
        saveButton.setVisible(false);
        saveButton.setButtonEnabled(false);
    }
    else
    {
        overwriteButton.setVisible(false);
        saveButton.setVisible(true);
        saveButton.setButtonEnabled(true);
    }

    setMessage(refusal);
}

void PMSaveAs::setMessage(const juce::String& newMessage)
{
    if (message == newMessage)
        return;

    message = newMessage;
    repaint(messageArea().getSmallestIntegerContainer());
}

juce::Point<float> PMSaveAs::origin() const noexcept
{
    return {(float)(getWidth() / 2.0 - 100.0), (float)(getHeight() / 2.0 - 9.6)};
}

juce::Rectangle<float> PMSaveAs::messageArea() const noexcept
{
    // Under the dark box, on the dimmed ground.
    const auto x0 = origin().x;
    return {x0 - 27.0f, (float)(getHeight() / 2.0 + 56.0), 254.0f, 18.0f};
}

void PMSaveAs::paint(juce::Graphics& g)
{
    const auto [x0, y0] = origin();
    const auto h = (float)getHeight();

    g.fillAll(dimming);
    g.setColour(boxColour);
    g.fillRoundedRectangle(x0 - 7.0f, h / 2.0f - 28.0f, 214.0f, 78.0f, cornerSize);
    g.setColour(fieldColour);
    g.fillRoundedRectangle(x0, y0, (float)fieldWidth, (float)fieldHeight, cornerSize);
    g.drawImage(title, {x0, y0 - 11.0f, 53.0f, 7.0f}, juce::RectanglePlacement::stretchToFit);

    if (message.isNotEmpty())
    {
        g.setColour(messageColour);
        g.setFont(messageFont);
        g.drawText(message, messageArea(), juce::Justification::centred, true);
    }
}

void PMSaveAs::resized()
{
    const auto [x0, y0] = origin();
    saveButton.setBounds((int)(x0 + 144.0f), (int)(y0 + 29.0f), confirmWidth, buttonHeight);
    overwriteButton.setBounds((int)(x0 + 144.0f), (int)(y0 + 29.0f), confirmWidth, buttonHeight);
    cancelButton.setBounds((int)(x0 + 88.0f), (int)(y0 + 29.0f), cancelWidth, buttonHeight);
    nameField.setBounds(juce::roundToInt(x0), juce::roundToInt(y0), fieldWidth, fieldHeight);
}

void PMSaveAs::confirm()
{
    if (delegate == nullptr || state == nullptr)
        return;

    if (delegate->saveAsConfirmed(targetCategory, nameField.getText(), *state))
        state.reset();
    else
        setMessage(saveFailed);
}

void PMSaveAs::cancel()
{
    state.reset();

    if (delegate != nullptr)
        delegate->saveAsCancelled();
}

void PMSaveAs::simpleButtonClicked(PMSimpleButton* button)
{
    if (button == &saveButton || button == &overwriteButton)
        confirm();
    else if (button == &cancelButton)
        cancel();
}

void PMSaveAs::textEditorTextChanged(juce::TextEditor&)
{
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
