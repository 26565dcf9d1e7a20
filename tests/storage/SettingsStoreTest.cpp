/*
 * Builds settings files byte by byte in JUCE's binary properties form, puts them in a temporary
 * data folder, opens a SettingsStore on them, and checks which keys survive and whether the file
 * is moved aside to "Tovi.settings.unreadable". The binary form is either plain ("PROP") or
 * gzip-compressed ("CPRP"). Each case gets its own TempDataFolder, so no case sees another's
 * files. Stores live in inner blocks so that destruction, which writes pending changes, happens
 * before the file is checked or reopened. After each save the file is read back both by a new
 * store and by juce::PropertiesFile.
 */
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
    // The count defaults to the number of entries, but an override lets the header disagree with
    // what follows.
    juce::MemoryOutputStream content;
    content.writeInt(count.value_or((juce::int32)entries.size()));

    for (const auto& [key, value] : entries)
    {
        // Writing size() + 1 bytes includes the terminating zero from c_str(), and bytes such as
        // "\x80" go out unchanged, so the store meets raw non-UTF-8 data.
        content.write(key.c_str(), key.size() + 1);
        content.write(value.c_str(), value.size() + 1);
    }

    juce::MemoryOutputStream file;
    // The magic stays uncompressed in front of the gzip data, and it is what the first test reads
    // back as the file's first four bytes.
    file.write("CPRP", 4);

    {
        // The inner scope destroys the compressor before getMemoryBlock(), so its remaining output
        // reaches file; reading file earlier would give a cut-off stream.
        juce::GZIPCompressorOutputStream compressed(file, 9);
        compressed.write(content.getData(), content.getDataSize());
    }

    return file.getMemoryBlock();
}

// No terminator is added, so the file holds exactly the given characters.
juce::MemoryBlock textBlock(const std::string& text)
{
    return juce::MemoryBlock(text.data(), text.size());
}

// A settings file in JUCE's binary form, compressed unless told, whose content is the count and then the
// given bytes.
juce::MemoryBlock settingsFile(const std::string& entryBytes, juce::int32 count, bool compressed = true)
{
    juce::MemoryOutputStream content;
    // The count is written apart from the bytes, so a case can claim more, fewer or negative
    // entries.
    content.writeInt(count);
    content.write(entryBytes.data(), entryBytes.size());

    juce::MemoryOutputStream file;
    file.write(compressed ? "CPRP" : "PROP", 4);

    // The plain form holds the content directly after "PROP", with no compression.
    if (!compressed)
        file.write(content.getData(), content.getDataSize());
    else
    {
        juce::GZIPCompressorOutputStream zipped(file, 9);
        zipped.write(content.getData(), content.getDataSize());
    }

    return file.getMemoryBlock();
}

// The smallest settings file with an entry, in the plain binary form: the magic, the count, "k" and "v".
juce::MemoryBlock twelveByteFile(juce::uint32 count)
{
    // Four bytes of magic, four of count and four of entry make twelve bytes.
    juce::MemoryOutputStream file;
    file.write("PROP", 4);
    // The count is unsigned so 0x80000000 can be passed in; the cast keeps its bit pattern.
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
        SettingsStore settings("Tovi", temp.getDataFolder());
        auto& properties = settings.getProperties();

        // The file is "Tovi.settings" directly in the data folder, and an absent key yields the
        // given default.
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
    // Only the first four bytes are read as text, and they must be the compressed magic.
    EXPECT_EQ(juce::String(juce::CharPointer_UTF8(static_cast<const char*>(contents.getData())), 4), "CPRP");

    SettingsStore reopened("Tovi", temp.getDataFolder());
    EXPECT_EQ(reopened.getProperties().getValue("Zoom", "100"), "150");
    // Keys are case-sensitive.
    EXPECT_EQ(reopened.getProperties().getValue("zoom", "none"), "none");
}

