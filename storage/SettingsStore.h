#pragma once

#include "storage/AppFolders.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

// The plug-in's machine-wide settings (those that belong to no host project) in one JUCE properties
// file in the data folder: productName followed by ".settings", compressed binary, saved 3000 ms after
// a change or at once on save(), and written on destruction when changes are pending.
//
// Every plug-in instance has its own store on the same file; the last one to save decides its contents.
//
// Only a file in JUCE's binary properties form is read, with a count that is not negative and every
// counted entry inside the file, and of it only the entries whose key and value are well-formed UTF-8.
// Anything else standing under the file's name is renamed with unreadableSuffix added (replacing an older
// one) and the store starts empty.
class SettingsStore
{
public:
    static constexpr const char* fileSuffix = ".settings";
    static constexpr const char* unreadableSuffix = ".unreadable";
    static constexpr int millisecondsBeforeSaving = 3000;

    // The settings file in the standard data folder (the processor passes "Tovi" and "Tarnholme").
    SettingsStore(const juce::String& productName, const juce::String& makerName);

    // The settings file in the given data folder (tests and tools).
    SettingsStore(const juce::String& productName, const juce::String& makerName,
                  const juce::File& dataFolder);

    // Writes pending changes.
    ~SettingsStore();

    juce::PropertiesFile& getProperties() noexcept { return *properties; }
    const juce::PropertiesFile& getProperties() const noexcept { return *properties; }

private:
    void openProperties(const juce::String& makerName);

    AppFolders folders;
    std::unique_ptr<juce::PropertiesFile> properties;
};
