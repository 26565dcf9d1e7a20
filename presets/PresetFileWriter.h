#pragma once

#include <juce_core/juce_core.h>

// Writes a whole file anywhere the user chose. The bytes go to a checked temporary file beside the
// target, which then takes its place: the target ends up holding exactly the new bytes, and a failed
// write leaves an older file as it was.
namespace PresetFileWriter
{
bool replaceFile(const juce::File& target, const juce::MemoryBlock& bytes);
} // namespace PresetFileWriter
