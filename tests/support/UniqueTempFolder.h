#pragma once

#include <juce_core/juce_core.h>

#include <filesystem>
#include <system_error>

// A new, empty folder in the temporary directory that belongs to this process alone: its name is a
// prefix and a random UUID, and it is taken only if no folder of that name existed. The first free
// name (getNonexistentChildFile) is no good: test processes running at once pick the same one, and the
// first to finish deletes it under the others. Returns an empty File when no folder could be made.
inline juce::File createUniqueTempFolder(const juce::String& prefix)
{
    const auto tempDirectory = juce::File::getSpecialLocation(juce::File::tempDirectory);

    for (int attempt = 0; attempt < 8; ++attempt)
    {
        const auto folder = tempDirectory.getChildFile(prefix + juce::Uuid().toDashedString());
        std::error_code error;

        if (std::filesystem::create_directory(folder.getFullPathName().toStdString(), error))
            return folder;
    }

    return {};
}
