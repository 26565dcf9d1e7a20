#include "presets/PresetFileChooser.h"
#include "storage/PresetFile.h"

NativePresetFileChooser::NativePresetFileChooser(juce::Component* parent) : dialogueParent(parent) {}

void NativePresetFileChooser::chooseFileToImport(Callback callback)
{
    launch(importTitle, juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
           std::move(callback));
}

void NativePresetFileChooser::chooseFileToExport(Callback callback)
{
    launch(exportTitle,
           juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
               juce::FileBrowserComponent::warnAboutOverwriting,
           std::move(callback));
}

void NativePresetFileChooser::launch(const juce::String& title, int flags, Callback callback)
{
    // Destroying a chooser drops its pending callback, so the one before never answers.
    chooser = std::make_unique<juce::FileChooser>(title, juce::File(), PresetFile::wildcard(), true);
    chooser->launchAsync(flags, [callback = std::move(callback)](const juce::FileChooser& finished)
                         { callback(finished.getResult()); });
}

void NativePresetFileChooser::confirmReplacing(const juce::File& file, Answer answer)
{
    // The texts of JUCE's own file browser, which asks the same question.
    auto options = juce::MessageBoxOptions()
                       .withIconType(juce::MessageBoxIconType::WarningIcon)
                       .withTitle(replaceTitle)
                       .withMessage("There's already a file called: " + file.getFullPathName() +
                                    "\n\nAre you sure you want to overwrite it?")
                       .withButton("Overwrite")
                       .withButton("Cancel");

    if (dialogueParent != nullptr)
        options = options.withAssociatedComponent(dialogueParent.getComponent());

    juce::AlertWindow::showAsync(
        options,
        [alive = std::weak_ptr<int>(lifetime), answer = std::move(answer)](int button)
        {
            if (!alive.expired())
                answer(button == 1);
        });
}
