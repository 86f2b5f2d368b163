/*
 * Turns a denylist entry in the health store into a refusal text and hooks that lookup into the
 * host; an empty text means the plug-in may load.
 */
#include "app/engine/scan/PluginDenylist.h"

#include "platform/UserDataFolder.h"

namespace mirelo
{
juce::File knownPluginsFile()
{
    return corvane::platform::userDataFolder().getChildFile ("plugins.xml");
}

juce::File pluginHealthFile()
{
    return corvane::platform::userDataFolder().getChildFile ("plugin-health.xml");
}

juce::String denylistRefusal (PluginHealthStore& health, const juce::PluginDescription& description)
{
    juce::String reason;
    if (!health.isDenylisted (description.fileOrIdentifier, &reason))
        return {};
    return description.name + " was not loaded: the plugin scanner denylisted it" +
           (reason.isNotEmpty() ? " (" + reason + ")" : juce::String()) +
           ". Replace the plugin and rescan to try it again.";
}

void installDenylistCheck (PluginHost& host, PluginHealthStore& health)
{
    // The lambda keeps a reference to health and asks it on each call, so a plug-in denylisted
    // later is refused without installing the check again.
    host.instantiationCheck = [&health] (const juce::PluginDescription& description)
    { return denylistRefusal (health, description); };
}
} // namespace mirelo