TEST(SettingsStore, ExplicitSaveWritesAtOnceAndAnUnchangedStoreWritesNothing)
{
    TempDataFolder temp;

    {
        SettingsStore untouched("Tovi", temp.getDataFolder());
    }

    // Destroying an unchanged store creates neither the file nor the folders above it.
    EXPECT_FALSE(temp.getDataFolder().exists());

    SettingsStore settings("Tovi", temp.getDataFolder());
    settings.getProperties().setValue("Zoom", 125);
    // save() writes at once, before the store is destroyed.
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
        {"no count", [](const TempDataFolder& temp)
         { temp.put("Tovi.settings", textBlock(std::string("PROP\x01\0", 6))); }},
        {"well-formed XML",
         [](const TempDataFolder& temp)
         {
             // Even valid XML is set aside: the store reads only the binary form, so Zoom stays at
             // the default 100 below.
             temp.put(
                 "Tovi.settings",
                 textBlock(
                     "<?xml version=\"1.0\"?>\n<PROPERTIES><VALUE name=\"Zoom\" val=\"150\"/></PROPERTIES>"));
         }},
#if JUCE_LINUX || JUCE_MAC
        {"XML whose document type is read from a FIFO",
         [](const TempDataFolder& temp)
         {
             // The document type names a FIFO called "Pipe". Opening a FIFO with no writer blocks,
             // so this case finishes only if the store does not fetch that document type.
             temp.put("Tovi.settings",
                      textBlock("<?xml version=\"1.0\"?>\n<!DOCTYPE PROPERTIES SYSTEM \"Pipe\">\n"
                                "<PROPERTIES><VALUE name=\"Zoom\" val=\"&zoom;\"/></PROPERTIES>"));
             storage_test::makeRawEntry(temp.getDataFolder(), "Pipe", storage_test::EntryKind::fifo);
         }},
        {"FIFO",
         [](const TempDataFolder& temp)
         {
             // mkfifo does not create parent folders, so the data folder is made first.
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
        // A FIFO is not a regular file, and reading it would block, so bytes are captured only
        // from regular files.
        const auto isRegularFile = std::filesystem::is_regular_file(original.getFullPathName().toStdString());
        const auto originalBytes = isRegularFile ? original.loadFileAsString() : juce::String();

        {
            SettingsStore settings("Tovi", temp.getDataFolder());
            EXPECT_TRUE(settings.getProperties().getAllProperties().getAllKeys().isEmpty());
            EXPECT_EQ(settings.getProperties().getValue("Zoom", "100"), "100");
            // The file is already gone from its name right after construction, so setting it aside
            // happens on opening, not on saving.
            EXPECT_FALSE(temp.file("Tovi.settings").exists());

            settings.getProperties().setValue("Zoom", 125);
            EXPECT_TRUE(settings.getProperties().save());
        }

        // The unread file is kept as it was.
        EXPECT_TRUE(setAside.exists());

        // For a FIFO only its presence under the new name is checked.
        if (isRegularFile)
        {
            EXPECT_EQ(setAside.loadFileAsString(), originalBytes);
        }

        // The reopened store reads 125, so it reads the newly written file and not the set-aside
        // one.
        SettingsStore reopened("Tovi", temp.getDataFolder());
        EXPECT_EQ(reopened.getProperties().getValue("Zoom", "100"), "125");
    }
}

TEST(SettingsStore, EntriesThatAreNotUtf8AreDroppedSoTheNextSaveKeepsTheRest)
{
    TempDataFolder temp;
    // The entries are: a key with a lone 0x80 byte, a value ending inside a three-byte sequence,
    // an empty key, and a valid two-byte "é" in Title. Only Zoom and Title are expected to be
    // kept.
    temp.put("Tovi.settings", compressedSettingsFile({{"Zoom", "150"},
                                                      {"Key\x80", "1"},
                                                      {"Theme", "Cut\xe2\x82"},
                                                      {"", "no key"},
                                                      {"Title", "\xc3\xa9t\xc3\xa9"}}));

    {
        SettingsStore settings("Tovi", temp.getDataFolder());
        auto& properties = settings.getProperties();
        EXPECT_EQ(properties.getAllProperties().getAllKeys(), juce::StringArray({"Zoom", "Title"}));
        EXPECT_EQ(properties.getValue("Title"), juce::String(juce::CharPointer_UTF8("\xc3\xa9t\xc3\xa9")));

        properties.setValue("Zoom", 175);
        // The save writes only the two kept entries, so the file holds nothing that could not be
        // read.
        ASSERT_TRUE(properties.save());
    }

    // The saved file reads back whole, in the store and in JUCE's own reader.
    SettingsStore reopened("Tovi", temp.getDataFolder());
    EXPECT_EQ(reopened.getProperties().getValue("Zoom"), "175");
    EXPECT_EQ(reopened.getProperties().getValue("Title"),
              juce::String(juce::CharPointer_UTF8("\xc3\xa9t\xc3\xa9")));

    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsCompressedBinary;
    // Key case is honoured, as in the store, and doNotSave keeps this reader from writing the file
    // back.
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = true;
    juce::PropertiesFile plain(temp.file("Tovi.settings"), options);
    EXPECT_EQ(plain.getAllProperties().getAllKeys(), juce::StringArray({"Zoom", "Title"}));
}

TEST(SettingsStore, EveryEntryWhollyInsideABinaryFileIsKeptAndOnlyANegativeCountSetsItAside)
{
    // Two entries as the store writes them, and the same cut off by the end at various points.
    const std::string two("Zoom\0"
                          "150\0"
                          "Title\0"
                          "x\0",
                          17);
    // The 17 bytes of two split as Zoom (5), 150 (4), Title (6) and x (2). A prefix of 16 loses
    // x's terminator, 15 drops x's value entirely, and 12 ends inside "Tit". The compressed cases
    // keep each entry that ends before the data does, and a count above the entries, up to
    // 0x7fffffff, keeps what is there.
    const struct
    {
        const char* description;
        juce::MemoryBlock bytes;
        juce::StringArray keys;
        // Whether the file should end up as "Tovi.settings.unreadable" rather than being read in
        // place.
        bool setAside;
    } cases[] = {
        {"count as held, plain", twelveByteFile(1), {"k"}, false},
        {"count one below, plain", twelveByteFile(0), {}, false},
        {"count as held, compressed", settingsFile(two, 2), {"Zoom", "Title"}, false},
        {"count one below, compressed", settingsFile(two, 1), {"Zoom"}, false},
        {"count one above the entries, plain", twelveByteFile(2), {"k"}, false},
        {"count one above the entries, compressed", settingsFile(two, 3), {"Zoom", "Title"}, false},
        {"count far above the entries, compressed", settingsFile(two, 0x7fffffff), {"Zoom", "Title"}, false},
        {"last value without its end", settingsFile(two.substr(0, 16), 2), {"Zoom"}, false},
        {"last value missing", settingsFile(two.substr(0, 15), 2), {"Zoom"}, false},
        {"last key cut off", settingsFile(two.substr(0, 12), 2), {"Zoom"}, false},
        {"last value cut inside a character",
         settingsFile(two.substr(0, 15) + "\xe2\x82", 2),
         {"Zoom"},
         false},
        {"the only value cut off, plain", settingsFile(two.substr(0, 8), 1, false), {}, false},
        {"count -1", settingsFile(two, -1), {}, true},
        // JUCE's reader steps this count past the lowest int.
        {"count 0x80000000, plain", twelveByteFile(0x80000000u), {}, true},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.description);
        TempDataFolder temp;
        temp.put("Tovi.settings", c.bytes);

        {
            SettingsStore settings("Tovi", temp.getDataFolder());
            EXPECT_EQ(settings.getProperties().getAllProperties().getAllKeys(), c.keys);
            // A kept file stays under its own name until the save replaces it.
            EXPECT_EQ(temp.file("Tovi.settings").existsAsFile(), !c.setAside);
            EXPECT_EQ(temp.file("Tovi.settings.unreadable").existsAsFile(), c.setAside);

            // Zoom's value is checked only in the cases that keep it.
            if (c.keys.contains("Zoom"))
            {
                EXPECT_EQ(settings.getProperties().getValue("Zoom"), "150");
            }

            // Setting a new key marks the store changed, so the save actually writes.
            settings.getProperties().setValue("Theme", "dark");
            ASSERT_TRUE(settings.getProperties().save());
        }

        // What was kept is written back whole, and JUCE's own reader reads it too.
        auto keys = c.keys;
        // Theme is added last, and key arrays compare in order, so kept keys must come back first
        // and in their original order.
        keys.add("Theme");
        SettingsStore reopened("Tovi", temp.getDataFolder());
        EXPECT_EQ(reopened.getProperties().getAllProperties().getAllKeys(), keys);

        juce::PropertiesFile::Options options;
        options.storageFormat = juce::PropertiesFile::storeAsCompressedBinary;
        options.doNotSave = true;
        juce::PropertiesFile plain(temp.file("Tovi.settings"), options);
        // JUCE's own reader must find the same keys in the same order, so the written count
        // matches the entries written.
        EXPECT_EQ(plain.getAllProperties().getAllKeys(), keys);
    }
}
