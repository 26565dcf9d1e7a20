#include "presets/PresetFileWriter.h"
#include "storage/AppFolders.h"
#include "storage/PresetStore.h"
#include "storage/SettingsStore.h"
#include "tests/storage/StorageTestSupport.h"
#include "tests/support/FolderContents.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#if JUCE_LINUX || JUCE_MAC
#include <unistd.h>

using storage_test::makePresetFile;
using storage_test::makeState;
using storage_test::TempDataFolder;

namespace
{
// The four ways the plug-in writes a file.
enum class Writer
{
    exportFile, // Export, to a folder the user chose
    saveAs,     // the store, a new preset
    save,       // the store, over the listed preset
    settings    // the settings file
};

// What stands beside the target before the write.
enum class Beside
{
    nothing,
    danglingPartLink, // "<target>.part" leading to a file that does not exist outside the folder
    livePartLink,     // "<target>.part" leading to a file outside the folder
    userPartFile,     // "<target>.part", a file of the user's (or left by an older version)
    oldLeftover,      // a temporary file of ours, left by a crash long ago
    youngLeftover,    // a temporary file of ours, just made (another instance may be writing it)
    leftoverLink      // a temporary file's name on a link to an old file outside the folder
};

const char* describe(Writer writer)
{
    switch (writer)
    {
        case Writer::exportFile:
            return "Export";
        case Writer::saveAs:
            return "Save As";
        case Writer::save:
            return "Save";
        case Writer::settings:
            return "settings";
    }
    return "";
}

const char* describe(Beside beside)
{
    switch (beside)
    {
        case Beside::nothing:
            return "nothing beside";
        case Beside::danglingPartLink:
            return "dangling <target>.part link";
        case Beside::livePartLink:
            return "live <target>.part link";
        case Beside::userPartFile:
            return "<target>.part file";
        case Beside::oldLeftover:
            return "old leftover temporary";
        case Beside::youngLeftover:
            return "young leftover temporary";
        case Beside::leftoverLink:
            return "link under a temporary's name";
    }
    return "";
}

bool needsPartName(Beside beside)
{
    return beside == Beside::danglingPartLink || beside == Beside::livePartLink ||
           beside == Beside::userPartFile;
}

// Whether the writer clears its own leftovers from the folder it writes to; Export's folder is the user's.
bool clearsLeftovers(Writer writer)
{
    return writer != Writer::exportFile;
}

constexpr const char* oldLeftoverName = ".tovi-0123456789abcdef.part";
constexpr const char* youngLeftoverName = ".tovi-00000000000000ff.part";
constexpr const char* leftoverLinkName = ".tovi-fedcba9876543210.part";

const juce::Time longAgo = juce::Time::getCurrentTime() - juce::RelativeTime::days(2);

// A name of the given length in UTF-8 bytes.
juce::String nameOfBytes(size_t bytes)
{
    return juce::String::repeatedString("n", (int)bytes);
}

// Writes a file in place (JUCE's own writes go through a temporary file whose name would be too long).
bool putFile(const juce::File& file, const juce::MemoryBlock& bytes)
{
    std::ofstream out(file.getFullPathName().toStdString(), std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(bytes.getData()), (std::streamsize)bytes.getSize());
    return out.good();
}

bool putFile(const juce::File& file, const char* text)
{
    return putFile(file, juce::MemoryBlock(text, std::strlen(text)));
}

class TemporaryFileRig
{
public:
    TemporaryFileRig(Writer writerToUse, size_t targetNameBytes) : writer(writerToUse)
    {
        outside.createDirectory();
        putFile(outsideFile, "outside");
        outsideFile.setLastModificationTime(longAgo);

        switch (writer)
        {
            case Writer::exportFile:
                folder = temp.getRoot().getChildFile("Chosen");
                targetName = nameOfBytes(targetNameBytes);
                break;
            case Writer::saveAs:
            case Writer::save:
                folder = temp.file("User Presets");
                presetName = nameOfBytes(targetNameBytes - PresetFile::fileNameFor("").getNumBytesAsUTF8());
                targetName = PresetFile::fileNameFor(presetName);
                break;
            case Writer::settings:
                folder = temp.getDataFolder();
                productName = nameOfBytes(targetNameBytes - std::strlen(SettingsStore::fileSuffix));
                targetName = productName + SettingsStore::fileSuffix;
                break;
        }

        EXPECT_EQ(targetName.getNumBytesAsUTF8(), targetNameBytes);
        folder.createDirectory();

        if (writer == Writer::save)
        {
            EXPECT_TRUE(putFile(target(), makePresetFile(1)));
        }
    }

