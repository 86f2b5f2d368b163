#include "app/views/plugin/PluginKeyForwarder.h"

#include <algorithm>
#include <vector>

namespace mirelo
{
namespace
{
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
}

PluginKeyForwarder::~PluginKeyForwarder()
{
    auto& forwarders = registry();
    forwarders.erase (std::remove (forwarders.begin(), forwarders.end(), this), forwarders.end());
}

bool PluginKeyForwarder::isRegistered (const juce::Component* window)
{
    const auto& forwarders = registry();
    return std::any_of (forwarders.begin(), forwarders.end(),
                        [window] (const PluginKeyForwarder* f) { return &f->window == window; });
}
} // namespace mirelo
