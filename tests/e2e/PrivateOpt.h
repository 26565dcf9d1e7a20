#pragma once

#include <juce_core/juce_core.h>

// The installed plug-in reads its data from the machine-wide folder (/opt/Tarnholme/Tovi on Linux).
// End-to-end tests never touch that folder: their programs run in a private mount namespace in which a
// temporary folder stands in for /opt.
namespace privateopt
{
struct Run
{
    int exitCode = -1;
    juce::String output;
};

inline juce::StringArray namespaceCommand(const juce::File& optFolder, const juce::String& then)
{
    juce::String command = "mount --bind '" + optFolder.getFullPathName() + "' /opt";
    if (then.isNotEmpty())
        command << " && " << then;
    return {"unshare", "-m", "--propagation", "private", "sh", "-c", command};
}

// Whether this machine lets the tests make such a namespace (root and unshare are needed).
inline bool namespacesAvailable(const juce::File& optFolder)
{
    juce::ChildProcess probe;
    if (!probe.start(namespaceCommand(optFolder, {})))
        return false;
    probe.waitForProcessToFinish(60000);
    return probe.getExitCode() == 0;
}

// Runs the shell command `then` with optFolder mounted over /opt; its output and exit code.
inline Run runWithOptFolder(const juce::File& optFolder, const juce::String& then)
{
    Run run;
    juce::ChildProcess process;
    if (!process.start(namespaceCommand(optFolder, then),
                       juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return run;
    run.output = process.readAllProcessOutput();
    process.waitForProcessToFinish(120000);
    run.exitCode = (int)process.getExitCode();
    return run;
}
// Lays out the data folder as an install does, below a folder that will stand in for /opt (a
// storage_test::TempDataFolder's root, whose data folder lies where /opt's does): the generated data
// and an empty "User Presets". False when it could not be made.
inline bool layOutDataFolder(const juce::File& dataFolder, const juce::File& generatedData)
{
    return dataFolder.createDirectory() && generatedData.copyDirectoryTo(dataFolder) &&
           dataFolder.getChildFile("User Presets").createDirectory();
}
} // namespace privateopt
