#include "storage/SettingsStore.h"

SettingsStore::SettingsStore(const juce::String& productName, const juce::String& makerName)
    : folders(productName, nullptr)
{
    openProperties(makerName);
}

SettingsStore::SettingsStore(const juce::String& productName, const juce::String& makerName,
                             const juce::File& dataFolder)
    : folders(productName, nullptr, dataFolder)
{
    openProperties(makerName);
}

SettingsStore::~SettingsStore()
{
    // The properties file writes pending changes as it goes; the folders outlive it.
    properties.reset();
}

void SettingsStore::openProperties(const juce::String& makerName)
{
    juce::PropertiesFile::Options options;
    options.applicationName = folders.getProductName();
    options.filenameSuffix = fileSuffix;
    options.folderName = makerName;
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = millisecondsBeforeSaving;
    options.storageFormat = juce::PropertiesFile::storeAsCompressedBinary;
    options.processLock = nullptr;

    // The file is named explicitly, so it lies in the machine-wide data folder for every user whatever
    // the options above would choose.
    const auto file = AppFolders::directChild(folders.getUserRoot(), folders.getProductName() + fileSuffix);
    properties = std::make_unique<juce::PropertiesFile>(file, options);
}
