/*
 * Tests AppFolders, which resolves folder names under a data folder, writes whole files through
 * temporary names, reads whole files up to a size bound and lists one kind of entry per folder.
 * Each fixture test gets its own temporary root, with an AppFolders pointed at a data folder there
 * that does not exist yet. Most write tests take a snapshot of the whole folder before and after,
 * so any stray file, leftover or followed link shows up as a difference. Tests that need symlinks,
 * FIFOs or raw byte names run only on Linux and macOS. ScopedSyncCheck and FailingWrites are
 * scoped objects that observe or break writes only while they live.
 */
#include "storage/AppFolders.h"
#include "tests/storage/StorageTestSupport.h"
#include "tests/support/FailingWrites.h"
#include "tests/support/FolderContents.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

using storage_test::TempDataFolder;

namespace
{
// gtest builds a new fixture for every test, so no state carries over between tests. temp is
// declared before folders, and members are initialised in declaration order, so temp exists when
// folders reads its data folder path.
class AppFoldersTest : public ::testing::Test
{
protected:
    TempDataFolder temp;
    // The third argument replaces the standard data folder. The two-argument form in the location
    // test uses the system location.
    AppFolders folders{"Tovi", "group.tarnholme.tovi", temp.getDataFolder()};
};

// Takes the text's bytes without the terminating zero, so "new" gives a 3-byte file, matching the
// sizes in the expected folder contents.
juce::MemoryBlock textBlock(const char* text)
{
    return juce::MemoryBlock(text, std::strlen(text));
}

// listFolder returns full paths. Keeping only the last name lets the tests compare the result with
// literal name lists in order.
juce::StringArray fileNames(const juce::StringArray& paths)
{
    juce::StringArray names;

    for (const auto& path : paths)
        names.add(juce::File(path).getFileName());

    return names;
}
} // namespace

// With no data folder given, the base, user and factory roots all come out as the same folder:
// Tarnholme/Tovi below the common application data folder.
TEST(AppFoldersLocation, StandardDataFolderLiesBelowCommonApplicationData)
{
    const AppFolders folders("Tovi", "group.tarnholme.tovi");
    const auto expected = juce::File::getSpecialLocation(juce::File::commonApplicationDataDirectory)
                              .getChildFile("Tarnholme")
                              .getChildFile("Tovi");

    EXPECT_EQ(folders.getBaseFolder(), expected);
    EXPECT_EQ(folders.getUserRoot(), expected);
    EXPECT_EQ(folders.getFactoryRoot(), expected);
    EXPECT_STREQ(folders.getGroupId(), "group.tarnholme.tovi");
#if JUCE_LINUX
    EXPECT_EQ(expected.getFullPathName(), "/opt/Tarnholme/Tovi");
#endif
}

TEST_F(AppFoldersTest, MissingDataFolderReadsAsEmptyAndFirstWriteCreatesIt)
{
    // This is a precondition for the rest of the test: the fixture must not create the data
    // folder.
    ASSERT_FALSE(temp.getDataFolder().exists());

    juce::File result;
    // getUserFile returns false for a missing entry but still fills result with the path it would
    // have, so callers can use that path for a later write.
    EXPECT_FALSE(folders.getUserFile("User Presets", result));
    EXPECT_EQ(result, temp.file("User Presets"));
    EXPECT_FALSE(folders.getFactoryFile("Factory Presets/General", result));
    EXPECT_EQ(result, temp.file("Factory Presets").getChildFile("General"));
    EXPECT_TRUE(AppFolders::listFolder(temp.getDataFolder(), AppFolders::subFolders, "*").isEmpty());
    EXPECT_EQ(folders.readWholeFile("User Presets/A.tovipreset"), nullptr);

    // The first write must create the data folder and every folder between it and the target.
    ASSERT_TRUE(folders.writeFile("User Presets", "A.tovipreset", textBlock("abc")));
    EXPECT_EQ(temp.file("User Presets/A.tovipreset").loadFileAsString(), "abc");
    EXPECT_TRUE(folders.getUserFile("User Presets", result));
}

