/*
 * Replaces a user-chosen file with the given bytes. It refuses an empty path or a directory before
 * writing anything.
 */
#include "presets/PresetFileWriter.h"

#include "storage/AppFolders.h"

namespace PresetFileWriter
{
bool replaceFile(const juce::File& target, const juce::MemoryBlock& bytes)
{
    if (target == juce::File() || target.isDirectory())
        return false;

    return AppFolders::writeBesideAndMove(target, bytes);
}
} // namespace PresetFileWriter
