#pragma once

#include "presets/PMStyle.h"
#include "presets/PresetChangeObserver.h"
#include "presets/PresetFileChooser.h"
#include "presets/PresetManagerView.h"
#include "storage/PresetStore.h"

#include <memory>

// Connects the preset manager's overlay with the preset library and with the owner of the plug-in
// state. It loads, captures, imports, exports and deletes presets for the view, and takes preset-change
// messages from outside. Not a component; message thread only.
class PresetManagerController : public PresetManagerView::Delegate, public PresetChangeObserver::Delegate
{
public:
    // The owner of the plug-in state (the editor) as the preset manager sees it.
    class PresetDataProvider
    {
    public:
        virtual ~PresetDataProvider() = default;
        // The current state in preset form, or null.
        virtual std::unique_ptr<juce::MemoryBlock> getStateBlock() = 0;
        // Applies a state in preset form; nothing happens for size 0.
        virtual void setStateBlock(const void* data, int size) = 0;
        // The component that hosts the manager.
        virtual juce::Component& getOwnerComponent() = 0;
        // Told that the current preset became another one, or none, without a state being applied:
        // saved under a new name, or its file deleted. The host saves the current preset's name, so
        // every provider must pass this on.
        virtual void currentPresetChanged() = 0;
        // Told that the manager closed; nothing tells it yet.
        virtual void presetManagerClosed() {}
        // Whether the manager may open; nothing asks yet.
        virtual bool canShowPresetManager() { return true; }
    };

    static constexpr const char* importedName = "** Imported **";

    // A null chooser stands for the system's file dialogs.
    PresetManagerController(PresetDataProvider& provider, PresetStore& store, const PMStyle& style,
                            std::unique_ptr<PresetFileChooser> chooser = nullptr);
    ~PresetManagerController() override;

    // Lists the current preset's category, whether or not that preset is valid.
    void showCurrentCategory();

    PresetManagerView& getView() noexcept { return view; }

    // PresetManagerView::Delegate
    bool loadPreset(int categoryIndex, int presetIndex) override;
    std::unique_ptr<juce::MemoryBlock> getStateBlock() override;
    void importPreset() override;
    void exportPreset() override;
    void deletePreset(int categoryIndex, int presetIndex) override;
    void currentPresetChanged() override { provider.currentPresetChanged(); }

    // PresetChangeObserver::Delegate
    void presetMessageReceived(const char* text) override;

private:
    void importFile(const juce::File& file);
    void writeExport(const juce::File& target, const juce::MemoryBlock& presetFile);
    void reloadLibrary();
    void relistUserPresets();
    void applyEncodedPreset(const juce::String& base64);

    PresetDataProvider& provider;
    PresetStore& store;
    PMStyle style;
    std::unique_ptr<PresetFileChooser> chooser;
    PresetManagerView view;
};