    juce::File target() const { return AppFolders::directChild(folder, targetName); }

    // Leaves an older file where the write goes: Save's is there already, and Save As makes a new preset.
    void putOldTarget() const
    {
        if (writer == Writer::exportFile)
        {
            EXPECT_TRUE(putFile(target(), makePresetFile(3)));
        }

        if (writer == Writer::settings)
        {
            SettingsStore older(productName, temp.getDataFolder());
            older.getProperties().setValue("Zoom", "100");
            EXPECT_TRUE(older.getProperties().save());
        }
    }

    void putBeside(Beside beside) const
    {
        const auto path = [this](const juce::String& name)
        { return (folder.getFullPathName() + "/" + name).toStdString(); };
        const auto partName = targetName + ".part";

        switch (beside)
        {
            case Beside::nothing:
                break;
            case Beside::danglingPartLink:
                ASSERT_EQ(::symlink(outside.getChildFile("Made.bin").getFullPathName().toRawUTF8(),
                                    path(partName).c_str()),
                          0);
                break;
            case Beside::livePartLink:
                ASSERT_EQ(::symlink(outsideFile.getFullPathName().toRawUTF8(), path(partName).c_str()), 0);
                break;
            case Beside::userPartFile:
                ASSERT_TRUE(putFile(AppFolders::directChild(folder, partName), "the user's"));
                break;
            case Beside::oldLeftover:
                ASSERT_TRUE(putFile(folder.getChildFile(oldLeftoverName), "left"));
                ASSERT_TRUE(folder.getChildFile(oldLeftoverName).setLastModificationTime(longAgo));
                break;
            case Beside::youngLeftover:
                ASSERT_TRUE(putFile(folder.getChildFile(youngLeftoverName), "being written"));
                break;
            case Beside::leftoverLink:
                ASSERT_EQ(
                    ::symlink(outsideFile.getFullPathName().toRawUTF8(), path(leftoverLinkName).c_str()), 0);
                break;
        }
    }

    // Writes through the writer; the bytes the target should now hold, or the settings value, in written.
    bool write()
    {
        switch (writer)
        {
            case Writer::exportFile:
                written = makePresetFile(7);
                return PresetFileWriter::replaceFile(target(), written);
            case Writer::saveAs:
            case Writer::save:
            {
                PresetStore store("Factory Presets", "User Presets", temp.getDataFolder());
                const auto user = store.getCategories().size() - 1;
                written = makeState(300, 7);

                if (writer == Writer::saveAs)
                    return store.savePreset(written, presetName, user);

                const auto& listed = store.getCategories()[user].presets;
                return listed.size() == 1 && store.saveOverPreset(written, listed.getReference(0));
            }
            case Writer::settings:
            {
                SettingsStore settings(productName, temp.getDataFolder());
                settings.getProperties().setValue("Zoom", "150");
                return settings.getProperties().save();
            }
        }

        return false;
    }

    // Whether the target now holds what was written.
    bool targetHoldsTheWrite() const
    {
        if (writer == Writer::settings)
        {
            SettingsStore reopened(productName, temp.getDataFolder());
            return reopened.getProperties().getValue("Zoom") == "150";
        }

        juce::MemoryBlock bytes;
        return target().loadFileAsData(bytes) && bytes == written;
    }

    std::map<std::string, std::string> everything() const { return folderContents(temp.getRoot()); }

    std::string relativeKey(const juce::String& name) const
    {
        return (folder.getRelativePathFrom(temp.getRoot()) + "/" + name).toStdString();
    }

    const Writer writer;
    TempDataFolder temp;
    juce::File folder;
    juce::String targetName, presetName, productName;
    const juce::File outside = temp.getRoot().getChildFile("Outside");
    const juce::File outsideFile = outside.getChildFile("Kept.bin");
    juce::MemoryBlock written;
};
} // namespace

