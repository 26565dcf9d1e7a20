#pragma once

#include <juce_core/juce_core.h>

// Why a preset cannot be saved under a name, or none. The name rules (the first group) hold in every
// category; the others depend on what the category lists and on what lies on disk.
enum class SaveRefusal
{
    none,
    tooShort,           // fewer than two characters
    notText,            // not well-formed Unicode (an unpaired surrogate)
    forbiddenCharacter, // a separator, a character Windows forbids, or a control character
    doubleDot,          // ".." anywhere
    reservedName,       // a Windows device name
    tooLong,            // its file name is too long
    blankName,          // shown as nothing but spaces
    spaceAtEnd,         // shown with a space at its start or end
    notWritable,        // a factory category, or no category
    nameShared,         // two or more listed presets are shown under that name
    fileInTheWay,       // something that is not a listed preset bears the file name
    fileChanged         // the preset's file is no longer a plain preset file
};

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

// The chosen file with "." and the extension added unless its name already ends so (ignoring case only
// where the file system does); a file without it is never offered for import.
juce::File withExtension(const juce::File& chosen);

// Fewer characters than this are not a name.
constexpr int minimumNameLength = 2;

// A preset's name becomes its file name, so only names that make a plain file name on every supported
// system are taken: at least two characters of well-formed Unicode, no separators, "..", control
// characters, characters Windows forbids or its device names, and nothing whose file name is longer than a
// file name may be (the temporary file it is first written to has a short name of its own). The first rule
// broken, or SaveRefusal::none.
SaveRefusal checkName(const juce::String& name);
} // namespace PresetFile
