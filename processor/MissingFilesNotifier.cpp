/*
 * Provides the default notifier as one shared instance that posts an alert to the message thread.
 * It posts nothing when no message manager exists yet, and once the callback runs it shows nothing
 * when no primary display is present.
 */
#include "processor/MissingFilesNotifier.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
class MessageBoxNotifier final : public MissingFilesNotifier
{
public:
    void notifyMissingFiles() override
    {
        if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
            return;

        juce::MessageManager::callAsync(
            []
            {
                if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
                    return;
                juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::NoIcon, title, message);
            });
    }
};
} // namespace

MissingFilesNotifier& MissingFilesNotifier::getMessageBox()
{
    static MessageBoxNotifier notifier;
    return notifier;
}
