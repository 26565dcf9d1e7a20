#pragma once

#include <juce_core/juce_core.h>

#if JUCE_LINUX
#include <sys/inotify.h>
#include <unistd.h>

// Records which entries directly inside a folder are opened while it lives (Linux only): a file that
// must be refused without being read shows up here when it was opened anyway.
class OpenWatch
{
public:
    explicit OpenWatch(const juce::File& folder) : descriptor(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (descriptor >= 0)
            watch = inotify_add_watch(descriptor, folder.getFullPathName().toRawUTF8(), IN_OPEN);
    }

    ~OpenWatch()
    {
        if (descriptor >= 0)
            ::close(descriptor);
    }

    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;

    bool isWatching() const noexcept { return descriptor >= 0 && watch >= 0; }

    // The names opened since the last call (the folder itself, opened to list it, is not named).
    juce::StringArray namesOpened()
    {
        juce::StringArray names;
        alignas(inotify_event) char buffer[8192];

        for (;;)
        {
            const auto numRead = ::read(descriptor, buffer, sizeof(buffer));

            if (numRead <= 0)
                break;

            for (auto* p = buffer; p < buffer + numRead;)
            {
                const auto* event = reinterpret_cast<const inotify_event*>(p);

                if (event->len > 0)
                    names.addIfNotAlreadyThere(juce::String::fromUTF8(event->name));

                p += sizeof(inotify_event) + event->len;
            }
        }

        return names;
    }

private:
    int descriptor = -1;
    int watch = -1;
};
#endif
