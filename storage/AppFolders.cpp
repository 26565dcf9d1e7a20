#include "storage/AppFolders.h"

#include "storage/StrictUtf8.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <system_error>
#include <utility>
#include <vector>

#if JUCE_WINDOWS
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace
{
// The one diagnostic line the system prints.
constexpr const char* pathIsFileMessage = "Invalid path (pathname is file)\n";

namespace fs = std::filesystem;

fs::path nativePath(const juce::File& file)
{
#if JUCE_WINDOWS
    return fs::path(file.getFullPathName().toWideCharPointer());
#else
    return fs::path(file.getFullPathName().toRawUTF8());
#endif
}

// An entry's own name as a text, or nothing when the name is not well-formed Unicode: JUCE's
// conversion of such a name runs past the end of its buffer, so it never becomes a juce::String or a File.
bool entryName(const fs::path& path, juce::String& name)
{
#if JUCE_WINDOWS
    const auto utf8 = path.filename().u8string();
#else
    const auto utf8 = path.filename().native();
#endif

    if (utf8.empty() || !isStrictUtf8(utf8.data(), utf8.size()))
        return false;

    name = juce::String::fromUTF8(utf8.data(), (int)utf8.size());
    return true;
}

// A listing's wildcard as the directory iterator reads it: patterns separated by ";" or ",",
// matched ignoring case.
bool matchesAnyWildcard(const juce::String& name, const juce::StringArray& wildcards)
{
    for (const auto& wildcard : wildcards)
        if (name.matchesWildcard(wildcard, true))
            return true;

    return false;
}

// A fresh name for a temporary file; see AppFolders::temporaryPrefix.
juce::String makeTemporaryName()
{
    static constexpr const char* digits = "0123456789abcdef";
    juce::Random random;
    juce::String name(AppFolders::temporaryPrefix);

    for (int i = 0; i < AppFolders::temporaryTokenLength; ++i)
        name += juce::String::charToString((juce::juce_wchar)digits[random.nextInt(16)]);

    return name + AppFolders::temporarySuffix;
}

void removeOwnFile(const juce::File& file)
{
    std::error_code error;
    fs::remove(nativePath(file), error);
}

// Set only by tests, through AppFolders::ScopedSyncCheck.
std::atomic<const AppFolders::ScopedSyncCheck::Check*> installedSyncCheck{nullptr};

// Whether a sync succeeded, as the installed check, if any, has it.
bool checkedSync(bool synced, AppFolders::SyncStep step, const juce::File& entry)
{
    const auto* check = installedSyncCheck.load();
    return check == nullptr ? synced : (*check)(step, entry) && synced;
}

#if !JUCE_WINDOWS
// Has the system put what was written through the descriptor on the disk. On macOS fsync stops at the
// drive's own cache; F_FULLFSYNC goes through it, on the file systems that take it.
bool syncToDisk(int descriptor)
{
#if JUCE_MAC
    if (::fcntl(descriptor, F_FULLFSYNC) == 0)
        return true;
#endif
    return ::fsync(descriptor) == 0;
}
#endif

// Syncs the folder's entries after a rename in it. On Windows the move was written through instead.
bool syncFolder(const juce::File& folder)
{
    auto synced = true;

#if !JUCE_WINDOWS
    const int descriptor = ::open(folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    synced = descriptor >= 0 && syncToDisk(descriptor);

    if (descriptor >= 0)
        ::close(descriptor);
#endif

    return checkedSync(synced, AppFolders::SyncStep::folder, folder);
}

// Gives the temporary file the target's name, replacing the target.
bool moveOnto(const juce::File& temporary, const juce::File& target)
{
#if JUCE_WINDOWS
    // Without MOVEFILE_COPY_ALLOWED a move to another volume fails rather than copying.
    return MoveFileExW(temporary.getFullPathName().toWideCharPointer(),
                       target.getFullPathName().toWideCharPointer(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
    return AppFolders::renameEntry(temporary, target);
#endif
}
} // namespace

AppFolders::ScopedSyncCheck::ScopedSyncCheck(Check checkToUse)
    : check(std::move(checkToUse)), previous(installedSyncCheck.exchange(&check))
{
}

AppFolders::ScopedSyncCheck::~ScopedSyncCheck()
{
    installedSyncCheck.store(previous);
}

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
    getUserFile(path, file);

    // Only a regular file: opening a FIFO waits for a writer that never comes, and a device never ends.
    std::error_code error;

    if (!fs::is_regular_file(nativePath(file), error))
        return nullptr;

    const auto expectedSize = file.getSize();

    if (maxBytes >= 0 && expectedSize > maxBytes)
        return nullptr;

    juce::FileInputStream in(file);

    if (!in.openedOk())
        return nullptr;

    return readWholeStream(in, expectedSize, maxBytes);
}

std::unique_ptr<juce::MemoryBlock> AppFolders::readWholeStream(juce::InputStream& in,
                                                               juce::int64 expectedSize, juce::int64 maxBytes)
{
    // Read to the source's real end, not to the length it reported when the read began (JUCE's
    // readIntoMemoryBlock stops there), so a source that grows meanwhile is seen; one byte past the bound
    // is enough to see that, and no more is read.
    const auto limit = maxBytes >= 0 ? maxBytes + 1 : std::numeric_limits<juce::int64>::max();
    auto block = std::make_unique<juce::MemoryBlock>();
    juce::int64 numRead = 0;
    char buffer[8192];

    while (numRead < limit)
    {
        const auto numWanted = (int)juce::jmin((juce::int64)sizeof(buffer), limit - numRead);
        const auto numGot = in.read(buffer, numWanted);

        if (numGot <= 0)
            break;

        block->append(buffer, (size_t)numGot);
        numRead += numGot;
    }

    if (numRead != expectedSize)
        return nullptr;

    return block;
}

juce::StringArray AppFolders::listFolder(const juce::File& folder, int type, const juce::String& wildcard)
{
    juce::StringArray paths;

    if (!folder.isDirectory())
        return paths;

    juce::StringArray wildcards;
    wildcards.addTokens(wildcard, ";,", "\"'");
    wildcards.trim();
    wildcards.removeEmptyStrings();

    // Listed without JUCE's directory iterator, which converts every name as UTF-8 whatever its bytes.
    std::error_code error;
    fs::directory_iterator entries(nativePath(folder), error);

    for (const fs::directory_iterator end; !error && entries != end; entries.increment(error))
    {
        juce::String name;

        if (!entryName(entries->path(), name) || !matchesAnyWildcard(name, wildcards))
            continue;

        // Links are followed, as the folder's own users will follow them. Files are regular files only.
        std::error_code statusError;
        const auto status = entries->status(statusError);
        const auto wanted = ((type & subFolders) != 0 && fs::is_directory(status)) ||
                            ((type & files) != 0 && fs::is_regular_file(status));

        if (!statusError && wanted)
            paths.add(directChild(folder, name).getFullPathName());
    }

    paths.sort(true);
    return paths;
}

bool AppFolders::renameEntry(const juce::File& entry, const juce::File& newName)
{
    std::error_code error;
    fs::rename(nativePath(entry), nativePath(newName), error);
    return !error;
}

bool AppFolders::entryExists(const juce::File& entry)
{
    std::error_code error;
    return fs::symlink_status(nativePath(entry), error).type() != fs::file_type::not_found && !error;
}

bool AppFolders::isPlainFile(const juce::File& entry)
{
    std::error_code error;
    return fs::is_regular_file(fs::symlink_status(nativePath(entry), error)) && !error;
}

juce::File AppFolders::directChild(const juce::File& folder, const juce::String& name)
{
    if (name.isEmpty() || name == "." || name == ".." || name.containsChar('/') ||
        name.containsChar(juce::File::getSeparatorChar()))
        return {};

    // Built by hand: getChildFile would read a leading "~" or drive letter as an absolute path.
    return juce::File(folder.getFullPathName() + juce::File::getSeparatorString() + name);
}

AppFolders::NewFile AppFolders::writeNewFile(const juce::File& file, const juce::MemoryBlock& data)
{
    const auto* bytes = static_cast<const char*>(data.getData());
    const auto size = data.getSize();
    auto ok = true;

#if JUCE_WINDOWS
    const auto path = file.getFullPathName();
    // The reparse point flag makes a link under the name count as an entry bearing it, never followed.
    const auto handle = CreateFileW(path.toWideCharPointer(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);

    if (handle == INVALID_HANDLE_VALUE)
    {
        const auto error = GetLastError();
        return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? NewFile::nameTaken
                                                                           : NewFile::failed;
    }

    for (size_t done = 0; ok && done < size;)
    {
        DWORD numWritten = 0;
        const auto numWanted = (DWORD)std::min(size - done, (size_t)1 << 20);
        ok = WriteFile(handle, bytes + done, numWanted, &numWritten, nullptr) && numWritten > 0;
        done += numWritten;
    }

    // A short write is not always reported, so the size of the file decides.
    LARGE_INTEGER written{};
    ok = ok && GetFileSizeEx(handle, &written) && written.QuadPart == (LONGLONG)size;
    ok = ok && checkedSync(FlushFileBuffers(handle) != 0, SyncStep::fileData, file);
    ok = CloseHandle(handle) && ok;

    if (!ok)
        DeleteFileW(path.toWideCharPointer());
#else
    const auto fullPath = file.getFullPathName();
    const auto* path = fullPath.toRawUTF8();
    const int descriptor = ::open(path, O_CREAT | O_EXCL | O_NOFOLLOW | O_WRONLY | O_CLOEXEC, 0644);

    if (descriptor < 0)
        return errno == EEXIST ? NewFile::nameTaken : NewFile::failed;

    for (size_t done = 0; ok && done < size;)
    {
        const auto numWritten = ::write(descriptor, bytes + done, size - done);

        if (numWritten < 0 && errno == EINTR)
            continue;

        ok = numWritten > 0;
        done += ok ? (size_t)numWritten : 0;
    }

    // A short write is not always reported, so the size of the file decides.
    struct stat status;
    ok = ok && ::fstat(descriptor, &status) == 0 && status.st_size == (off_t)size;
    // Renamed over an older file unsynced, the bytes may come back empty or zeroed after a crash.
    ok = ok && checkedSync(syncToDisk(descriptor), SyncStep::fileData, file);
    ok = ::close(descriptor) == 0 && ok;

    if (!ok)
        ::unlink(path);
#endif

    return ok ? NewFile::written : NewFile::failed;
}

bool AppFolders::writeBesideAndMove(const juce::File& target, const juce::MemoryBlock& data)
{
    const auto folder = target.getParentDirectory();

    // A name taken meanwhile (by chance, or by another instance) is passed over for a fresh one.
    for (int attempt = 0; attempt < 16; ++attempt)
    {
        const auto temporary = directChild(folder, makeTemporaryName());

        switch (writeNewFile(temporary, data))
        {
            case NewFile::nameTaken:
                continue;
            case NewFile::failed:
                return false;
            case NewFile::written:
                if (!moveOnto(temporary, target))
                {
                    removeOwnFile(temporary);
                    return false;
                }

                // A folder that cannot be synced is no failed write: the bytes were on the disk before the
                // rename, so a crash leaves the old file or the new one whole, and the new one is in place.
                syncFolder(folder);
                return true;
        }
    }

    return false;
}

bool AppFolders::isTemporaryName(const juce::String& name)
{
    const juce::String prefix(temporaryPrefix), suffix(temporarySuffix);

    return name.length() == prefix.length() + temporaryTokenLength + suffix.length() &&
           name.startsWith(prefix) && name.endsWith(suffix) &&
           name.substring(prefix.length(), prefix.length() + temporaryTokenLength)
               .containsOnly("0123456789abcdef");
}

void AppFolders::removeLeftoverTemporaries(const juce::File& folder)
{
    const auto now = fs::file_time_type::clock::now();
    std::vector<fs::path> leftovers;
    std::error_code error;
    fs::directory_iterator entries(nativePath(folder), error);

    for (const fs::directory_iterator end; !error && entries != end; entries.increment(error))
    {
        juce::String name;
        std::error_code statusError;

        if (!entryName(entries->path(), name) || !isTemporaryName(name) ||
            !fs::is_regular_file(entries->symlink_status(statusError)) || statusError)
            continue;

        const auto modified = fs::last_write_time(entries->path(), statusError);

        if (!statusError && now - modified >= std::chrono::milliseconds(leftoverAgeMilliseconds))
            leftovers.push_back(entries->path());
    }

    // Removing a name never follows it, should a link have taken its place meanwhile.
    for (const auto& leftover : leftovers)
        fs::remove(leftover, error);
}

bool AppFolders::writeFile(const juce::String& relativeFolder, const juce::String& fileName,
                           const juce::MemoryBlock& data) const
{
    juce::StringArray folderNames;
    folderNames.addTokens(relativeFolder, "/", "");

    auto folder = userRoot;
    juce::Array<juce::File> createdFolders;

    // A failed write leaves no trace: the folders it made go again, innermost first (only if empty).
    const auto fail = [&createdFolders]
    {
        for (int i = createdFolders.size(); --i >= 0;)
            createdFolders.getReference(i).deleteFile();

        return false;
    };

    // Every missing folder above it is made too (the data folder itself on a first write).
    const auto makeFolder = [&createdFolders](const juce::File& wanted)
    {
        juce::Array<juce::File> missing;

        for (auto f = wanted; !entryExists(f) && f != f.getParentDirectory(); f = f.getParentDirectory())
            missing.insert(0, f);

        createdFolders.addArray(missing);
        wanted.createDirectory();
    };

    for (const auto& folderName : folderNames)
    {
        // An empty name between two separators stays in the same folder.
        if (folderName.isEmpty())
            continue;

        const auto child = directChild(folder, folderName);

        if (child == juce::File())
            return fail();

        if (child.exists() && !child.isDirectory())
        {
            std::fputs(pathIsFileMessage, stdout);
            std::fflush(stdout);
            return fail();
        }

        // A folder that cannot be created makes the write below fail.
        if (!child.isDirectory())
            makeFolder(child);

        folder = child;
    }

    // The user root itself, on a write into it.
    if (!folder.isDirectory())
        makeFolder(folder);

    const auto target = directChild(folder, fileName);

    if (target == juce::File() || target.isDirectory())
        return fail();

    removeLeftoverTemporaries(folder);

    if (!writeBesideAndMove(target, data))
        return fail();

    return true;
}
