#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace mirelo
{
/** Hands key presses from a plug-in editor window to the application while that window is
    active. On Linux the editor's keys already reach JUCE's own windows, so nothing is hooked:
    the forwarder only registers the window and its two callbacks. Message thread. */
class PluginKeyForwarder
{
public:
    using Callback = std::function<bool (const juce::KeyPress&)>;

    PluginKeyForwarder (juce::Component& window, Callback first, Callback second);
    ~PluginKeyForwarder();

    /** Whether a forwarder is registered for the window. */
    static bool isRegistered (const juce::Component* window);

    const Callback& getFirst() const noexcept { return first; }
    const Callback& getSecond() const noexcept { return second; }

private:
    juce::Component& window;
    Callback first, second;

    JUCE_DECLARE_NON_COPYABLE (PluginKeyForwarder)
};
} // namespace mirelo
