#include "presets/PresetManagerController.h"
#include "presets/PresetFileWriter.h"
#include "storage/AppFolders.h"
#include "storage/PresetFile.h"
#include "storage/StrictUtf8.h"

#include <cstring>

namespace
{
// The length of the largest preset file in Base64, the longest message acted on.
constexpr size_t maxMessageLength = (PresetFile::maxFileSize + 2) / 3 * 4;

bool isBase64Digit(char c) noexcept
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// Whole groups of four from the standard alphabet, "=" only as the last group's padding ("xx==" or
// "xxx="). JUCE's decoder also takes "=" inside the text and decodes on after it.
bool isPaddedBase64(const char* text, size_t length) noexcept
{
    if (length % 4 != 0)
        return false;

    size_t numPadding = 0;

    while (numPadding < 2 && numPadding < length && text[length - 1 - numPadding] == '=')
        ++numPadding;

    for (size_t i = 0; i < length - numPadding; ++i)
        if (!isBase64Digit(text[i]))
            return false;

    return true;
}
} // namespace

PresetManagerController::PresetManagerController(PresetDataProvider& providerToUse, PresetStore& storeToUse,
                                                 const PMStyle& styleToUse,
                                                 std::unique_ptr<PresetFileChooser> chooserToUse)
    : provider(providerToUse), store(storeToUse), style(styleToUse),
      chooser(chooserToUse != nullptr ? std::move(chooserToUse)
                                      : std::make_unique<NativePresetFileChooser>()),
      view(store, provider.getOwnerComponent(), *this, style)
{
}

// The view goes first, then the chooser with any callback still pending.
PresetManagerController::~PresetManagerController() = default;

void PresetManagerController::showCurrentCategory()
{
    view.selectCategory(store.getCurrentPreset().categoryIndex);
}

bool PresetManagerController::loadPreset(int categoryIndex, int presetIndex)
{
    const auto payload = store.loadPresetData(categoryIndex, presetIndex);

    if (payload == nullptr)
        return false;

    provider.setStateBlock(payload->getData(), (int)payload->getSize());
    return true;
}

std::unique_ptr<juce::MemoryBlock> PresetManagerController::getStateBlock()
{
    return provider.getStateBlock();
}

void PresetManagerController::importPreset()
{
    chooser->chooseFileToImport(
        [this](const juce::File& file)
        {
            // Cancelled: the manager stays open.
            if (file != juce::File())
                importFile(file);
        });
}

void PresetManagerController::importFile(const juce::File& file)
{
    // A file far larger than any preset is refused without being read.
    const auto bytes =
        store.getFolders().readWholeFile(file.getFullPathName(), (juce::int64)PresetFile::maxFileSize);
    const auto payload =
        bytes != nullptr ? store.checkPresetData(bytes->getData(), (int)bytes->getSize()) : nullptr;

    if (payload != nullptr)
    {
        provider.setStateBlock(payload->getData(), (int)payload->getSize());
        store.setCurrentPresetName(file.getFileName());
        view.refreshAfterImport();
    }

    // A chosen file closes the manager, accepted or not.
    view.backgroundClicked();
}

void PresetManagerController::exportPreset()
{
    std::shared_ptr<juce::MemoryBlock> presetFile = provider.getStateBlock();

    if (presetFile == nullptr)
    {
        view.showFailure(PresetManagerView::exportFailed);
        return;
    }

    store.addPresetHeader(*presetFile);

    chooser->chooseFileToExport(
        [this, presetFile](const juce::File& chosen)
        {
            if (chosen == juce::File())
                return;

            // Some file browsers (JUCE's own among them) leave the extension off, and Import lists only
            // files that carry it. The browser is not asked to warn about overwriting, so whatever name
            // was chosen, the manager asks before anything in the target's place is replaced.
            const auto target = PresetFile::withExtension(chosen);

            if (AppFolders::entryExists(target))
            {
                view.askToReplace(target, [this, presetFile, target] { writeExport(target, *presetFile); });
                return;
            }

            writeExport(target, *presetFile);
        });
}

void PresetManagerController::writeExport(const juce::File& target, const juce::MemoryBlock& presetFile)
{
    if (!PresetFileWriter::replaceFile(target, presetFile))
        view.showFailure(PresetManagerView::exportFailed);
}

void PresetManagerController::deletePreset(int categoryIndex, int presetIndex)
{
    const auto current = store.getCurrentPreset();
    const bool deletingCurrent =
        current.valid && current.categoryIndex == categoryIndex && current.presetIndex == presetIndex;

    if (store.deletePreset(categoryIndex, presetIndex))
    {
        view.selectCategory(categoryIndex);
        if (deletingCurrent)
            provider.currentPresetChanged();
    }
}

void PresetManagerController::presetMessageReceived(const char* text)
{
    if (text == nullptr)
        return;

    // No message acted on is longer than the largest preset file in Base64, so a longer one is not
    // read to its end. JUCE writes past its buffer for some malformed UTF-8, so only well-formed text
    // becomes a string.
    const auto length = strnlen(text, maxMessageLength + 1);

    if (length > maxMessageLength || !isStrictUtf8(text, length))
        return;

    const auto message = juce::String::fromUTF8(text, (int)length);

    if (message == "p")
        reloadLibrary();
    else if (message == "r")
        relistUserPresets();
    else
        applyEncodedPreset(message);
}

void PresetManagerController::reloadLibrary()
{
    store.rescanAllKeepingCurrent();
    view.rebuildCategoryList(store.getCurrentPreset());
}

void PresetManagerController::relistUserPresets()
{
    const auto last = store.getCategories().size() - 1;
    store.rescanCategory(last, false);
    view.selectCategory(last);
}

void PresetManagerController::applyEncodedPreset(const juce::String& base64)
{
    juce::MemoryOutputStream decoded;

    if (!isPaddedBase64(base64.toRawUTF8(), (size_t)base64.getNumBytesAsUTF8()) ||
        !juce::Base64::convertFromBase64(decoded, base64))
        return;

    const auto payload = store.checkPresetData(decoded.getData(), (int)decoded.getDataSize());

    if (payload == nullptr)
        return;

    provider.setStateBlock(payload->getData(), (int)payload->getSize());
    store.setCurrentPresetName(importedName);
    view.refreshAfterImport();
}
