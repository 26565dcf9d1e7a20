#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include "OfflineHost.h"
#include "tests/e2e/PrivateOpt.h"
#include "tests/storage/StorageTestSupport.h"

// The host runs with a temporary folder standing in for /opt; where namespaces are not allowed, the
// tests are skipped.
namespace
{
privateopt::Run runHostWithData(const juce::File& optFolder, const juce::StringArray& hostArguments)
{
    juce::String command = juce::String("exec '") + TOVI_HOST_PATH + "'";
    for (const auto& argument : hostArguments)
        command << " '" << argument << "'";
    return privateopt::runWithOptFolder(optFolder, command);
}

juce::AudioBuffer<float> readWav(const juce::File& file, double& sampleRate)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader(
        wav.createReaderFor(file.createInputStream().release(), true));
    juce::AudioBuffer<float> audio;
    if (reader == nullptr)
        return audio;
    audio.setSize((int)reader->numChannels, (int)reader->lengthInSamples);
    reader->read(&audio, 0, (int)reader->lengthInSamples, 0, true, true);
    sampleRate = reader->sampleRate;
    return audio;
}

// RMS levels in dB of successive 250 ms stretches of the left channel.
std::vector<float> levelContour(const juce::AudioBuffer<float>& audio, double sampleRate)
{
    std::vector<float> contour;
    const int stretch = (int)(sampleRate / 4);
    for (int start = 0; start + stretch <= audio.getNumSamples(); start += stretch)
        contour.push_back(juce::Decibels::gainToDecibels(audio.getRMSLevel(0, start, stretch), -120.0f));
    return contour;
}
} // namespace

TEST(DemoRender, TheInstalledModuleSingsTheDemoAndARestoredStateSoundsTheSame)
{
    // The scratch's root stands in for /opt; the renders and the state lie beside the data folder.
    const storage_test::TempDataFolder scratch;
    const auto& root = scratch.getRoot();
    ASSERT_NE(root, juce::File{});
    const auto& opt = root;
    if (!privateopt::namespacesAvailable(opt))
        GTEST_SKIP() << "no private mount namespace here";

    ASSERT_TRUE(privateopt::layOutDataFolder(scratch.getDataFolder(), juce::File(TOVI_GENERATED_DATA_DIR)));

    const juce::String module = TOVI_VST3_PATH;
    const juce::String demo = juce::File(TOVI_SOURCE_DIR).getChildFile("examples/demo.mid").getFullPathName();
    const auto first = root.getChildFile("first.wav");
    const auto second = root.getChildFile("second.wav");
    const auto state = root.getChildFile("state.bin");

    const auto run1 = runHostWithData(opt, {module, "--midi", demo, "--out", first.getFullPathName(),
                                            "--state-out", state.getFullPathName()});
    ASSERT_EQ(run1.exitCode, 0) << run1.output;
    EXPECT_TRUE(run1.output.contains(" 0 non-finite samples")) << run1.output;

    const auto run2 = runHostWithData(opt, {module, "--state-in", state.getFullPathName(), "--midi", demo,
                                            "--out", second.getFullPathName()});
    ASSERT_EQ(run2.exitCode, 0) << run2.output;

    double rate = 0.0;
    const auto a = readWav(first, rate);
    const auto b = readWav(second, rate);
    ASSERT_EQ(a.getNumChannels(), 2);
    ASSERT_EQ(a.getNumSamples(), b.getNumSamples());

    // Audible, in stereo, and not clipped.
    EXPECT_GT(a.getRMSLevel(0, 0, a.getNumSamples()), 0.01f);
    EXPECT_GT(a.getRMSLevel(1, 0, a.getNumSamples()), 0.01f);
    EXPECT_LT(a.getMagnitude(0, a.getNumSamples()), 0.99f);

    // The restored instance plays the same sound: the voices' random detune and breath differ from
    // run to run, the level contour does not.
    const auto contourA = levelContour(a, rate);
    const auto contourB = levelContour(b, rate);
    for (size_t i = 0; i < contourA.size(); ++i)
    {
        if (contourA[i] > -50.0f)
        {
            EXPECT_NEAR(contourA[i], contourB[i], 1.5f) << "stretch " << i;
        }
    }
}
