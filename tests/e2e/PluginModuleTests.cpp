/*
 * These tests load the built module into an in-process OfflineHost at 48 kHz with 512-sample
 * blocks. They check its reported identity and buses, compare its parameters with parameterTable,
 * render a one-note MIDI file and round-trip a parameter through saved state. The
 * OfflineHostProgram tests instead run the host program as a child process and judge it only by
 * exit code and printed text.
 */
#include <gtest/gtest.h>

#include "OfflineHost.h"
#include "processor/ParameterTable.h"

namespace
{
// The module path is fixed at build time by the TOVI_VST3_PATH macro.
juce::File builtModule()
{
    return juce::File(TOVI_VST3_PATH);
}

struct HostRun
{
    // -1 stays when the process could not be started, since runHost then returns the defaults;
    // FailsCleanlyOnBadInput uses it to tell a failed launch from a reported error.
    int exitCode = -1;
    juce::String output;
};

HostRun runHost(const juce::StringArray& arguments)
{
    juce::StringArray command;
    command.add(TOVI_HOST_PATH);
    command.addArray(arguments);

    HostRun run;
    juce::ChildProcess process;
    // Standard output and standard error are both captured, so messages on either stream can be
    // matched.
    if (!process.start(command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return run;
    run.output = process.readAllProcessOutput();
    // The output is read before waiting, and the wait is capped at 60 seconds.
    process.waitForProcessToFinish(60000);
    run.exitCode = (int)process.getExitCode();
    return run;
}

juce::File writeMidiFile(const juce::File& folder)
{
    juce::MidiMessageSequence track;
    // A single middle C (note 60, velocity 100, channel 1) lasting from tick 0 to tick 480, one
    // quarter note at 480 ticks per quarter.
    track.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8)100), 0.0);
    track.addEvent(juce::MidiMessage::noteOff(1, 60), 480.0);
    // Links the note-off to its note-on.
    track.updateMatchedPairs();

    juce::MidiFile file;
    file.setTicksPerQuarterNote(480);
    file.addTrack(track);

    auto midiFile = folder.getChildFile("note.mid");
    juce::FileOutputStream out(midiFile);
    file.writeTo(out);
    return midiFile;
}

class PluginModule : public ::testing::Test
{
protected:
    void SetUp() override
    {
        juce::String error;
        // An ASSERT in SetUp ends the test when loading fails and shows the host's error text.
        ASSERT_TRUE(host.load(builtModule(), 48000.0, 512, error)) << error;
    }

    OfflineHost host;
};
} // namespace

TEST_F(PluginModule, ReportsTheInstrumentsIdentity)
{
    const auto& description = host.getDescription();
    EXPECT_EQ(description.name, juce::String("Tovi"));
    EXPECT_EQ(description.manufacturerName, juce::String("Tarnholme"));
    EXPECT_EQ(description.version, juce::String("1.0.4"));
    EXPECT_EQ(description.category, juce::String("Instrument|Synth"));
    EXPECT_TRUE(description.isInstrument);

    auto* plugin = host.getPlugin();
    EXPECT_TRUE(plugin->acceptsMidi());
    EXPECT_EQ(plugin->getBusCount(true), 0);
    ASSERT_EQ(plugin->getBusCount(false), 1);
    EXPECT_EQ(plugin->getBus(false, 0)->getName(), juce::String("Output"));
    EXPECT_EQ(plugin->getBus(false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ(plugin->getTailLengthSeconds(), 0.0);
}

TEST_F(PluginModule, PublishesTheSixtyFiveParametersWithNamesAndDefaults)
{
    const auto own = host.getOwnParameters();
    ASSERT_EQ(own.size(), numParameters);

    for (int i = 0; i < numParameters; ++i)
    {
        const auto& spec = parameterTable[(size_t)i];
        // The expected default is normalised to the parameter's range: for example, a range of 0
        // to 200 with default 50 gives 0.25.
        const float normalisedDefault = (spec.defaultValue - spec.minValue) / (spec.maxValue - spec.minValue);
        EXPECT_EQ(own[i]->getName(100), juce::String(spec.name));
        EXPECT_NEAR(own[i]->getDefaultValue(), normalisedDefault, 1e-5f) << spec.name;
        EXPECT_TRUE(own[i]->getLabel().isEmpty()) << spec.name;
    }
}

TEST_F(PluginModule, RendersFiniteStereoAndRoundTripsItsState)
{
    juce::TemporaryFile folder;
    ASSERT_TRUE(folder.getFile().createDirectory());
    const auto midi = writeMidiFile(folder.getFile());

    OfflineHost::RenderResult result;
    juce::String error;
    ASSERT_TRUE(host.renderMidiFile(midi, 0.5, result, error)) << error;
    EXPECT_EQ(result.audio.getNumChannels(), 2);
    // More than 24000 samples, that is, over half a second at 48 kHz.
    EXPECT_GT(result.audio.getNumSamples(), 48000 / 2);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < result.audio.getNumSamples(); ++i)
            ASSERT_TRUE(std::isfinite(result.audio.getSample(c, i)));

    // Parameter 0 is set to normalised 0.75 before saving; a freshly loaded second host must read
    // the same value back from the restored state.
    host.getOwnParameters()[0]->setValueNotifyingHost(0.75f);
    const auto stateFile = folder.getFile().getChildFile("state.bin");
    ASSERT_TRUE(host.saveState(stateFile, error)) << error;

    OfflineHost second;
    ASSERT_TRUE(second.load(builtModule(), 48000.0, 512, error)) << error;
    ASSERT_TRUE(second.restoreState(stateFile, error)) << error;
    EXPECT_NEAR(second.getOwnParameters()[0]->getValue(), 0.75f, 1e-6f);
    folder.getFile().deleteRecursively();
}

TEST(OfflineHostProgram, DescribesTheModule)
{
    const auto run = runHost({builtModule().getFullPathName()});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(run.output.contains("Name: Tovi"));
    EXPECT_TRUE(run.output.contains("Vendor: Tarnholme"));
    EXPECT_TRUE(run.output.contains("Parameters: 65"));
}

TEST(OfflineHostProgram, FailsCleanlyOnBadInput)
{
    juce::TemporaryFile folder;
    ASSERT_TRUE(folder.getFile().createDirectory());
    const auto notMidi = folder.getFile().getChildFile("garbage.mid");
    ASSERT_TRUE(notMidi.replaceWithText("not a midi file"));
    const auto midi = writeMidiFile(folder.getFile());

    // Each case pairs its arguments with a text fragment that the output must contain.
    const struct
    {
        const char* what;
        juce::StringArray arguments;
        const char* message;
    } cases[] = {
        {"missing module", {"/nonexistent/Tovi.vst3"}, "No VST3 module"},
        {"unreadable MIDI",
         {builtModule().getFullPathName(), "--midi", notMidi.getFullPathName()},
         "MIDI file"},
        {"unwritable output",
         {builtModule().getFullPathName(), "--midi", midi.getFullPathName(), "--out",
          "/nonexistent/dir/out.wav"},
         "WAV file"},
        {"unknown option", {builtModule().getFullPathName(), "--frobnicate"}, "unknown"},
    };

    for (const auto& c : cases)
    {
        const auto run = runHost(c.arguments);
        EXPECT_NE(run.exitCode, 0) << c.what;
        // A nonzero code other than -1 means the program ran and reported the failure itself.
        EXPECT_NE(run.exitCode, -1) << c.what;
        EXPECT_TRUE(run.output.contains(c.message)) << c.what << ": " << run.output;
    }
    folder.getFile().deleteRecursively();
}