// Every write makes its temporary file itself beside its target, under a short name of its own, and
// renames it into place: whatever stood beside the target stays as it was, nothing outside the folder
// changes, a leftover of the writer's own is cleared away, and any name a file may have can be written.
TEST(TemporaryFiles, EveryWriteMakesItsOwnTemporaryFileAndTouchesNothingElse)
{
    const Writer writers[] = {Writer::exportFile, Writer::saveAs, Writer::save, Writer::settings};
    const Beside besides[] = {Beside::nothing,      Beside::danglingPartLink, Beside::livePartLink,
                              Beside::userPartFile, Beside::oldLeftover,      Beside::youngLeftover,
                              Beside::leftoverLink};

    for (const auto writer : writers)
        for (const auto beside : besides)
            for (const size_t nameBytes : {250, 251, 255})
            {
                // "<target>.part" cannot exist beside a target whose name is longer than 250 bytes.
                if (needsPartName(beside) && nameBytes + 5 > AppFolders::maxFileNameBytes)
                    continue;

                SCOPED_TRACE(std::string(describe(writer)) + ", " + describe(beside) + ", " +
                             std::to_string(nameBytes) + "-byte name");

                TemporaryFileRig rig(writer, nameBytes);
                rig.putBeside(beside);
                auto expected = rig.everything();

                if (!rig.write())
                {
                    ADD_FAILURE() << "not written";
                    continue;
                }

                EXPECT_TRUE(AppFolders::isPlainFile(rig.target()));
                EXPECT_TRUE(rig.targetHoldsTheWrite());

                auto after = rig.everything();
                after.erase(rig.relativeKey(rig.targetName));
                expected.erase(rig.relativeKey(rig.targetName));

                if (beside == Beside::oldLeftover && clearsLeftovers(writer))
                    expected.erase(rig.relativeKey(oldLeftoverName));

                EXPECT_EQ(after, expected);
            }
}

namespace
{
const Writer allWriters[] = {Writer::exportFile, Writer::saveAs, Writer::save, Writer::settings};

// What a folder held when a sync was made.
struct SyncSeen
{
    AppFolders::SyncStep step;
    juce::File entry;
    std::map<std::string, std::string> folder;
};

std::string entryIn(const std::map<std::string, std::string>& contents, const juce::String& name)
{
    const auto found = contents.find(name.toStdString());
    return found == contents.end() ? "nothing" : found->second;
}
} // namespace

// A sync that fails makes the whole write fail, as a full disk would: the caller hears of it and the
// folder is as it was, the older target whole and no temporary file left.
TEST(TemporaryFiles, AWriteWhoseBytesCannotBeSyncedFailsAndChangesNothing)
{
    for (const auto writer : allWriters)
    {
        SCOPED_TRACE(describe(writer));
        TemporaryFileRig rig(writer, 40);
        rig.putOldTarget();
        const auto before = rig.everything();

        {
            AppFolders::ScopedSyncCheck failing([](AppFolders::SyncStep step, const juce::File&)
                                                { return step != AppFolders::SyncStep::fileData; });
            EXPECT_FALSE(rig.write());
        }

        EXPECT_EQ(rig.everything(), before);
    }
}

// The new bytes are on the disk before they take the target's place, so a crash leaves the old file or
// the new one whole; the folder's sync comes after the rename, and its failure fails nothing, since the
// new file is already in place.
TEST(TemporaryFiles, TheBytesAreSyncedBeforeTheRenameAndTheFolderAfterIt)
{
    for (const auto writer : allWriters)
    {
        SCOPED_TRACE(describe(writer));
        TemporaryFileRig rig(writer, 40);
        rig.putOldTarget();
        const auto before = folderContents(rig.folder);
        std::vector<SyncSeen> seen;

        {
            AppFolders::ScopedSyncCheck recording(
                [&](AppFolders::SyncStep step, const juce::File& entry)
                {
                    seen.push_back({step, entry, folderContents(rig.folder)});
                    return step != AppFolders::SyncStep::folder;
                });
            ASSERT_TRUE(rig.write());
        }

        EXPECT_TRUE(rig.targetHoldsTheWrite());
        const auto after = folderContents(rig.folder);
        const auto newBytes = entryIn(after, rig.targetName);
        ASSERT_NE(newBytes, entryIn(before, rig.targetName));

        ASSERT_EQ(seen.size(), 2u);
        ASSERT_EQ(seen[0].step, AppFolders::SyncStep::fileData);
        const auto temporary = seen[0].entry;
        EXPECT_EQ(temporary.getParentDirectory(), rig.folder);
        EXPECT_TRUE(AppFolders::isTemporaryName(temporary.getFileName()));
        EXPECT_EQ(entryIn(seen[0].folder, rig.targetName), entryIn(before, rig.targetName));
        EXPECT_EQ(entryIn(seen[0].folder, temporary.getFileName()), newBytes);

        ASSERT_EQ(seen[1].step, AppFolders::SyncStep::folder);
        EXPECT_EQ(seen[1].entry, rig.folder);
        EXPECT_EQ(seen[1].folder, after);
        EXPECT_EQ(entryIn(after, temporary.getFileName()), "nothing");
    }
}
#endif
