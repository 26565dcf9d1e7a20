#include "storage/SettingsStore.h"

#include "storage/StrictUtf8.h"

#include <cstring>

namespace
{
// The two leading words of JUCE's binary properties files, plain and compressed.
constexpr juce::uint32 plainMagic = juce::ByteOrder::makeInt('P', 'R', 'O', 'P');
constexpr juce::uint32 compressedMagic = juce::ByteOrder::makeInt('C', 'P', 'R', 'P');

// Settings are a few short values; a file or a content far longer is not one of ours.
constexpr juce::int64 maxFileBytes = 64 * 1024;
constexpr size_t maxContentBytes = 1024 * 1024;

struct SettingsFileContents
{
    // False for anything that is there but not a binary properties file.
    bool readable = true;
    juce::StringPairArray values{false};
};

bool decompress(const void* data, size_t numBytes, juce::MemoryBlock& content)
{
    juce::MemoryInputStream compressed(data, numBytes, false);
    juce::GZIPDecompressorInputStream stream(compressed);
    char buffer[4096];

    for (;;)
    {
        const auto numRead = stream.read(buffer, (int)sizeof(buffer));

        if (numRead <= 0)
            return true;

        content.append(buffer, (size_t)numRead);

        if (content.getSize() > maxContentBytes)
            return false;
    }
}

// The entries of a properties file's content: a count, then key and value as zero-terminated UTF-8.
// False when the content is not in that form: no count, a negative count (JUCE's reader steps it past
// the lowest int), or a counted entry that does not fit inside the content. Bytes after the counted
// entries are not looked at; JUCE does not read them either.
// An entry whose key is empty or whose texts are not well-formed UTF-8 (JUCE writes such a text back
// with the wrong length, which misaligns every entry after it) is left out.
bool readEntries(const juce::MemoryBlock& content, juce::StringPairArray& values)
{
    const auto* bytes = static_cast<const char*>(content.getData());
    const auto size = content.getSize();

    if (size < 4)
        return false;

    auto numEntries = (juce::int32)juce::ByteOrder::littleEndianInt(bytes);
    size_t position = 4;

    if (numEntries < 0)
        return false;

    const auto nextText = [&](const char*& text, size_t& length)
    {
        if (position >= size)
            return false;

        text = bytes + position;
        const auto* terminator = static_cast<const char*>(std::memchr(text, 0, size - position));

        if (terminator == nullptr)
            return false;

        length = (size_t)(terminator - text);
        position += length + 1;
        return true;
    };

    for (; numEntries > 0; --numEntries)
    {
        const char *key, *value;
        size_t keyLength, valueLength;

        if (!nextText(key, keyLength) || !nextText(value, valueLength))
        {
            values.clear();
            return false;
        }

        if (keyLength > 0 && isStrictUtf8(key, keyLength) && isStrictUtf8(value, valueLength))
            values.set(juce::String::fromUTF8(key, (int)keyLength),
                       juce::String::fromUTF8(value, (int)valueLength));
    }

    return true;
}

SettingsFileContents readSettingsFile(const juce::File& file, const AppFolders& folders)
{
    SettingsFileContents contents;

    // Nothing there, or a folder, which a properties file neither reads nor replaces.
    if (!file.exists() || file.isDirectory())
        return contents;

    const auto bytes = folders.readWholeFile(file.getFullPathName(), maxFileBytes);
    contents.readable = false;

    if (bytes == nullptr || bytes->getSize() < 4)
        return contents;

    const auto magic = juce::ByteOrder::littleEndianInt(bytes->getData());
    juce::MemoryBlock content;

    if (magic == plainMagic)
        content.append(bytes->begin() + 4, bytes->getSize() - 4);
    else if (magic != compressedMagic || !decompress(bytes->begin() + 4, bytes->getSize() - 4, content))
        return contents;

    contents.readable = readEntries(content, contents.values);
    return contents;
}
} // namespace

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
    auto file = AppFolders::directChild(folders.getUserRoot(), folders.getProductName() + fileSuffix);

    // The properties file reads its file as it is built, and takes what is not in its binary form for
    // XML, whose parser reads past the end of some malformed texts and never finishes others. So the file
    // is judged first, and one that is not a binary properties file is set aside unread; the first save
    // then writes a new one. Where it cannot be set aside the store keeps its values in memory only.
    auto contents = readSettingsFile(file, folders);

    if (!contents.readable)
    {
        const auto setAside = AppFolders::directChild(
            folders.getUserRoot(), folders.getProductName() + fileSuffix + unreadableSuffix);

        if (!AppFolders::renameEntry(file, setAside) && file.exists())
            file = juce::File();
    }

    properties = std::make_unique<juce::PropertiesFile>(file, options);

    // What the properties file read was judged above; only the entries that passed are kept.
    properties->getAllProperties() = contents.values;
}