TEST_F(AppFoldersTest, FileStandingWhereAFolderMustBeCreatedIsReportedAndLeftAlone)
{
    // One plain file blocks the target folder itself. The loop also covers a blocking file one
    // level up and two levels up.
    temp.put("User Presets", textBlock("not a folder"));
    temp.put("Mine/Sub", textBlock("not a folder either"));
    const auto before = temp.allFiles();

    for (const auto* relativeFolder : {"User Presets", "User Presets/Deeper", "Mine/Sub/Deeper"})
    {
        SCOPED_TRACE(relativeFolder);
        ::testing::internal::CaptureStdout();
        // Each refusal prints exactly one line to stdout and nothing else, which the capture
        // checks.
        EXPECT_FALSE(folders.writeFile(relativeFolder, "A.tovipreset", textBlock("abc")));
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Invalid path (pathname is file)\n");
    }

    // An equal snapshot shows the failed writes created nothing, not even partial folders.
    EXPECT_EQ(temp.allFiles(), before);
    EXPECT_EQ(temp.file("User Presets").loadFileAsString(), "not a folder");
    EXPECT_EQ(temp.file("Mine/Sub").loadFileAsString(), "not a folder either");
}

TEST_F(AppFoldersTest, WriteReplacesTheWholeOldFileAndLeavesNothingBeside)
{
    // Writing a long content and then a short one catches a write that overwrites in place without
    // truncating. That would leave old bytes after "new".
    ASSERT_TRUE(folders.writeFile("User Presets", "A.tovipreset", textBlock("a much longer old content")));
    ASSERT_TRUE(folders.writeFile("User Presets", "A.tovipreset", textBlock("new")));

    EXPECT_EQ(temp.file("User Presets/A.tovipreset").loadFileAsString(), "new");
    // Exactly one file shows that no temporary file remains after a successful replace.
    EXPECT_EQ(temp.allFiles().size(), 1);

    // An empty block is still written. It yields an existing file of zero bytes, not a missing
    // one.
    ASSERT_TRUE(folders.writeFile("User Presets", "Empty.tovipreset", juce::MemoryBlock()));
    EXPECT_TRUE(temp.file("User Presets/Empty.tovipreset").existsAsFile());
    EXPECT_EQ(temp.file("User Presets/Empty.tovipreset").getSize(), 0);
}

TEST_F(AppFoldersTest, WriteNeverLeavesTheUserRoot)
{
    temp.makeFolder("User Presets");
    const auto before = temp.allFiles();

    // Every case tries to leave the folder or name something other than a direct child: parent
    // steps in the name or the folder, dot names, an empty name and a separator inside the name.
    const struct
    {
        const char* folder;
        const char* fileName;
    } cases[] = {{"User Presets", "../Escaped.tovipreset"},
                 {"User Presets", ".."},
                 {"User Presets", "."},
                 {"User Presets", ""},
                 {"User Presets", "Sub/Name.tovipreset"},
                 {"..", "Escaped.tovipreset"},
                 {"User Presets/../..", "Escaped.tovipreset"}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.folder) + " | " + c.fileName);
        EXPECT_FALSE(folders.writeFile(c.folder, c.fileName, textBlock("x")));
    }

    EXPECT_EQ(temp.allFiles(), before);

    // A leading "~" is an ordinary character in a name, not the home folder.
    ASSERT_TRUE(folders.writeFile("User Presets", "~Home.tovipreset", textBlock("x")));
    // directChild checks the literal name inside the folder, so the result does not depend on how
    // "~" might be expanded.
    EXPECT_TRUE(AppFolders::directChild(temp.file("User Presets"), "~Home.tovipreset").existsAsFile());
}

