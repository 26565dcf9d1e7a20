#include "storage/SettingsStore.h"
#include "tests/storage/StorageTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using storage_test::TempDataFolder;

TEST(SettingsStore, ValuesAreWrittenCompressedOnDestructionAndReadBack)
{
    TempDataFolder temp;
    const auto settingsFile = temp.file("Tovi.settings");

    {
        SettingsStore settings("Tovi", "Tarnholme", temp.getDataFolder());
        auto& properties = settings.getProperties();

        EXPECT_EQ(properties.getFile(), settingsFile);
        EXPECT_EQ(properties.getValue("Zoom", "100"), "100");

        properties.setValue("Zoom", 150);
        // The save waits for its delay, or for the store to go.
        EXPECT_FALSE(settingsFile.exists());
    }

    ASSERT_TRUE(settingsFile.existsAsFile());

    juce::MemoryBlock contents;
    settingsFile.loadFileAsData(contents);
    ASSERT_GE(contents.getSize(), 4u);
    EXPECT_EQ(juce::String(juce::CharPointer_UTF8(static_cast<const char*>(contents.getData())), 4), "CPRP");

    SettingsStore reopened("Tovi", "Tarnholme", temp.getDataFolder());
    EXPECT_EQ(reopened.getProperties().getValue("Zoom", "100"), "150");
    // Keys are case-sensitive.
    EXPECT_EQ(reopened.getProperties().getValue("zoom", "none"), "none");
}

TEST(SettingsStore, ExplicitSaveWritesAtOnceAndAnUnchangedStoreWritesNothing)
{
    TempDataFolder temp;

    {
        SettingsStore untouched("Tovi", "Tarnholme", temp.getDataFolder());
    }

    EXPECT_FALSE(temp.getDataFolder().exists());

    SettingsStore settings("Tovi", "Tarnholme", temp.getDataFolder());
    settings.getProperties().setValue("Zoom", 125);
    ASSERT_TRUE(settings.getProperties().save());
    EXPECT_TRUE(temp.file("Tovi.settings").existsAsFile());
}
