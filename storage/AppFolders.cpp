#include "storage/AppFolders.h"

#include <cstdio>

namespace
{
// The one diagnostic line the system prints.
constexpr const char* pathIsFileMessage = "Invalid path (pathname is file)\n";

// Suffix of the file a write goes to before it replaces its target; it never matches a listing's wildcard.
constexpr const char* pendingWriteSuffix = ".part";

bool writeAndVerify(const juce::File& file, const juce::MemoryBlock& data)
{
    {
        juce::FileOutputStream out(file);

        if (!out.openedOk())
            return false;

        if (data.getSize() > 0 && !out.write(data.getData(), data.getSize()))
            return false;

        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    // A short write is not always reported by the stream, so the size on disk decides.
    return file.existsAsFile() && file.getSize() == (juce::int64)data.getSize();
}
} // namespace

AppFolders::AppFolders(const juce::String& productNameToUse, const char* groupIdToUse)
    : groupId(groupIdToUse), productName(productNameToUse)
{
    locateFolders(standardDataFolder(productName));
}

AppFolders::AppFolders(const juce::String& productNameToUse, const char* groupIdToUse,
                       const juce::File& dataFolder)
    : groupId(groupIdToUse), productName(productNameToUse)
{
    locateFolders(dataFolder);
}

juce::File AppFolders::standardDataFolder(const juce::String& productName)
{
    return juce::File::getSpecialLocation(juce::File::commonApplicationDataDirectory)
        .getChildFile(makerFolderName)
        .getChildFile(productName);
}

void AppFolders::locateFolders(const juce::File& dataFolder)
{
    baseFolder = dataFolder;
    userRoot = baseFolder;
    factoryRoot = baseFolder;
}

bool AppFolders::getUserFile(const juce::String& relativePath, juce::File& result) const
{
    result = userRoot.getChildFile(relativePath);
    return result.exists();
}

bool AppFolders::getFactoryFile(const juce::String& relativePath, juce::File& result) const
{
    result = factoryRoot.getChildFile(relativePath);
    return result.exists();
}

std::unique_ptr<juce::MemoryBlock> AppFolders::readWholeFile(const juce::String& path,
                                                             juce::int64 maxBytes) const
{
    juce::File file;

    if (!getUserFile(path, file) || file.isDirectory())
        return nullptr;

    const auto expectedSize = file.getSize();

    if (maxBytes >= 0 && expectedSize > maxBytes)
        return nullptr;

    juce::FileInputStream in(file);

    if (!in.openedOk())
        return nullptr;

    auto block = std::make_unique<juce::MemoryBlock>();

    // One byte past the bound is enough to see that a file has grown beyond it while being read.
    const auto bytesToRead = maxBytes >= 0 ? (ssize_t)(maxBytes + 1) : (ssize_t)-1;
    in.readIntoMemoryBlock(*block, bytesToRead);

    if ((juce::int64)block->getSize() != expectedSize)
        return nullptr;

    return block;
}

juce::StringArray AppFolders::listFolder(const juce::File& folder, int type, const juce::String& wildcard)
{
    juce::StringArray paths;

    if (!folder.isDirectory())
        return paths;

    for (const auto& entry : juce::RangedDirectoryIterator(folder, false, wildcard, type))
        paths.add(entry.getFile().getFullPathName());

    paths.sort(true);
    return paths;
}

juce::File AppFolders::directChild(const juce::File& folder, const juce::String& name)
{
    if (name.isEmpty() || name == "." || name == ".." || name.containsChar('/') ||
        name.containsChar(juce::File::getSeparatorChar()))
        return {};

    // Built by hand: getChildFile would read a leading "~" or drive letter as an absolute path.
    return juce::File(folder.getFullPathName() + juce::File::getSeparatorString() + name);
}

bool AppFolders::writeFile(const juce::String& relativeFolder, const juce::String& fileName,
                           const juce::MemoryBlock& data) const
{
    juce::StringArray folderNames;
    folderNames.addTokens(relativeFolder, "/", "");

    auto folder = userRoot;

    for (const auto& folderName : folderNames)
    {
        // An empty name between two separators stays in the same folder.
        if (folderName.isEmpty())
            continue;

        const auto child = directChild(folder, folderName);

        if (child == juce::File())
            return false;

        if (child.exists() && !child.isDirectory())
        {
            std::fputs(pathIsFileMessage, stdout);
            std::fflush(stdout);
            return false;
        }

        // A folder that cannot be created makes the write below fail.
        if (!child.isDirectory())
            child.createDirectory();

        folder = child;
    }

    const auto target = directChild(folder, fileName);

    if (target == juce::File() || target.isDirectory())
        return false;

    const auto pending = target.getSiblingFile(fileName + pendingWriteSuffix).getNonexistentSibling(false);

    if (!writeAndVerify(pending, data) || !pending.replaceFileIn(target))
    {
        pending.deleteFile();
        return false;
    }

    return true;
}
