#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

#include "storage/ProductNames.h"

// Locates the plug-in's data folder and performs the few file operations the storage code needs.
// A plain value object: it holds no open files, only the folders it computed when it was built.
//
// Below the data folder lie "Factory Presets", "User Presets", "appdata"/"Wavelets" and the settings
// file. The user root and the factory root are the same folder; callers use the one they mean.
class AppFolders
{
public:
    enum EntryType
    {
        subFolders = 1,
        files = 2
    };

    // The maker's folder between the common application data folder and the product's folder.
    static constexpr const char* makerFolderName = ProductNames::makerName;

    // The temporary file a write goes to before it takes its target's place is named temporaryPrefix,
    // temporaryTokenLength random hexadecimal digits and temporarySuffix: short whatever the target's
    // name, hidden, and matched by no listing's wildcard.
    static constexpr const char* temporaryPrefix = ".tovi-";
    static constexpr const char* temporarySuffix = ".part";
    static constexpr int temporaryTokenLength = 16;

    // A temporary file of that name left by a write that never finished (a crash) is removed by the next
    // write into its folder once it is this old; a younger one may belong to a write still going on in
    // another instance.
    static constexpr juce::int64 leftoverAgeMilliseconds = 60 * 60 * 1000;

    // The longest file name, in UTF-8 bytes, that every supported file system takes.
    static constexpr size_t maxFileNameBytes = 255;

    // The standard data folder: <common application data>/"Tarnholme"/productName.
    AppFolders(const juce::String& productName, const char* groupId);

    // A data folder chosen by the caller (tests and tools work in a temporary directory).
    AppFolders(const juce::String& productName, const char* groupId, const juce::File& dataFolder);

    // Sets result to the root joined with the relative path ("/" and "\" both separate levels, an absolute
    // path is taken unchanged) and answers whether anything, file or folder, exists there.
    bool getUserFile(const juce::String& relativePath, juce::File& result) const;
    bool getFactoryFile(const juce::String& relativePath, juce::File& result) const;

    // The whole regular file at a full path or a path relative to the user root; null when it cannot be
    // read whole or, with maxBytes not negative, when it is longer than maxBytes. Anything else that
    // bears a name (a folder, a FIFO, a device) gives null without being opened.
    std::unique_ptr<juce::MemoryBlock> readWholeFile(const juce::String& path,
                                                     juce::int64 maxBytes = -1) const;

    // The rest of a stream whose length was expectedSize when it was opened; null when it gives any other
    // number of bytes. With maxBytes not negative it never takes more than one byte past maxBytes, so a
    // source that grows while read costs no more than that.
    static std::unique_ptr<juce::MemoryBlock> readWholeStream(juce::InputStream& in, juce::int64 expectedSize,
                                                              juce::int64 maxBytes);

    // Full paths of the entries of one type directly inside the folder whose names match the wildcard
    // (ignoring case; ";" or "," separates several), hidden ones included, sorted ignoring case; empty when
    // the folder is missing or not a folder. Files are regular files; links count as what they lead to.
    // A name that is not well-formed UTF-8 is never listed.
    static juce::StringArray listFolder(const juce::File& folder, int type, const juce::String& wildcard);

    // Writes the data as the named file in a folder below the user root ("/" separates its levels; an
    // empty folder is the user root itself), creating missing folders and replacing an existing file,
    // through writeBesideAndMove, so a failed write leaves an older file untouched and removes again the
    // folders it created. Before it writes it removes its own leftover temporary files from that folder
    // (removeLeftoverTemporaries); no other entry is removed. Refuses a folder or file name that would
    // lead out of its parent folder.
    bool writeFile(const juce::String& relativeFolder, const juce::String& fileName,
                   const juce::MemoryBlock& data) const;

    // Writes the data to a temporary file that it creates itself in target's folder (exclusively, never
    // following a link or reusing an entry already there), checks its size and has it synced to the disk,
    // then renames it onto target (on Windows a move written through) and syncs the folder where the
    // system allows: the target ends up a plain file holding exactly the new bytes, and a failed write
    // (a failed sync of the bytes included) removes the temporary file and leaves an older target as it
    // was. A folder that cannot be synced fails nothing: the new file is in place, and after a crash the
    // target holds the old bytes or the new, whole either way. Every file the plug-in writes goes this way.
    static bool writeBesideAndMove(const juce::File& target, const juce::MemoryBlock& data);

    // Creates file as a new file of its own, writes the data to it and has it synced to the disk (on
    // macOS through the drive's cache where the file system allows) before closing it. Whatever already
    // bears the name (a file, a link even one leading nowhere, anything) makes it answer nameTaken, and is
    // left untouched; a file it created but could not fill or sync is removed again.
    enum class NewFile
    {
        written,
        nameTaken,
        failed
    };
    static NewFile writeNewFile(const juce::File& file, const juce::MemoryBlock& data);

    // Test seam. While a ScopedSyncCheck lives, every sync a write asks for is followed by a call to its
    // check with the step and the entry synced: fileData for a new file's bytes before it is closed (for
    // writeBesideAndMove, the temporary file before its rename), folder for the folder after the rename.
    // The check's false counts as that sync having failed. Nothing outside the tests makes one.
    enum class SyncStep
    {
        fileData,
        folder
    };

    class ScopedSyncCheck
    {
    public:
        using Check = std::function<bool(SyncStep step, const juce::File& entry)>;

        explicit ScopedSyncCheck(Check checkToUse);
        ~ScopedSyncCheck();

        ScopedSyncCheck(const ScopedSyncCheck&) = delete;
        ScopedSyncCheck& operator=(const ScopedSyncCheck&) = delete;

    private:
        const Check check;
        const Check* const previous;
    };

    // Whether a name is one writeBesideAndMove gives its temporary files.
    static bool isTemporaryName(const juce::String& name);

    // Removes the plain files directly inside folder that bear a temporary file's name and are at least
    // leftoverAgeMilliseconds old; links, folders and every other name are left alone.
    static void removeLeftoverTemporaries(const juce::File& folder);

    // Gives an entry of any kind (a FIFO included) a new name in the same file system, replacing a file
    // that has that name; never copies. False when the entry cannot be renamed.
    static bool renameEntry(const juce::File& entry, const juce::File& newName);

    const juce::File& getBaseFolder() const noexcept { return baseFolder; }
    const juce::File& getUserRoot() const noexcept { return userRoot; }
    const juce::File& getFactoryRoot() const noexcept { return factoryRoot; }
    const juce::String& getProductName() const noexcept { return productName; }
    const char* getGroupId() const noexcept { return groupId; }

    // Whether anything at all bears this path: a file, a folder, a FIFO, a link, even one leading nowhere.
    static bool entryExists(const juce::File& entry);

    // Whether the path names a regular file itself, not a link to one.
    static bool isPlainFile(const juce::File& entry);

    // The child of folder with exactly this name, or an empty File when the name is empty, "." or ".."
    // or holds a separator.
    static juce::File directChild(const juce::File& folder, const juce::String& name);

private:
    static juce::File standardDataFolder(const juce::String& productName);
    void locateFolders(const juce::File& dataFolder);

    const char* groupId = nullptr;
    juce::File baseFolder;
    juce::File userRoot;
    juce::File factoryRoot;
    juce::String productName;
};
