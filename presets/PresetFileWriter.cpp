#include "presets/PresetFileWriter.h"

#include "storage/AppFolders.h"

namespace PresetFileWriter
{
bool replaceFile(const juce::File& target, const juce::MemoryBlock& bytes)
{
    if (target == juce::File() || target.isDirectory())
        return false;

    // A fresh name, so a file of the user's that happens to bear the temporary name is never touched.
    const auto pending = target.getSiblingFile(target.getFileName() + AppFolders::pendingWriteSuffix)
                             .getNonexistentSibling(false);

    return AppFolders::writeBesideAndMove(pending, target, bytes);
}
} // namespace PresetFileWriter
