/*
 * Runs the platform's file dialogs asynchronously for import and export. Both go through launch,
 * which keeps exactly one chooser alive and hands the chosen file to the caller's callback.
 */
#include "presets/PresetFileChooser.h"
#include "storage/PresetFile.h"

void NativePresetFileChooser::chooseFileToImport(Callback callback)
{
    launch(importTitle, juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
           std::move(callback));
}

void NativePresetFileChooser::chooseFileToExport(Callback callback)
{
    launch(exportTitle, exportFlags, std::move(callback));
}

void NativePresetFileChooser::launch(const juce::String& title, int flags, Callback callback)
{
    // Destroying a chooser drops its pending callback, so the one before never answers.
    chooser = std::make_unique<juce::FileChooser>(title, juce::File(), PresetFile::wildcard(), true);
    // The callback is moved into the lambda, which passes on getResult: an empty File when the
    // user cancels.
    chooser->launchAsync(flags, [callback = std::move(callback)](const juce::FileChooser& finished)
                         { callback(finished.getResult()); });
}
