#include <gtest/gtest.h>

#include <juce_graphics/juce_graphics.h>

#include "storage/SettingsStore.h"
#include "tests/e2e/PrivateOpt.h"
#include "tests/storage/StorageTestSupport.h"

// The built module's window on a real X display: Xvfb stands in for the screen, and the host runs in a
// private mount namespace in which a temporary folder stands in for /opt (the module reads the
// machine-wide data folder). Skipped where Xvfb, its display or the namespace is not available.
namespace
{
bool commandExists(const juce::String& name)
{
    juce::ChildProcess which;
    return which.start(juce::StringArray{"sh", "-c", "command -v " + name}) &&
           which.waitForProcessToFinish(5000) && which.getExitCode() == 0;
}

// An Xvfb server on a display number of its own, stopped with the object.
class VirtualDisplay
{
public:
    VirtualDisplay()
    {
        for (int number = 90 + juce::Random::getSystemRandom().nextInt(100); number < 400; number += 7)
        {
            if (juce::File("/tmp/.X11-unix/X" + juce::String(number)).exists() ||
                juce::File("/tmp/.X" + juce::String(number) + "-lock").exists())
                continue;
            name = ":" + juce::String(number);
            if (!server.start(
                    juce::StringArray{"Xvfb", name, "-screen", "0", "1920x1080x24", "-nolisten", "tcp"}, 0))
                return;
            for (int wait = 0; wait < 300 && !ready(number); ++wait) // up to 30 s on a loaded machine
                juce::Thread::sleep(100);
            if (ready(number))
                return;
            server.kill();
        }
        name.clear();
    }
    ~VirtualDisplay()
    {
        if (server.isRunning())
            server.kill();
    }
    bool isRunning() const { return name.isNotEmpty(); }
    const juce::String& getName() const { return name; }

private:
    static bool ready(int number) { return juce::File("/tmp/.X11-unix/X" + juce::String(number)).exists(); }

    juce::ChildProcess server;
    juce::String name;
};

#ifdef TOVI_EDITOR_WINDOW_PATH
privateopt::Run openWindowTwice(const juce::File& optFolder, const juce::String& display,
                                const juce::File& shotPrefix)
{
    return privateopt::runWithOptFolder(optFolder, "DISPLAY=" + display + " exec '" +
                                                       TOVI_EDITOR_WINDOW_PATH + "' '" + TOVI_VST3_PATH +
                                                       "' '" + shotPrefix.getFullPathName() + "'");
}
#endif

juce::Image readPng(const juce::File& file)
{
    return juce::ImageFileFormat::loadFrom(file);
}
} // namespace

TEST(EditorWindowE2E, TheWindowOpensClosesAndReopensAtTheStoredZoom)
{
#ifndef TOVI_EDITOR_WINDOW_PATH
    GTEST_SKIP() << "built without the window program (no X11 development files)";
#else
    if (!commandExists("Xvfb") || !commandExists("unshare"))
        GTEST_SKIP() << "Xvfb or unshare is not installed";

    // The scratch's root stands in for /opt.
    const storage_test::TempDataFolder scratch;
    const auto& opt = scratch.getRoot();
    ASSERT_NE(opt, juce::File{});
    if (!privateopt::namespacesAvailable(opt))
        GTEST_SKIP() << "no private mount namespace here";
    VirtualDisplay display;
    if (!display.isRunning())
        GTEST_SKIP() << "Xvfb did not start";

    const auto dataFolder = scratch.getDataFolder();
    ASSERT_TRUE(privateopt::layOutDataFolder(dataFolder, juce::File(TOVI_GENERATED_DATA_DIR)));

    const auto shots = juce::File(TOVI_SCREENSHOT_DIR);
    // Headless snapshot tests may be creating the folder above it at the same moment.
    shots.createDirectory();
    ASSERT_TRUE(shots.isDirectory());

    struct Case
    {
        const char* zoom; // stored percent, or null for none
        const char* shotName;
        int width, height;
    };
    const Case cases[] = {{nullptr, "window_100", 1024, 335}, {"150", "window_150", 1536, 502}};
    for (const auto& c : cases)
    {
        {
            SettingsStore settings("Tovi", dataFolder);
            if (c.zoom != nullptr)
                settings.getProperties().setValue("Zoom", c.zoom);
            else
                settings.getProperties().removeValue("Zoom");
            ASSERT_TRUE(settings.getProperties().save());
        }
        const auto prefix = shots.getChildFile(c.shotName);
        const auto run = openWindowTwice(opt, display.getName(), prefix);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        const juce::String size = juce::String(c.width) + " x " + juce::String(c.height);
        EXPECT_TRUE(run.output.contains("opened 1: " + size + " at " + size)) << run.output;
        EXPECT_TRUE(run.output.contains("opened 2: " + size + " at " + size)) << run.output;

        // The screenshots show the design filling the window at its zoom: the faces of the singers'
        // list at its left and the room list at its right are light where the design puts them.
        const float zoomScale = (float)c.width / 1024.0f;
        for (int opening : {1, 2})
        {
            const auto shot =
                readPng(juce::File(prefix.getFullPathName() + "-" + juce::String(opening) + ".png"));
            ASSERT_TRUE(shot.isValid()) << c.shotName << " " << opening;
            EXPECT_EQ(shot.getWidth(), c.width);
            EXPECT_EQ(shot.getHeight(), c.height);
            for (const auto& designPoint :
                 {juce::Point<float>(150.0f, 88.0f), juce::Point<float>(910.0f, 84.0f)})
            {
                const auto at = (designPoint * zoomScale).roundToInt();
                EXPECT_GT(shot.getPixelAt(at.x, at.y).getBrightness(), 0.6f)
                    << c.shotName << " " << opening << " at " << at.toString();
            }
        }
    }
#endif
}
