#include "presets/PresetFileWriter.h"

namespace
{
constexpr const char* pendingSuffix = ".part";
constexpr size_t bufferSize = 16384;

bool writeChecked(const juce::File& file, const juce::MemoryBlock& bytes)
{
    {
        juce::FileOutputStream out(file, bufferSize);

        if (!out.openedOk())
            return false;

        if (bytes.getSize() > 0 && !out.write(bytes.getData(), bytes.getSize()))
            return false;

        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    // A short write is not always reported by the stream, so the size on disk decides.
    return file.existsAsFile() && file.getSize() == (juce::int64)bytes.getSize();
}
} // namespace

namespace PresetFileWriter
{
bool replaceFile(const juce::File& target, const juce::MemoryBlock& bytes)
{
    if (target == juce::File() || target.isDirectory())
        return false;

    const auto pending =
        target.getSiblingFile(target.getFileName() + pendingSuffix).getNonexistentSibling(false);

    if (!writeChecked(pending, bytes) || !pending.replaceFileIn(target))
    {
        pending.deleteFile();
        return false;
    }

    return true;
}
} // namespace PresetFileWriter
