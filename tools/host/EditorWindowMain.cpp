// Opens the built plug-in's window in a real X display: loads the VST3 module, opens its editor in a
// desktop window, lets it run, grabs the screen into a PNG, closes it and opens it once more.
//
//   tovi_editor_window <module.vst3> <screenshot prefix> [idle seconds]
//
// Prints "opened <n>: <width> x <height> at <width> x <height>" for every opening, the host's window in
// its own pixels and then in the screen's, and exits with 0 when
// both openings succeeded. Meant for Xvfb, where no window manager runs.
//
// With idle seconds, it then measures what an idle window costs: the process's CPU time while the
// editor is open and nothing plays or moves, and for as long again with it closed, printed as
// "idle open: <percent> % of a core" and "idle closed: <percent> % of a core".

#include "OfflineHost.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <sys/resource.h>

#include <cstdlib>
#include <iostream>

namespace
{
// Without a window manager some requests fail (atoms and properties a window manager would provide);
// Xlib's default handler would end the program at the first, so they are counted and ignored.
int ignoredXErrors = 0;

int countXError(Display*, XErrorEvent*)
{
    ++ignoredXErrors;
    return 0;
}

// The screen's pixels inside area, read back from the X server: what a user would see.
juce::Image grabScreen(juce::Rectangle<int> area)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return {};
    juce::Image image;
    if (XImage* pixels = XGetImage(display, DefaultRootWindow(display), area.getX(), area.getY(),
                                   (unsigned)area.getWidth(), (unsigned)area.getHeight(), AllPlanes, ZPixmap))
    {
        image = juce::Image(juce::Image::RGB, area.getWidth(), area.getHeight(), false);
        juce::Image::BitmapData out(image, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
            {
                const auto p = (juce::uint32)XGetPixel(pixels, x, y);
                out.setPixelColour(
                    x, y, juce::Colour((juce::uint8)(p >> 16), (juce::uint8)(p >> 8), (juce::uint8)p));
            }
        XDestroyImage(pixels);
    }
    XCloseDisplay(display);
    return image;
}

bool writePng(const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat png;
    return out.openedOk() && image.isValid() && png.writeImageToStream(image, out);
}

bool sameImage(const juce::Image& a, const juce::Image& b)
{
    if (!a.isValid() || !b.isValid() || a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                return false;
    return true;
}

// Lets the message loop run until the window shows a picture other than the screen under it and that
// picture has settled (two grabs in a row alike), so a loaded machine's slow first paint is waited
// for; gives up after a generous while.
void waitForSettledPicture(juce::Component& editor, const juce::Image& screenBefore)
{
    const double giveUp = juce::Time::getMillisecondCounterHiRes() + 60000.0;
    juce::Image last;
    while (juce::Time::getMillisecondCounterHiRes() < giveUp)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil(250);
        auto* peer = editor.getPeer();
        if (peer == nullptr || !editor.isShowing())
            continue;
        auto shot = grabScreen(peer->getBounds().withPosition(0, 0));
        if (!sameImage(shot, screenBefore) && sameImage(shot, last))
            return;
        last = shot;
    }
}

bool openOnce(juce::AudioPluginInstance& plugin, int opening, const juce::String& prefix)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor(plugin.createEditorIfNeeded());
    if (editor == nullptr)
    {
        std::cout << "no editor\n";
        return false;
    }
    editor->setTopLeftPosition(0, 0);
    editor->addToDesktop(0);
    // The window exists but is not shown yet: what lies where it will show.
    const auto* hidden = editor->getPeer();
    const auto screenBefore =
        hidden != nullptr ? grabScreen(hidden->getBounds().withPosition(0, 0)) : juce::Image();
    editor->setVisible(true);
    waitForSettledPicture(*editor, screenBefore);

    auto* peer = editor->getPeer();
    if (peer == nullptr)
    {
        std::cout << "no window\n";
        return false;
    }
    const auto physical = (editor->getScreenBounds().toDouble() * peer->getPlatformScaleFactor() *
                           juce::Desktop::getInstance().getGlobalScaleFactor())
                              .toNearestInt();
    std::cout << "opened " << opening << ": " << editor->getWidth() << " x " << editor->getHeight() << " at "
              << physical.getWidth() << " x " << physical.getHeight() << "\n";

    const auto shot = grabScreen(peer->getBounds().withPosition(0, 0));
    const juce::File file(prefix + "-" + juce::String(opening) + ".png");
    std::cout << "screenshot " << shot.getWidth() << " x " << shot.getHeight() << " "
              << (writePng(shot, file) ? "written" : "not written") << "\n";

    plugin.editorBeingDeleted(editor.get());
    editor.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(200);
    return true;
}

// The process's user and system CPU time so far, in seconds.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return (double)t.tv_sec + (double)t.tv_usec / 1.0e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// CPU time over wall time since it started, in percent of one core.
class CoreShare
{
public:
    CoreShare() : cpuStart(cpuSeconds()), wallStart(juce::Time::getMillisecondCounterHiRes()) {}

    double percent() const
    {
        const double wall = (juce::Time::getMillisecondCounterHiRes() - wallStart) / 1000.0;
        return wall > 0.0 ? 100.0 * (cpuSeconds() - cpuStart) / wall : 0.0;
    }

private:
    double cpuStart, wallStart;
};

// Runs the message loop the way a host does, waiting for events rather than polling (which
// runDispatchLoopUntil does, at a cost that would hide the editor's): the editor open and idle for
// `seconds`, then closed for as long. It ends the loop, so it must be the program's last step.
bool measureIdle(juce::AudioPluginInstance& plugin, double seconds)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor(plugin.createEditorIfNeeded());
    if (editor == nullptr)
        return false;
    editor->setTopLeftPosition(0, 0);
    editor->addToDesktop(0);
    editor->setVisible(true);

    const int span = juce::roundToInt(seconds * 1000.0);
    constexpr int settle = 1000; // the first paints, image decoding and closing are not idle time
    std::unique_ptr<CoreShare> share;
    using juce::Timer;
    Timer::callAfterDelay(
        settle,
        [&]
        {
            share = std::make_unique<CoreShare>();
            Timer::callAfterDelay(
                span,
                [&]
                {
                    std::cout << "idle open: " << share->percent() << " % of a core" << std::endl;
                    plugin.editorBeingDeleted(editor.get());
                    editor.reset();
                    Timer::callAfterDelay(settle,
                                          [&]
                                          {
                                              share = std::make_unique<CoreShare>();
                                              Timer::callAfterDelay(
                                                  span,
                                                  [&]
                                                  {
                                                      std::cout << "idle closed: " << share->percent()
                                                                << " % of a core" << std::endl;
                                                      juce::MessageManager::getInstance()->stopDispatchLoop();
                                                  });
                                          });
                });
        });
    juce::MessageManager::getInstance()->runDispatchLoop();
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::cerr << "usage: tovi_editor_window <module.vst3> <screenshot prefix>\n";
        return 2;
    }
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    XSetErrorHandler(countXError);

    OfflineHost host;
    juce::String error;
    if (!host.load(juce::File(juce::String(argv[1])), 48000.0, 512, error))
    {
        std::cerr << error << "\n";
        return 1;
    }
    auto& plugin = *host.getPlugin();
    bool ok = openOnce(plugin, 1, argv[2]) && openOnce(plugin, 2, argv[2]);
    if (ok && argc > 3)
        ok = measureIdle(plugin, juce::jlimit(1.0, 600.0, std::strtod(argv[3], nullptr)));
    std::cout << ignoredXErrors << " X errors ignored\n";
    return ok ? 0 : 1;
}
