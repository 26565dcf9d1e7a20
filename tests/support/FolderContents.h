#pragma once

#include <juce_core/juce_core.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <system_error>

// How folderContents describes a regular file of `size` bytes, `bytes` being its contents when read.
inline std::string describeFile(std::uintmax_t size, const std::string& bytes)
{
    return "file of " + std::to_string(size) + " bytes: " + bytes;
}

// How folderContents describes a small file holding exactly these bytes.
inline std::string describeFile(const juce::MemoryBlock& bytes)
{
    return describeFile(bytes.getSize(),
                        std::string(static_cast<const char*>(bytes.getData()), bytes.getSize()));
}

// Everything below a folder, entry by entry, as text a test can compare: a regular file's size and
// (when small) its bytes, a folder, a FIFO, a link and where it leads. Links are not followed and large
// files are not read, so a folder holding a 2 GB file or a FIFO is described safely.
inline std::map<std::string, std::string> folderContents(const juce::File& folder)
{
    namespace fs = std::filesystem;
    constexpr std::uintmax_t largestReadWhole = 1 << 20;

    std::map<std::string, std::string> contents;
    const fs::path root(folder.getFullPathName().toStdString());
    std::error_code error;

    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error))
    {
        const auto relative = fs::relative(it->path(), root, error).generic_string();
        const auto status = it->symlink_status(error);
        std::string description;

        if (fs::is_symlink(status))
            description = "link to " + fs::read_symlink(it->path(), error).string();
        else if (fs::is_directory(status))
            description = "folder";
        else if (fs::is_fifo(status))
            description = "fifo";
        else if (fs::is_regular_file(status))
        {
            const auto size = fs::file_size(it->path(), error);

            if (size <= largestReadWhole)
            {
                std::ifstream in(it->path(), std::ios::binary);
                description = describeFile(size, std::string(std::istreambuf_iterator<char>(in), {}));
            }
            else
                description = "file of " + std::to_string(size) + " bytes";
        }
        else
            description = "other";

        contents[relative] = description;
    }

    return contents;
}
