#include "storage/SettingsStore.h"
#include "tests/storage/StorageTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using storage_test::TempDataFolder;

namespace
{
using Entries = std::vector<std::pair<std::string, std::string>>;

// A settings file in JUCE's binary form, compressed as the store writes it: a count (the number of entries
// unless given), then each key and value as zero-terminated bytes.
juce::MemoryBlock compressedSettingsFile(const Entries& entries, std::optional<juce::int32> count = {})
{
    juce::MemoryOutputStream content;
    content.writeInt(count.value_or((juce::int32)entries.size()));

    for (const auto& [key, value] : entries)
    {
        content.write(key.c_str(), key.size() + 1);
        content.write(value.c_str(), value.size() + 1);
    }

    juce::MemoryOutputStream file;
    file.write("CPRP", 4);

    {
        juce::GZIPCompressorOutputStream compressed(file, 9);
        compressed.write(content.getData(), content.getDataSize());
    }

    return file.getMemoryBlock();
}

juce::MemoryBlock textBlock(const std::string& text)
{
    return juce::MemoryBlock(text.data(), text.size());
}

// The smallest settings file with an entry, in the plain binary form: the magic, the count, "k" and "v".
juce::MemoryBlock twelveByteFile(juce::uint32 count)
{
    juce::MemoryOutputStream file;
    file.write("PROP", 4);
    file.writeInt((int)count);
    file.write("k\0v\0", 4);
    return file.getMemoryBlock();
}
} // namespace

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

TEST(SettingsStore, FileNotInTheBinaryFormIsSetAsideUnreadAndReplacedAtTheNextSave)
{
    const struct
    {
        const char* description;
        std::function<void(const TempDataFolder&)> make;
    } cases[] = {
        // Read as XML, the first runs past the end of the parser's buffer and the last never ends.
        {"tag and a cut multibyte sequence",
         [](const TempDataFolder& temp) { temp.put("Tovi.settings", textBlock("<PROPERTIES>a\xe2\x82")); }},
        // JUCE's reader steps this count past the lowest int.
        {"count 0x80000000 in the plain form",
         [](const TempDataFolder& temp) { temp.put("Tovi.settings", twelveByteFile(0x80000000u)); }},
        {"count one above the entries, plain",
         [](const TempDataFolder& temp) { temp.put("Tovi.settings", twelveByteFile(2)); }},
        {"count one above the entries, compressed",
         [](const TempDataFolder& temp) {
             temp.put("Tovi.settings", compressedSettingsFile({{"Zoom", "150"}, {"Title", "x"}}, 3));
         }},
        {"count far above the entries, compressed",
         [](const TempDataFolder& temp) {
             temp.put("Tovi.settings", compressedSettingsFile({{"Zoom", "150"}}, 0x7fffffff));
         }},
        {"a value cut off by the end",
         [](const TempDataFolder& temp)
         {
             temp.put("Tovi.settings", textBlock(std::string("PROP\x01\0\0\0Zoom\0"
                                                             "150",
                                                             16)));
         }},
        {"no count", [](const TempDataFolder& temp)
         { temp.put("Tovi.settings", textBlock(std::string("PROP\x01\0", 6))); }},
        {"well-formed XML",
         [](const TempDataFolder& temp)
         {
             temp.put(
                 "Tovi.settings",
                 textBlock(
                     "<?xml version=\"1.0\"?>\n<PROPERTIES><VALUE name=\"Zoom\" val=\"150\"/></PROPERTIES>"));
         }},
#if JUCE_LINUX || JUCE_MAC
        {"XML whose document type is read from a FIFO",
         [](const TempDataFolder& temp)
         {
             temp.put("Tovi.settings",
                      textBlock("<?xml version=\"1.0\"?>\n<!DOCTYPE PROPERTIES SYSTEM \"Pipe\">\n"
                                "<PROPERTIES><VALUE name=\"Zoom\" val=\"&zoom;\"/></PROPERTIES>"));
             storage_test::makeRawEntry(temp.getDataFolder(), "Pipe", storage_test::EntryKind::fifo);
         }},
        {"FIFO",
         [](const TempDataFolder& temp)
         {
             temp.makeFolder("");
             storage_test::makeRawEntry(temp.getDataFolder(), "Tovi.settings", storage_test::EntryKind::fifo);
         }},
#endif
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.description);
        TempDataFolder temp;
        c.make(temp);
        const auto setAside = temp.file("Tovi.settings.unreadable");
        const auto original = temp.file("Tovi.settings");
        const auto isRegularFile = std::filesystem::is_regular_file(original.getFullPathName().toStdString());
        const auto originalBytes = isRegularFile ? original.loadFileAsString() : juce::String();

        {
            SettingsStore settings("Tovi", "Tarnholme", temp.getDataFolder());
            EXPECT_TRUE(settings.getProperties().getAllProperties().getAllKeys().isEmpty());
            EXPECT_EQ(settings.getProperties().getValue("Zoom", "100"), "100");
            EXPECT_FALSE(temp.file("Tovi.settings").exists());

            settings.getProperties().setValue("Zoom", 125);
            EXPECT_TRUE(settings.getProperties().save());
        }

        // The unread file is kept as it was.
        EXPECT_TRUE(setAside.exists());

        if (isRegularFile)
        {
            EXPECT_EQ(setAside.loadFileAsString(), originalBytes);
        }

        SettingsStore reopened("Tovi", "Tarnholme", temp.getDataFolder());
        EXPECT_EQ(reopened.getProperties().getValue("Zoom", "100"), "125");
    }
}