#if JUCE_LINUX || JUCE_MAC
TEST_F(AppFoldersTest, AWriteTouchesNothingButItsTargetAndAFailedOneLeavesNoTrace)
{
    // Whatever bears the temporary file's name stays as it is.
    temp.put("User Presets/A.tovipreset.part", textBlock("a file of the user's"));
    ASSERT_TRUE(storage_test::makeRawEntry(temp.file("User Presets"), "B.tovipreset.part",
                                           storage_test::EntryKind::fifo));
    // The expected contents below still show the user's file and a FIFO at name + ".part". So
    // neither write used or replaced an entry with that name for its temporary file.
    ASSERT_TRUE(folders.writeFile("User Presets", "A.tovipreset", textBlock("new")));
    ASSERT_TRUE(folders.writeFile("User Presets", "B.tovipreset", textBlock("new")));

    EXPECT_EQ(temp.file("User Presets/A.tovipreset").loadFileAsString(), "new");
    EXPECT_EQ(temp.file("User Presets/A.tovipreset.part").loadFileAsString(), "a file of the user's");
    EXPECT_EQ(temp.file("User Presets/B.tovipreset").loadFileAsString(), "new");
    EXPECT_EQ(
        folderContents(temp.file("User Presets")),
        (std::map<std::string, std::string>{{"A.tovipreset", "file of 3 bytes: new"},
                                            {"A.tovipreset.part", "file of 20 bytes: a file of the user's"},
                                            {"B.tovipreset", "file of 3 bytes: new"},
                                            {"B.tovipreset.part", "fifo"}}));

    // A write that fails into a data folder that did not exist removes the folders it made for it.
    const AppFolders fresh("Tovi", "group.tarnholme.tovi", temp.getRoot().getChildFile("Fresh/Tovi"));
    {
        // FailingWrites lives only inside this block, so only this one write is made to fail.
        FailingWrites failing;
        EXPECT_FALSE(fresh.writeFile("User Presets/Mine", "A.tovipreset", juce::MemoryBlock(1000, true)));
    }
    // Even the outermost created folder, Fresh, must be gone, not just the folders below the data
    // folder.
    EXPECT_FALSE(temp.getRoot().getChildFile("Fresh").exists());
}
#endif

#if JUCE_LINUX || JUCE_MAC
TEST_F(AppFoldersTest, ANewFileIsWrittenOnlyWhereNothingBearsItsName)
{
    const auto folder = temp.file("Folder");
    const auto outside = temp.getRoot().getChildFile("Outside");
    const auto outsideFile = outside.getChildFile("Kept.bin");
    // Creates Folder/New as a symlink to the given destination and reports success, so setup
    // failures stop the test through ASSERT.
    const auto linkTo = [&folder](const juce::File& destination)
    {
        return ::symlink(destination.getFullPathName().toRawUTF8(),
                         (folder.getFullPathName() + "/New").toRawUTF8()) == 0;
    };

    const struct
    {
        const char* what;
        std::function<bool()> make;
        // Only an empty name gives written. Anything bearing the name, including a link whose
        // target is missing, must give nameTaken.
        AppFolders::NewFile result;
    } cases[] = {
        {"nothing", [] { return true; }, AppFolders::NewFile::written},
        {"a file", [&] { return temp.put("Folder/New", textBlock("old")).existsAsFile(); },
         AppFolders::NewFile::nameTaken},
        {"a dangling link", [&] { return linkTo(outside.getChildFile("Made.bin")); },
         AppFolders::NewFile::nameTaken},
        {"a live link", [&] { return linkTo(outsideFile); }, AppFolders::NewFile::nameTaken},
        {"a link to a folder", [&] { return linkTo(outside); }, AppFolders::NewFile::nameTaken},
        {"a folder", [&] { return temp.file("Folder/New").createDirectory().wasOk(); },
         AppFolders::NewFile::nameTaken},
        {"a FIFO", [&] { return storage_test::makeRawEntry(folder, "New", storage_test::EntryKind::fifo); },
         AppFolders::NewFile::nameTaken},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::error_code error;
        // Both trees are rebuilt each round so that one case's entry never remains for the next.
        // The error_code overload keeps a missing folder from throwing.
        std::filesystem::remove_all(temp.getRoot().getFullPathName().toStdString() + "/Outside", error);
        std::filesystem::remove_all(folder.getFullPathName().toStdString(), error);
        ASSERT_TRUE(folder.createDirectory().wasOk());
        ASSERT_TRUE(outside.createDirectory().wasOk());
        ASSERT_TRUE(outsideFile.replaceWithText("outside"));
        ASSERT_TRUE(c.make());
        // The snapshot covers the whole root, including Outside. So a write that followed a link,
        // such as creating Made.bin through the dangling link, would show as a difference.
        auto expected = folderContents(temp.getRoot());

        EXPECT_EQ(AppFolders::writeNewFile(AppFolders::directChild(folder, "New"), textBlock("new")),
                  c.result);

        // Only a successful write may add an entry, and only Folder/New with the 3 written bytes.
        if (c.result == AppFolders::NewFile::written)
            expected[(folder.getRelativePathFrom(temp.getRoot()) + "/New").toStdString()] =
                "file of 3 bytes: new";

        EXPECT_EQ(folderContents(temp.getRoot()), expected);
    }

    // A file it could not fill is removed again.
    std::error_code error;
    std::filesystem::remove_all(folder.getFullPathName().toStdString(), error);
    ASSERT_TRUE(folder.createDirectory().wasOk());
    {
        FailingWrites failing;
        // With the data write failing, the file already created under the name must be removed
        // again, leaving the folder empty.
        EXPECT_EQ(
            AppFolders::writeNewFile(AppFolders::directChild(folder, "New"), juce::MemoryBlock(1000, true)),
            AppFolders::NewFile::failed);
    }
    EXPECT_EQ(folderContents(folder), (std::map<std::string, std::string>{}));
}
#endif

