#pragma once

#include "app/views/plugin/PluginKeyHook.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace mirelo
{
/** Hands key presses from a plug-in editor window to the application while that window is
    active. On Linux the editor's keys already reach JUCE's own windows, so nothing is hooked:
    the forwarder only registers the window and its two callbacks. On Windows the plug-in's child
    windows take the keys, so a message hook reports each press to the first callback and each
    release to the second, and a 50 ms poll releases keys whose key-up went elsewhere. Message
    thread. */
class PluginKeyForwarder : private juce::Timer
{
public:
    using Callback = std::function<bool (const juce::KeyPress&)>;

    PluginKeyForwarder (juce::Component& window, Callback first, Callback second);
    ~PluginKeyForwarder() override;

    /** Whether a forwarder is registered for the window. */
    static bool isRegistered (const juce::Component* window);

    const Callback& getFirst() const noexcept { return first; }
    const Callback& getSecond() const noexcept { return second; }

private:
    void timerCallback() override;

    juce::Component& window;
    Callback first, second;
    std::unique_ptr<key_forwarding::Registration> registration; ///< the hook's, on Windows only

    JUCE_DECLARE_NON_COPYABLE (PluginKeyForwarder)
};
} // namespace mirelo