TEST(SettingsStore, EntriesThatAreNotUtf8AreDroppedSoTheNextSaveKeepsTheRest)
{
    TempDataFolder temp;
    temp.put("Tovi.settings", compressedSettingsFile({{"Zoom", "150"},
                                                      {"Key\x80", "1"},
                                                      {"Theme", "Cut\xe2\x82"},
                                                      {"", "no key"},
                                                      {"Title", "\xc3\xa9t\xc3\xa9"}}));

    {
        SettingsStore settings("Tovi", "Tarnholme", temp.getDataFolder());
        auto& properties = settings.getProperties();
        EXPECT_EQ(properties.getAllProperties().getAllKeys(), juce::StringArray({"Zoom", "Title"}));
        EXPECT_EQ(properties.getValue("Title"), juce::String(juce::CharPointer_UTF8("\xc3\xa9t\xc3\xa9")));

        properties.setValue("Zoom", 175);
        ASSERT_TRUE(properties.save());
    }

    // The saved file reads back whole, in the store and in JUCE's own reader.
    SettingsStore reopened("Tovi", "Tarnholme", temp.getDataFolder());
    EXPECT_EQ(reopened.getProperties().getValue("Zoom"), "175");
    EXPECT_EQ(reopened.getProperties().getValue("Title"),
              juce::String(juce::CharPointer_UTF8("\xc3\xa9t\xc3\xa9")));

    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsCompressedBinary;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = true;
    juce::PropertiesFile plain(temp.file("Tovi.settings"), options);
    EXPECT_EQ(plain.getAllProperties().getAllKeys(), juce::StringArray({"Zoom", "Title"}));
}

TEST(SettingsStore, AFileHoldingAtLeastItsCountIsReadUpToTheCount)
{
    const struct
    {
        const char* description;
        juce::MemoryBlock bytes;
        juce::StringArray keys;
    } cases[] = {
        {"count as held, plain", twelveByteFile(1), {"k"}},
        {"count one below, plain", twelveByteFile(0), {}},
        {"count as held, compressed",
         compressedSettingsFile({{"Zoom", "150"}, {"Title", "x"}}),
         {"Zoom", "Title"}},
        {"count one below, compressed",
         compressedSettingsFile({{"Zoom", "150"}, {"Title", "x"}}, 1),
         {"Zoom"}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.description);
        TempDataFolder temp;
        temp.put("Tovi.settings", c.bytes);

        SettingsStore settings("Tovi", "Tarnholme", temp.getDataFolder());
        EXPECT_EQ(settings.getProperties().getAllProperties().getAllKeys(), c.keys);
        EXPECT_TRUE(temp.file("Tovi.settings").existsAsFile());
        EXPECT_FALSE(temp.file("Tovi.settings.unreadable").exists());
    }
}