// A write clears only what its own crashed writes left: a user's file named nearly alike stays, however old.
TEST_F(AppFoldersTest, ClearingLeftoversRemovesOnlyOldTemporaryFilesOfOurOwn)
{
    // Two days exceeds the one-hour lifetime of leftovers stated below, so age alone cannot be
    // what keeps these files.
    const auto longAgo = juce::Time::getCurrentTime() - juce::RelativeTime::days(2);
    // The pattern is ".tovi-", sixteen lowercase hex digits, then ".part". Each name in the list
    // below breaks it in one way: a non-hex letter, 15 or 17 digits, uppercase digits, or a longer
    // suffix.
    const auto ours = juce::String(".tovi-0123456789abcdef.part");

    for (const auto* name :
         {"Notes.part", "A.tovipreset.part", ".tovi-notes.part", ".tovi-0123456789abcdeg.part",
          ".tovi-0123456789abcde.part", ".tovi-0123456789abcdef0.part", ".tovi-FEDCBA9876543210.part",
          ".tovi-0123456789abcdef.partial"})
        ASSERT_TRUE(temp.put(juce::String("User Presets/") + name, textBlock("the user's"))
                        .setLastModificationTime(longAgo))
            << name;

    // The snapshot is taken before the leftover of our own is added. So the expected result is
    // every user file kept, the leftover removed and A.tovipreset added.
    auto expected = folderContents(temp.file("User Presets"));
    expected["A.tovipreset"] = describeFile(textBlock("new"));
    ASSERT_TRUE(temp.put("User Presets/" + ours, textBlock("left")).setLastModificationTime(longAgo));

    ASSERT_TRUE(folders.writeFile("User Presets", "A.tovipreset", textBlock("new")));
    EXPECT_EQ(folderContents(temp.file("User Presets")), expected);
}

// A crashed write's leftover stays an hour, so were every write to draw the same temporary name, the
// first leftover would block every write into its folder for that long.
TEST_F(AppFoldersTest, EveryWriteDrawsATemporaryNameOfItsOwn)
{
    constexpr int numWrites = 20;
    juce::StringArray drawn;
    // The callback treats the entry reported at the fileData step as the write's temporary file,
    // records its name and returns true so every step goes ahead.
    const AppFolders::ScopedSyncCheck recording(
        [&drawn](AppFolders::SyncStep step, const juce::File& entry)
        {
            if (step == AppFolders::SyncStep::fileData)
                drawn.add(entry.getFileName());

            return true;
        });

    for (int i = 0; i < numWrites; ++i)
    {
        ASSERT_TRUE(folders.writeFile("User Presets", "A.tovipreset", textBlock("new"))) << "write " << i;
        // Exactly one fileData step per write is expected, so drawn[i] belongs to write i.
        ASSERT_EQ(drawn.size(), i + 1);
        // Young, as a write going on in another instance leaves it, so no clean-up removes it.
        temp.put("User Presets/" + drawn[drawn.size() - 1], textBlock("left"));
    }

    // A case-sensitive removal of duplicates leaves 20 names only if all 20 writes drew different
    // names.
    drawn.removeDuplicates(false);
    EXPECT_EQ(drawn.size(), numWrites);
}

