#include "tests/support/TestDataFolder.h"

#ifndef TOVI_GENERATED_DATA_DIR
#error "tests/CMakeLists.txt passes the generated data folder as TOVI_GENERATED_DATA_DIR"
#endif

juce::File TestDataFolder::getGeneratedDataFolder()
{
    return juce::File(TOVI_GENERATED_DATA_DIR);
}

TestDataFolder::TestDataFolder(Contents contents)
{
    // A unique name, not merely one that is free now: parallel test processes would otherwise pick
    // the same folder, and the first to finish would delete the other's data.
    root = juce::File::getSpecialLocation(juce::File::tempDirectory)
               .getChildFile("tovi-test-data-" + juce::Uuid().toDashedString());
    complete = root.createDirectory().wasOk();

    const juce::File source = getGeneratedDataFolder();
    if (contents.wavelets)
    {
        const juce::File generated = source.getChildFile("appdata").getChildFile("Wavelets");
        complete = complete && generated.isDirectory() && generated.copyDirectoryTo(getWaveletFolder());
    }
    if (contents.factoryPresets)
    {
        const juce::File generated = source.getChildFile("Factory Presets");
        complete = complete && generated.isDirectory() && generated.copyDirectoryTo(getFactoryPresetFolder());
    }
    if (contents.userPresets)
        complete = complete && getUserPresetFolder().createDirectory().wasOk();
}

TestDataFolder::~TestDataFolder()
{
    root.deleteRecursively();
}
