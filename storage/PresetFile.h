#pragma once

#include <juce_core/juce_core.h>

// The 16 bytes in front of the state in a preset file, all words little-endian:
// magic 'Tarn' (bytes "nraT"), plug-in code 'Zqe7' (bytes "7eqZ"), store version, total file length.
// Only the magic and the total length are looked at when reading.
struct PresetFileHeader
{
    static constexpr juce::uint32 magic = 0x5461726e;
    static constexpr juce::uint32 pluginCode = 0x5a716537;
    static constexpr juce::uint32 storeVersion = 0x01000000;
    static constexpr size_t size = 16;

    // Writes the 16 header bytes for a file of totalLength bytes.
    static void write(void* destination, juce::uint32 totalLength) noexcept;

    static bool startsWithMagic(const void* data, size_t numBytes) noexcept;
};

// The preset file format: where the state lies in a file's bytes, and which files and names are accepted.
namespace PresetFile
{
constexpr const char* extension = "tovipreset";

// Files from before the header carry the state alone, in its 312-byte legacy form.
constexpr size_t legacyStateSize = 312;

// A preset is a few hundred bytes; anything far longer is not a preset and is never read whole.
constexpr size_t maxFileSize = 64 * 1024;

// Where the state lies in accepted bytes.
struct Payload
{
    bool accepted = false;
    size_t offset = 0;
    size_t size = 0;
};

// The one acceptance rule for listed, loaded and imported presets.
Payload examine(const void* data, size_t numBytes) noexcept;

// "*." followed by the extension.
juce::String wildcard();

// The file name of a preset called name.
juce::String fileNameFor(const juce::String& name);

// A preset's name becomes its file name, so only names that make a plain file name on every supported
// system are taken: no separators, "..", control characters, characters Windows forbids or its device
// names, and nothing whose file name, or the longer name of the file it is first written to, is longer than
// a file name may be.
bool isAcceptableName(const juce::String& name);
} // namespace PresetFile
