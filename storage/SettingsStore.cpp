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
// False when the content is not in that form: no count, or a negative one (JUCE's reader steps the
// lowest int past it). Every counted entry that lies wholly inside the content is kept, so a count larger
// than the entries present, or a last entry cut off by the end, loses only what is missing. Bytes after
// the counted entries are not looked at; JUCE does not read them either.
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
            break;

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

// The values in the compressed binary form JUCE's properties files write.
juce::MemoryBlock settingsFileBytes(const juce::StringPairArray& values)
{
    juce::MemoryOutputStream file;
    file.writeInt((int)compressedMagic);

    {
        juce::GZIPCompressorOutputStream compressed(file, 9);
        compressed.writeInt(values.size());

        for (int i = 0; i < values.size(); ++i)
        {
            compressed.writeString(values.getAllKeys()[i]);
            compressed.writeString(values.getAllValues()[i]);
        }
    }

    return file.getMemoryBlock();
}
} // namespace

SettingsStore::Values::Values(const AppFolders& foldersToUse, const juce::File& fileToUse)
    : juce::PropertySet(false), folders(foldersToUse), file(fileToUse)
{
}

SettingsStore::Values::~Values()
{
    stopTimer();
    saveIfNeeded();
}

bool SettingsStore::Values::save()
{
    const juce::ScopedLock lock(getLock());
    stopTimer();

    if (file == juce::File() ||
        !folders.writeFile({}, file.getFileName(), settingsFileBytes(getAllProperties())))
        return false;

    needsWriting = false;
    return true;
}

bool SettingsStore::Values::saveIfNeeded()
{
    const juce::ScopedLock lock(getLock());
    return !needsWriting || save();
}

void SettingsStore::Values::propertyChanged()
{
    needsWriting = true;
    startTimer(millisecondsBeforeSaving);
}

void SettingsStore::Values::timerCallback()
{
    saveIfNeeded();
}

SettingsStore::SettingsStore(const juce::String& productName) : folders(productName, nullptr)
{
    openProperties();
}

SettingsStore::SettingsStore(const juce::String& productName, const juce::File& dataFolder)
    : folders(productName, nullptr, dataFolder)
{
    openProperties();
}

SettingsStore::~SettingsStore()
{
    // The values write pending changes as they go; the folders outlive them.
    properties.reset();
}

void SettingsStore::openProperties()
{
    // The file lies in the machine-wide data folder, for every user.
    auto file = AppFolders::directChild(folders.getUserRoot(), folders.getProductName() + fileSuffix);

    // Not read by JUCE's properties file, which takes what is not in its binary form for XML, whose
    // parser reads past the end of some malformed texts and never finishes others. A file that is not a
    // binary properties file is set aside unread; the first save then writes a new one. Where it cannot
    // be set aside the store keeps its values in memory only.
    auto contents = readSettingsFile(file, folders);

    if (!contents.readable)
    {
        const auto setAside = AppFolders::directChild(
            folders.getUserRoot(), folders.getProductName() + fileSuffix + unreadableSuffix);

        if (!AppFolders::renameEntry(file, setAside) && file.exists())
            file = juce::File();
    }

    properties = std::make_unique<Values>(folders, file);
    properties->getAllProperties() = contents.values;
}
