/*
 * Command-line driver for OfflineHost. The first argument is the module path and the options after
 * it set the steps and their files. It loads the plug-in at the chosen rate and block size, then
 * runs up to four steps in a fixed order: describe, restore a state, render a MIDI file to a WAV
 * file with a peak and non-finite report, and save the state. Restoring comes before rendering and
 * saving comes after it, so a saved state holds whatever the render left behind. Any failure
 * prints one message to standard error and exits with code 1.
 */
#include <iostream>

#include "OfflineHost.h"

namespace
{
// Printed for -h, --help or no arguments, and appended to the message for a bad option.
const char* const usage =
    "Usage: tovi_host <module.vst3> [options]\n"
    "  --describe            print the plug-in's identity, buses and parameters (default)\n"
    "  --state-in <file>     restore a state before rendering\n"
    "  --midi <file.mid>     render a Standard MIDI File\n"
    "  --out <file.wav>      where the render goes (default out.wav)\n"
    "  --rate <hz>           sample rate (default 48000)\n"
    "  --block <samples>     block size (default 512)\n"
    "  --tail <seconds>      audio after the last MIDI event (default 3)\n"
    "  --state-out <file>    save the state after rendering\n";

// Prints the message with the tool's prefix and returns 1, so main can write return fail(...) at
// every exit point.
int fail(const juce::String& message)
{
    std::cerr << "tovi_host: " << message << std::endl;
    return 1;
}
} // namespace

int main(int argc, char** argv)
{
    // Declared first so it outlives the OfflineHost below; locals are destroyed in reverse order,
    // so the plug-in is released while the JUCE subsystems are still initialised.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add(argv[i]);

    if (args.isEmpty() || args[0] == "--help" || args[0] == "-h")
    {
        std::cout << usage;
        // No arguments at all is a usage error (1); asking for help explicitly succeeds (0).
        return args.isEmpty() ? 1 : 0;
    }

    // The module is always the first argument; getChildFile keeps an absolute path as it is and
    // resolves a relative one against the working directory.
    juce::File module = juce::File::getCurrentWorkingDirectory().getChildFile(args[0]);
    juce::String stateIn, stateOut, midiPath, outPath = "out.wav";
    double rate = 48000.0, tail = 3.0;
    int block = 512;
    bool describe = false;

    for (int i = 1; i < args.size(); ++i)
    {
        const auto& option = args[i];
        // An option that needs a value but is the last argument fails this test and falls to the
        // final else as incomplete.
        const bool hasValue = i + 1 < args.size();
        if (option == "--describe")
            describe = true;
        else if (option == "--state-in" && hasValue)
            stateIn = args[++i];
        else if (option == "--state-out" && hasValue)
            stateOut = args[++i];
        else if (option == "--midi" && hasValue)
            midiPath = args[++i];
        else if (option == "--out" && hasValue)
            outPath = args[++i];
        else if (option == "--rate" && hasValue)
            rate = args[++i].getDoubleValue();
        else if (option == "--block" && hasValue)
            block = args[++i].getIntValue();
        else if (option == "--tail" && hasValue)
            tail = args[++i].getDoubleValue();
        else
            return fail("unknown or incomplete option " + option + "\n" + usage);
    }

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    juce::String error;
    OfflineHost host;
    if (!host.load(module, rate, block, error))
        return fail(error);

    // With no MIDI file there is nothing to render, so the description is printed even without
    // --describe.
    if (describe || midiPath.isEmpty())
        std::cout << host.describe();

    if (stateIn.isNotEmpty() && !host.restoreState(cwd.getChildFile(stateIn), error))
        return fail(error);

    if (midiPath.isNotEmpty())
    {
        OfflineHost::RenderResult result;
        if (!host.renderMidiFile(cwd.getChildFile(midiPath), tail, result, error))
            return fail(error);
        if (!OfflineHost::writeWav(cwd.getChildFile(outPath), result.audio, rate, error))
            return fail(error);

        // Counts NaN and infinite samples over both channels, so a render that blew up is reported
        // even though the WAV file was written.
        int nonFinite = 0;
        for (int c = 0; c < result.audio.getNumChannels(); ++c)
            for (int i = 0; i < result.audio.getNumSamples(); ++i)
                if (!std::isfinite(result.audio.getSample(c, i)))
                    ++nonFinite;
        // Peak over all channels; gainToDecibels floors at -120, so a silent render prints -120.0
        // dBFS.
        const float peak = result.audio.getMagnitude(0, result.audio.getNumSamples());
        std::cout << "Peak " << juce::String(juce::Decibels::gainToDecibels(peak, -120.0f), 1) << " dBFS, "
                  << nonFinite << " non-finite samples" << std::endl;

        // realTimeFactor is audio seconds over processing seconds, for example 5 s rendered in
        // 0.25 s prints 20.0; it prints 0.0 when the measured time is zero.
        std::cout << "Rendered " << juce::String(result.secondsOfAudio, 2) << " s of audio to " << outPath
                  << " in " << juce::String(result.secondsTaken, 3)
                  << " s: " << juce::String(result.realTimeFactor(), 1) << " times faster than real time"
                  << std::endl;
    }

    // Saved after the render, so the file holds the state after the MIDI played, or the restored
    // or freshly loaded state when nothing was rendered.
    if (stateOut.isNotEmpty() && !host.saveState(cwd.getChildFile(stateOut), error))
        return fail(error);

    return 0;
}
