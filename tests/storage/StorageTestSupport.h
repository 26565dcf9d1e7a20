#pragma once

#include "storage/PresetFile.h"
#include "tests/support/UniqueTempFolder.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <system_error>

#if JUCE_LINUX || JUCE_MAC
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace storage_test
{
// A fresh temporary directory, unique across the processes of a parallel test run, removed again with
// everything in it. The data folder lies two levels below it, as it does below the common application
// data folder, and does not exist until written.
class TempDataFolder
{
public:
    TempDataFolder() : root(createUniqueTempFolder("tovi_storage_test_")) {}

    // Removed without JUCE's directory iterator, which cannot list the names some tests make.
    ~TempDataFolder()
    {
        std::error_code error;
        std::filesystem::remove_all(root.getFullPathName().toStdString(), error);
    }

    TempDataFolder(const TempDataFolder&) = delete;
    TempDataFolder& operator=(const TempDataFolder&) = delete;

    const juce::File& getRoot() const { return root; }
    juce::File getDataFolder() const { return root.getChildFile("Tarnholme").getChildFile("Tovi"); }
    juce::File file(const juce::String& relativePath) const
    {
        return getDataFolder().getChildFile(relativePath);
    }

    // Writes bytes below the data folder, creating its folders.
    juce::File put(const juce::String& relativePath, const juce::MemoryBlock& bytes) const
    {
        const auto target = file(relativePath);
        target.getParentDirectory().createDirectory();
        target.deleteFile();
        target.create();
        target.appendData(bytes.getData(), bytes.getSize());
        return target;
    }

    void makeFolder(const juce::String& relativePath) const { file(relativePath).createDirectory(); }

    // Every file below the temporary directory, as paths relative to it, sorted.
    juce::StringArray allFiles() const
    {
        juce::StringArray paths;

        for (const auto& entry : juce::RangedDirectoryIterator(root, true, "*", juce::File::findFiles))
            paths.add(entry.getFile().getRelativePathFrom(root));

        paths.sort(false);
        return paths;
    }

private:
    juce::File root;
};

#if JUCE_LINUX || JUCE_MAC
enum class EntryKind
{
    emptyFile,
    folder,
    fifo
};

// Makes an entry that JUCE cannot make: one whose name is raw bytes (not necessarily UTF-8), or a FIFO.
inline bool makeRawEntry(const juce::File& folder, const std::string& name, EntryKind kind)
{
    const auto path = folder.getFullPathName().toStdString() + "/" + name;

    switch (kind)
    {
        case EntryKind::emptyFile:
        {
            const int descriptor = ::open(path.c_str(), O_CREAT | O_WRONLY, 0644);
            return descriptor >= 0 && ::close(descriptor) == 0;
        }
        case EntryKind::folder:
            return ::mkdir(path.c_str(), 0755) == 0;
        case EntryKind::fifo:
            return ::mkfifo(path.c_str(), 0644) == 0;
    }

    return false;
}
#endif

inline void putLittleEndian(std::uint32_t value, char* destination)
{
    for (int i = 0; i < 4; ++i)
        destination[i] = (char)((value >> (8 * i)) & 0xff);
}

// A state of the given size whose bytes count up from seed, so two states are easy to tell apart.
// The first byte is never that of the header magic.
inline juce::MemoryBlock makeState(size_t size, std::uint8_t seed = 1)
{
    juce::MemoryBlock block(size);

    for (size_t i = 0; i < size; ++i)
        block[i] = (char)(std::uint8_t)(seed + i);

    if (size > 0 && (std::uint8_t)block[0] == 'n')
        block[0] = 0;

    return block;
}

// A preset file: the header with the given words in front of a state.
inline juce::MemoryBlock makeHeaderedFile(const juce::MemoryBlock& state, std::uint32_t totalLength,
                                          std::uint32_t pluginCode = PresetFileHeader::pluginCode,
                                          std::uint32_t version = PresetFileHeader::storeVersion)
{
    juce::MemoryBlock file(PresetFileHeader::size);
    auto* bytes = static_cast<char*>(file.getData());
    putLittleEndian((std::uint32_t)PresetFileHeader::magic, bytes);
    putLittleEndian((std::uint32_t)pluginCode, bytes + 4);
    putLittleEndian((std::uint32_t)version, bytes + 8);
    putLittleEndian((std::uint32_t)totalLength, bytes + 12);
    file.append(state.getData(), state.getSize());
    return file;
}

// A well-formed preset file holding a 300-byte state.
inline juce::MemoryBlock makePresetFile(std::uint8_t seed = 1)
{
    const auto state = makeState(300, seed);
    return makeHeaderedFile(state, (std::uint32_t)(state.getSize() + PresetFileHeader::size));
}
} // namespace storage_test

namespace juce
{
// Failure messages show a block's size and first bytes rather than its object representation.
inline void PrintTo(const MemoryBlock& block, std::ostream* os)
{
    *os << block.getSize()
        << " bytes: " << String::toHexString(block.getData(), (int)jmin((size_t)24, block.getSize()));
}
} // namespace juce
