// The resource table generator (tools/resgen) run on small folders of its own.

#include "tests/support/UniqueTempFolder.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

namespace
{
// Fixture that builds a private temporary folder with empty "named" and "unnamed" subfolders for
// each test, and deletes it all afterwards.
class ResourceGeneratorRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = createUniqueTempFolder("tovi-resgen-");
        // A default File means no folder could be created; an ASSERT inside SetUp stops the test
        // before its body runs.
        ASSERT_NE(root, juce::File());
        ASSERT_TRUE(root.getChildFile("named").createDirectory().wasOk());
        ASSERT_TRUE(root.getChildFile("unnamed").createDirectory().wasOk());
    }

    void TearDown() override { root.deleteRecursively(); }

    void addFile(const char* folder, const char* name, const char* text)
    {
        ASSERT_TRUE(root.getChildFile(folder).getChildFile(name).replaceWithText(text));
    }

    // Runs the generator; answers its exit code and keeps what it printed.
    int run(juce::StringArray extraArguments)
    {
        // TOVI_RESGEN_PATH is given by the build; output always goes to the fixture's "out"
        // folder, and callers append the options they are testing.
        juce::StringArray arguments{TOVI_RESGEN_PATH, "--output", root.getChildFile("out").getFullPathName()};
        arguments.addArray(extraArguments);
        juce::ChildProcess process;
        // Returns -1 if the process cannot be launched, which every caller treats as a failure.
        if (!process.start(arguments, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            return -1;
        // Reads until the process closes its output, then waits up to 30 seconds for it to exit
        // before taking the exit code.
        output = process.readAllProcessOutput();
        process.waitForProcessToFinish(30000);
        return (int)process.getExitCode();
    }

    juce::String header() const
    {
        // Gives an empty string if the generator wrote no header.
        return root.getChildFile("out").getChildFile("GeneratedResources.h").loadFileAsString();
    }

    juce::String namedFolder() const { return root.getChildFile("named").getFullPathName(); }
    juce::String unnamedFolder() const { return root.getChildFile("unnamed").getFullPathName(); }

    juce::File root;
    juce::String output;
};
} // namespace

TEST_F(ResourceGeneratorRun, NamesEntriesAfterTheirFilesAndCountsTheirBytes)
{
    // Each file's content is plain text, so its byte count is the number of characters: "12345"
    // should become a size of 5.
    addFile("named", "knob.png", "12345");
    addFile("named", "btn zoom-default@2x.png", "123");
    addFile("named", "COSINE_MAXED.cwv", "1234567");
    addFile("unnamed", "pm_icon_trash.png", "12");

    ASSERT_EQ(run({"--expect", "3", "--named", namedFolder(), "--unnamed", unnamedFolder()}), 0) << output;
    const juce::String text = header();
    // Only the three files in the named folder are counted; the unnamed file does not add to the
    // count.
    EXPECT_TRUE(text.contains("constexpr int namedResourceCount = 3;"));
    EXPECT_TRUE(text.contains("constexpr int knob_pngSize = 5;"));
    EXPECT_TRUE(text.contains("constexpr int btnzoomdefault2x_pngSize = 3;"));
    EXPECT_TRUE(text.contains("constexpr int COSINE_MAXED_cwvSize = 7;"));
    EXPECT_TRUE(text.contains("namespace PresetManagerResources"));
    // The unnamed file must be declared after the PresetManagerResources namespace opens, not
    // among the named entries.
    EXPECT_TRUE(text.fromFirstOccurrenceOf("namespace PresetManagerResources", false, false)
                    .contains("constexpr int pm_icon_trash_pngSize = 2;"));
}

TEST_F(ResourceGeneratorRun, RefusesNamesThatShareAHash)
{
    // "Aa" and "BB" have the same 31-multiplier hash, and so do the names that follow them alike.
    addFile("named", "Aa.bin", "1");
    // 31 x 65 + 97 = 2112 and 31 x 66 + 66 = 2112; the shared "_bin" tail keeps the two hashes
    // equal.
    addFile("named", "BB.bin", "2");

    EXPECT_NE(run({"--named", namedFolder()}), 0);
    EXPECT_TRUE(output.contains("Aa_bin") && output.contains("BB_bin")) << output;
    // The generator must stop before writing the source file, not just report the clash.
    EXPECT_FALSE(root.getChildFile("out").getChildFile("GeneratedResources.cpp").exists());
}

TEST_F(ResourceGeneratorRun, RefusesAWrongCountOrAMissingFolderOutsideDevelopmentBuilds)
{
    addFile("named", "one.drp", "1");
    const juce::String missing = root.getChildFile("images").getFullPathName();

    // One file against an expected 163 must fail.
    EXPECT_NE(run({"--expect", "163", "--named", namedFolder()}), 0);
    // The right count still fails when a listed folder, here "images", does not exist.
    EXPECT_NE(run({"--expect", "1", "--named", namedFolder(), missing}), 0);
    // With --development, both the wrong count and the missing folder are accepted, and the output
    // must mention development mode.
    EXPECT_EQ(run({"--expect", "163", "--development", "--named", namedFolder(), missing}), 0) << output;
    EXPECT_TRUE(output.contains("development")) << output;
}

TEST_F(ResourceGeneratorRun, RefusesTwoFilesThatGiveOneName)
{
    // "a.b.png" and "a_b.png" map to the same identifier once the dot becomes an underscore, so
    // the generator must refuse the pair.
    addFile("named", "a.b.png", "1");
    addFile("named", "a_b.png", "2");
    EXPECT_NE(run({"--named", namedFolder()}), 0);
}
