#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// Asks the user for a preset file to import or a place to export to. The answer comes later, on the
// message thread, and never after the chooser is gone; a cancelled choice gives an empty File.
class PresetFileChooser
{
public:
    using Callback = std::function<void(const juce::File& chosen)>;

    static constexpr const char* importTitle = "Import Preset";
    static constexpr const char* exportTitle = "Export Preset";

    virtual ~PresetFileChooser() = default;

    // At most one choice is open: a new one replaces the one before, whose callback is then dropped.
    virtual void chooseFileToImport(Callback callback) = 0;
    // Gives any name, existing or not; the manager asks before a file is replaced.
    virtual void chooseFileToExport(Callback callback) = 0;
};

// The system's own file dialogs, run asynchronously.
class NativePresetFileChooser : public PresetFileChooser
{
public:
    // No warning about overwriting: a box of the browser's own would outlive a closed editor, and the
    // manager asks in its dialogue anyway.
    static constexpr int exportFlags =
        juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles;

    void chooseFileToImport(Callback callback) override;
    void chooseFileToExport(Callback callback) override;

private:
    void launch(const juce::String& title, int flags, Callback callback);

    std::unique_ptr<juce::FileChooser> chooser;
};