TEST_F(AppFoldersTest, ReadWholeFileGivesAllBytesOrNothing)
{
    temp.put("User Presets/Three.bin", textBlock("abc"));
    temp.put("User Presets/Empty.bin", juce::MemoryBlock());
    temp.makeFolder("User Presets/Folder");

    const auto three = folders.readWholeFile("User Presets/Three.bin");
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(three->toString(), "abc");

    // A full path is accepted as well as a path relative to the data folder, and it gives the same
    // bytes.
    const auto byFullPath = folders.readWholeFile(temp.file("User Presets/Three.bin").getFullPathName());
    ASSERT_NE(byFullPath, nullptr);
    EXPECT_EQ(*byFullPath, *three);

    const auto empty = folders.readWholeFile("User Presets/Empty.bin");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getSize(), 0u);

    // A folder and a missing file both give nullptr rather than an empty block. That keeps them
    // apart from the empty file above.
    EXPECT_EQ(folders.readWholeFile("User Presets/Folder"), nullptr);
    EXPECT_EQ(folders.readWholeFile("User Presets/Missing.bin"), nullptr);

    // The second argument bounds the size. The 3-byte file passes a bound of 3 and is refused, not
    // cut short, at a bound of 2.
    EXPECT_NE(folders.readWholeFile("User Presets/Three.bin", 3), nullptr);
    EXPECT_EQ(folders.readWholeFile("User Presets/Three.bin", 2), nullptr);
}

TEST_F(AppFoldersTest, ListingSortsIgnoringCaseAndKeepsToOneEntryType)
{
    for (const auto* name :
         {"c1.tovipreset", "B1.tovipreset", "a1.tovipreset", "2_x.tovipreset", "10_x.tovipreset",
          "_u.tovipreset", ".hidden.tovipreset", "notes.txt", "a1.tovipreset.part"})
        temp.put(juce::String("Presets/") + name, textBlock("x"));

    temp.makeFolder("Presets/Folder.tovipreset");
    temp.makeFolder("Presets/beta");
    temp.makeFolder("Presets/Alpha");

    // The files kind leaves out the folder named Folder.tovipreset even though it matches the
    // pattern. The pattern leaves out notes.txt and the .part file.
    const auto presets = AppFolders::listFolder(temp.file("Presets"), AppFolders::files, "*.tovipreset");
    // Upper-cased code points decide: "." < digits < letters < "_", and 10_ before 2_.
    EXPECT_EQ(fileNames(presets),
              juce::StringArray({".hidden.tovipreset", "10_x.tovipreset", "2_x.tovipreset", "a1.tovipreset",
                                 "B1.tovipreset", "c1.tovipreset", "_u.tovipreset"}));
    EXPECT_TRUE(juce::File(presets[0]).isAChildOf(temp.file("Presets")));

    const auto subFolders = AppFolders::listFolder(temp.file("Presets"), AppFolders::subFolders, "*");
    EXPECT_EQ(fileNames(subFolders), juce::StringArray({"Alpha", "beta", "Folder.tovipreset"}));

    // A missing folder, and a path that names a file, both list as empty rather than failing.
    EXPECT_TRUE(AppFolders::listFolder(temp.file("Missing"), AppFolders::files, "*").isEmpty());
    EXPECT_TRUE(AppFolders::listFolder(temp.file("Presets/notes.txt"), AppFolders::files, "*").isEmpty());
}

