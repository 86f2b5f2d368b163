/*
 * Ties a window's lifetime in the registry, and on Windows in the message hook, to that of one
 * forwarder object. The hook and the 50 ms timer both work on the same registration, whose key
 * callbacks lead to the two stored ones.
 */
#include "app/views/plugin/PluginKeyForwarder.h"

#include <algorithm>
#include <vector>

namespace mirelo
{
namespace
{
// Holds plain pointers without owning them: each forwarder adds itself when constructed and
// removes itself when destroyed.
std::vector<const PluginKeyForwarder*>& registry()
{
    static std::vector<const PluginKeyForwarder*> forwarders;
    return forwarders;
}
} // namespace

PluginKeyForwarder::PluginKeyForwarder (juce::Component& windowToWatch, Callback firstCallback,
                                        Callback secondCallback)
    : window (windowToWatch)
    , first (std::move (firstCallback))
    , second (std::move (secondCallback))
{
    registry().push_back (this);
#if JUCE_WINDOWS
    registration = std::make_unique<key_forwarding::Registration>();
    registration->window = &window;
    // The callback's bool result is not used, because the hook passes the message on either way.
    registration->keys.onKeyDown = [this] (const juce::KeyPress& key)
    {
        if (first != nullptr)
            first (key);
    };
    registration->keys.onKeyUp = [this] (const juce::KeyPress& key)
    {
        if (second != nullptr)
            second (key);
    };
    // Comes after both callbacks are set, so the first message already finds them.
    key_forwarding::registerWindow (*registration);
    startTimer (50);
#endif
}

PluginKeyForwarder::~PluginKeyForwarder()
{
    // The timer callback uses the registration, so it is stopped before that is withdrawn.
    stopTimer();
#if JUCE_WINDOWS
    key_forwarding::unregisterWindow (*registration);
#endif
    auto& forwarders = registry();
    forwarders.erase (std::remove (forwarders.begin(), forwarders.end(), this), forwarders.end());
}

void PluginKeyForwarder::timerCallback()
{
#if JUCE_WINDOWS
    key_forwarding::pollHeldKeys (*registration);
#endif
}

bool PluginKeyForwarder::isRegistered (const juce::Component* window)
{
    const auto& forwarders = registry();
    // Only addresses are compared, so null simply gives false.
    return std::any_of (forwarders.begin(), forwarders.end(),
                        [window] (const PluginKeyForwarder* f) { return &f->window == window; });
}
} // namespace mirelo
