#pragma once

#include <juce_core/juce_core.h>

// Tells the user that wavelet files are missing. The processor shows the one message box of the
// system through it; tests put a recorder in its place.
class MissingFilesNotifier
{
public:
    static constexpr const char* title = "Tovi: Missing files";
    static constexpr const char* message =
        "Tovi couldn't locate necessary external files. Please reinstall Tovi and restart the software.";

    virtual ~MissingFilesNotifier() = default;
    virtual void notifyMissingFiles() = 0;

    // The asynchronous message box; does nothing where there is no message thread or no display.
    static MissingFilesNotifier& getMessageBox();
};
