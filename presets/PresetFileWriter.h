#pragma once

#include <juce_core/juce_core.h>

// Writes a whole file anywhere the user chose, as every write does (AppFolders::writeBesideAndMove): the
// bytes go to a checked temporary file of its own making beside the target, which then takes its place,
// so the target ends up holding exactly the new bytes and a failed write leaves an older file as it was.
// Nothing else in the chosen folder is touched, leftovers included: it is the user's.
namespace PresetFileWriter
{
bool replaceFile(const juce::File& target, const juce::MemoryBlock& bytes);
} // namespace PresetFileWriter
