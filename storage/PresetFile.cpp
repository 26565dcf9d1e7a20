/*
 * Defines the preset file format: it writes the 16-byte header, decides whether a byte buffer is
 * an accepted preset, builds file names and the listing wildcard from the extension, and checks
 * whether a name may become a file name. examine accepts two shapes: a bare legacy state, or a
 * header whose stored total length equals the buffer's size. checkName stops at the first rule a
 * name breaks.
 */
#include "storage/PresetFile.h"

#include "storage/AppFolders.h"
#include "storage/StrictUtf8.h"

namespace
{
// Both separators are here, so a name can never reach into another folder.
constexpr const char* charactersForbiddenInFileNames = "<>:\"/\\|?*";

constexpr const char* windowsDeviceNames[] = {"CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4",
                                              "COM5", "COM6", "COM7", "COM8", "COM9", "LPT1", "LPT2", "LPT3",
                                              "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9"};

// Byte i gets bits 8i to 8i+7, so the least significant byte comes first whatever the machine's
// byte order.
void writeLittleEndian(juce::uint32 value, char* destination) noexcept
{
    for (int i = 0; i < 4; ++i)
        destination[i] = (char)((value >> (8 * i)) & 0xff);
}

bool isControlCharacter(juce::juce_wchar c) noexcept
{
    return c < 0x20 || c == 0x7f;
}

bool isWindowsDeviceName(const juce::String& name)
{
    // Windows reserves these names whatever extension follows them.
    const auto stem = name.upToFirstOccurrenceOf(".", false, false).trimEnd();

    for (const auto* deviceName : windowsDeviceNames)
        if (stem.equalsIgnoreCase(deviceName))
            return true;

    return false;
}
} // namespace

void PresetFileHeader::write(void* destination, juce::uint32 totalLength) noexcept
{
    auto* bytes = static_cast<char*>(destination);
    writeLittleEndian(magic, bytes);
    writeLittleEndian(pluginCode, bytes + 4);
    writeLittleEndian(storeVersion, bytes + 8);
    writeLittleEndian(totalLength, bytes + 12);
}

bool PresetFileHeader::startsWithMagic(const void* data, size_t numBytes) noexcept
{
    return numBytes >= 4 && juce::ByteOrder::littleEndianInt(data) == magic;
}

namespace PresetFile
{
Payload examine(const void* data, size_t numBytes) noexcept
{
    // Fewer than 4 bytes cannot hold the magic, and anything over maxFileSize is refused before
    // the magic is looked at.
    if (numBytes < 4 || numBytes > maxFileSize)
        return {};

    if (!PresetFileHeader::startsWithMagic(data, numBytes))
    {
        // Without the magic, only a buffer of exactly the legacy size is taken, and all of it is
        // state.
        if (numBytes != legacyStateSize)
            return {};

        return {true, 0, numBytes};
    }

    // A header with no state after it is refused.
    if (numBytes <= PresetFileHeader::size)
        return {};

    const auto totalLength = juce::ByteOrder::littleEndianInt(static_cast<const char*>(data) + 12);

    // The stored length must match the buffer exactly: a 328-byte file must say 328, so a cut or
    // extended file is refused.
    if ((size_t)totalLength != numBytes)
        return {};

    return {true, PresetFileHeader::size, numBytes - PresetFileHeader::size};
}

juce::String wildcard()
{
    return juce::String("*.") + extension;
}

juce::String fileNameFor(const juce::String& name)
{
    return name + "." + extension;
}

juce::File withExtension(const juce::File& chosen)
{
    const auto suffix = juce::String(".") + extension;
    const auto name = chosen.getFileName();
    const auto hasIt =
        juce::File::areFileNamesCaseSensitive() ? name.endsWith(suffix) : name.endsWithIgnoreCase(suffix);

    return hasIt ? chosen : chosen.getSiblingFile(name + suffix);
}

SaveRefusal checkName(const juce::String& name)
{
    if (name.length() < minimumNameLength)
        return SaveRefusal::tooShort;

    // JUCE keeps an unpaired surrogate as bytes no file system or listing takes back.
    if (!isStrictUtf8(name.toRawUTF8(), name.getNumBytesAsUTF8()))
        return SaveRefusal::notText;

    if (name.containsAnyOf(charactersForbiddenInFileNames))
        return SaveRefusal::forbiddenCharacter;

    // getAndAdvance decodes whole characters, so each code point is tested, not each byte.
    for (auto p = name.getCharPointer(); !p.isEmpty();)
        if (isControlCharacter(p.getAndAdvance()))
            return SaveRefusal::forbiddenCharacter;

    if (name.contains(".."))
        return SaveRefusal::doubleDot;

    if (isWindowsDeviceName(name))
        return SaveRefusal::reservedName;

    // The added ".tovipreset" is counted too: a 244-byte name gives 255 bytes and passes, while a
    // 245-byte name is refused.
    if (fileNameFor(name).getNumBytesAsUTF8() > AppFolders::maxFileNameBytes)
        return SaveRefusal::tooLong;

    return SaveRefusal::none;
}
} // namespace PresetFile
