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

    using Answer = std::function<void(bool yes)>;

    static constexpr const char* replaceTitle = "File already exists";

    virtual ~PresetFileChooser() = default;

    // At most one choice is open: a new one replaces the one before, whose callback is then dropped.
    virtual void chooseFileToImport(Callback callback) = 0;
    virtual void chooseFileToExport(Callback callback) = 0;

    // Asks whether an existing file that the dialog did not warn about may be replaced (the extension
    // was added to the name chosen). The answer comes later, never after the chooser is gone.
    virtual void confirmReplacing(const juce::File& file, Answer answer) = 0;
};

// The system's own file dialogs, run asynchronously; questions are centred on the given component.
class NativePresetFileChooser : public PresetFileChooser
{
public:
    explicit NativePresetFileChooser(juce::Component* dialogueParent = nullptr);

    void chooseFileToImport(Callback callback) override;
    void chooseFileToExport(Callback callback) override;
    void confirmReplacing(const juce::File& file, Answer answer) override;

private:
    void launch(const juce::String& title, int flags, Callback callback);

    juce::Component::SafePointer<juce::Component> dialogueParent;
    std::unique_ptr<juce::FileChooser> chooser;
    // Answers still pending when the chooser goes are dropped.
    std::shared_ptr<int> lifetime = std::make_shared<int>(0);
};
