#pragma once

#include "storage/AppFolders.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

// The plug-in's machine-wide settings (those that belong to no host project) in one file in the data
// folder: productName followed by ".settings", in JUCE's compressed binary properties form, saved
// 3000 ms after a change or at once on save(), and written on destruction when changes are pending.
// It is written as every file is (AppFolders::writeFile), never through JUCE's own properties writer.
//
// Every plug-in instance has its own store on the same file; the last one to save decides its contents.
//
// Only a file in JUCE's binary properties form with a count that is not negative is read, and of it only
// the entries that lie wholly inside the file and whose key and value are well-formed UTF-8; a count
// larger than the entries present, or an entry cut off by the end, costs only what is missing. Anything
// else standing under the file's name is renamed with unreadableSuffix added (replacing an older one)
// and the store starts empty.
class SettingsStore
{
public:
    static constexpr const char* fileSuffix = ".settings";
    static constexpr const char* unreadableSuffix = ".unreadable";
    static constexpr int millisecondsBeforeSaving = 3000;

    // The values and the file they are saved to. Message thread only.
    class Values : public juce::PropertySet, private juce::Timer
    {
    public:
        Values(const AppFolders& folders, const juce::File& file);

        // Writes pending changes.
        ~Values() override;

        // Writes the values now; false when the file cannot be written (or there is none to write).
        bool save();

        // The settings file, or an empty File when the values are kept in memory only.
        const juce::File& getFile() const noexcept { return file; }

    private:
        bool saveIfNeeded();
        void propertyChanged() override;
        void timerCallback() override;

        const AppFolders& folders;
        const juce::File file;
        bool needsWriting = false;
    };

    // The settings file in the standard data folder (the processor passes "Tovi").
    explicit SettingsStore(const juce::String& productName);

    // The settings file in the given data folder (tests and tools).
    SettingsStore(const juce::String& productName, const juce::File& dataFolder);

    // Writes pending changes.
    ~SettingsStore();

    Values& getProperties() noexcept { return *properties; }
    const Values& getProperties() const noexcept { return *properties; }

private:
    void openProperties();

    AppFolders folders;
    std::unique_ptr<Values> properties;
};
