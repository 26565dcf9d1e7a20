#pragma once

#include <juce_core/juce_core.h>

// A complete data folder in a temporary directory of its own, laid out from the wavelets and factory presets
// that the build generated: "Factory Presets"/<category>/..., "User Presets" (empty) and
// "appdata"/"Wavelets"/*.wlt. Removed again when the object goes. Tests point AppFolders (or
// anything else that takes a data folder) at getRoot() and never touch the machine's own folder.
class TestDataFolder
{
public:
    struct Contents
    {
        bool wavelets = true;
        bool factoryPresets = true;
        bool userPresets = true;
    };

    TestDataFolder() : TestDataFolder(Contents{}) {}
    explicit TestDataFolder(Contents contents);
    ~TestDataFolder();

    TestDataFolder(const TestDataFolder&) = delete;
    TestDataFolder& operator=(const TestDataFolder&) = delete;

    // False when the generated data could not be copied (the build did not make it).
    bool isComplete() const noexcept { return complete; }

    const juce::File& getRoot() const noexcept { return root; }
    juce::File getWaveletFolder() const { return root.getChildFile("appdata").getChildFile("Wavelets"); }
    juce::File getFactoryPresetFolder() const { return root.getChildFile("Factory Presets"); }
    juce::File getUserPresetFolder() const { return root.getChildFile("User Presets"); }

    // Where the build wrote the data: <build>/generated/data.
    static juce::File getGeneratedDataFolder();

private:
    juce::File root;
    bool complete = false;
};