#if JUCE_LINUX || JUCE_MAC
TEST_F(AppFoldersTest, ListingPassesOverNamesThatAreNotUtf8AndEntriesThatAreNotRegularFiles)
{
    using storage_test::EntryKind;
    temp.makeFolder("Presets");
    const auto presets = temp.file("Presets");

    // Each entry is created by its raw bytes, so names that are not UTF-8 exist on disk exactly as
    // written.
    const struct
    {
        const char* name;
        EntryKind kind;
    } entries[] = {
        {"Plain.tovipreset", EntryKind::emptyFile},
        {"Caf\xc3\xa9.tovipreset", EntryKind::emptyFile},
        {"Folder", EntryKind::folder},
        // A Windows-1252 euro sign, an overlong "/", a surrogate, a cut sequence: none is UTF-8.
        {"\x80.tovipreset", EntryKind::emptyFile},
        {"a\xc0\xaf"
         "b.tovipreset",
         EntryKind::emptyFile},
        {"\xed\xa0\x80.tovipreset", EntryKind::emptyFile},
        {"Cut\xe2\x82", EntryKind::folder},
        // Reading a FIFO waits for a writer.
        {"Pipe.tovipreset", EntryKind::fifo},
    };

    for (const auto& entry : entries)
        ASSERT_TRUE(storage_test::makeRawEntry(presets, entry.name, entry.kind)) << entry.name;

    // Only the two regular files with valid UTF-8 names remain. The accented name is non-ASCII but
    // valid, and it sorts before Plain without regard to case.
    EXPECT_EQ(
        fileNames(AppFolders::listFolder(presets, AppFolders::files, "*.tovipreset")).joinIntoString("|"),
        juce::String(juce::CharPointer_UTF8("Caf\xc3\xa9.tovipreset|Plain.tovipreset")));
    // The folder with the cut sequence is passed over just as the files are, so subFolders applies
    // the same name check.
    EXPECT_EQ(fileNames(AppFolders::listFolder(presets, AppFolders::subFolders, "*")).joinIntoString("|"),
              "Folder");
}

TEST_F(AppFoldersTest, ReadWholeFileOpensOnlyRegularFiles)
{
    temp.makeFolder("User Presets");
    ASSERT_TRUE(storage_test::makeRawEntry(temp.file("User Presets"), "Pipe.tovipreset",
                                           storage_test::EntryKind::fifo));

    // Opening the FIFO waits for a writer; a device is no file either, however little it gives.
    EXPECT_EQ(folders.readWholeFile("User Presets/Pipe.tovipreset"), nullptr);
    // The absolute path reaches a character device, which is refused even though it would give no
    // bytes.
    EXPECT_EQ(folders.readWholeFile("/dev/null"), nullptr);
}
#endif

namespace
{
// A source that says it is a preset's size and never ends, as a file that keeps growing while it is read.
// It stops only after a mebibyte, so an unbounded reader ends too.
class GrowingSource : public juce::InputStream
{
public:
    // The reported size of 316 is far below what the stream really gives, up to limit = 1048576
    // bytes.
    static constexpr juce::int64 reportedSize = 316;
    static constexpr juce::int64 limit = 1 << 20;

    juce::int64 getTotalLength() override { return reportedSize; }
    bool isExhausted() override { return given >= limit; }
    juce::int64 getPosition() override { return given; }
    bool setPosition(juce::int64) override { return false; }

    // Fills the destination with 'x' up to the remaining limit. Once given reaches the limit it
    // returns 0, and the jmax calls keep n from going negative.
    int read(void* destination, int maxBytes) override
    {
        const auto n = (int)juce::jmin((juce::int64)maxBytes, limit - given);
        std::memset(destination, 'x', (size_t)juce::jmax(0, n));
        given += juce::jmax(0, n);
        return juce::jmax(0, n);
    }

    juce::int64 given = 0;
};
} // namespace

// readWholeStream takes the stream, its expected size and an upper bound. With the bound at 65536,
// the reader must stop after 65537 bytes, one past the bound, which is enough to tell that the
// source is too long. It must not trust the reported 316 or read on to the 1048576 limit.
TEST(AppFoldersReading, ASourceThatGrowsWhileReadIsRefusedOneBytePastTheBound)
{
    constexpr juce::int64 bound = 64 * 1024;
    GrowingSource growing;

    EXPECT_EQ(AppFolders::readWholeStream(growing, GrowingSource::reportedSize, bound), nullptr);
    EXPECT_EQ(growing.given, bound + 1);
}
