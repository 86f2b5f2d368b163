#include "plugin/TextInputWatcher.h"

#include "platform/TextInputWindowMark.h"

#include <atomic>

namespace corvane::plugin
{
void Watcher::globalFocusChanged (juce::Component* focusedComponent)
{
    void* focusWindow = nullptr;
    bool isTextInput = false;
    if (auto* target = dynamic_cast<juce::TextInputTarget*> (focusedComponent))
    {
        isTextInput = target->isTextInputActive();
        if (auto* peer = focusedComponent->getPeer())
            focusWindow = peer->getNativeHandle();
    }

    if (markedWindow != nullptr && (!isTextInput || focusWindow != markedWindow))
    {
        platform::clearTextInputMark (markedWindow);
        markedWindow = nullptr;
    }

    if (isTextInput && focusWindow != nullptr && focusWindow != markedWindow)
    {
        // Remembered even when marking failed, so the next focus change still tries to clear it.
        platform::setTextInputMark (focusWindow);
        markedWindow = focusWindow;
    }
}

namespace
{
/** Owns the module's watcher. JUCE deletes it when the module's JUCE shuts down, before the
    desktop that it unregisters from; a later start-up of JUCE in the same module installs anew. */
class WatcherInstallation : public juce::DeletedAtShutdown
{
public:
    WatcherInstallation() { juce::Desktop::getInstance().addFocusChangeListener (&watcher); }

    ~WatcherInstallation() override
    {
        juce::Desktop::getInstance().removeFocusChangeListener (&watcher);
        current = nullptr;
    }

    static inline std::atomic<WatcherInstallation*> current { nullptr };

private:
    Watcher watcher;
};
} // namespace

void installTextInputWatcher()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (WatcherInstallation::current.load() != nullptr)
        return;

    // The desktop first, so that it is registered for deletion before the installation is.
    juce::Desktop::getInstance();
    WatcherInstallation::current = new WatcherInstallation();
}

void installTextInputWatcherAsync()
{
    juce::MessageManager::callAsync ([] { installTextInputWatcher(); });
}
} // namespace corvane::plugin
