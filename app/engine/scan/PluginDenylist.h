#pragma once

#include "app/engine/hosting/PluginHost.h"
#include "app/engine/scan/PluginHealthStore.h"

namespace mirelo
{
/** The known-plug-in list, "plugins.xml" in the user data folder. */
juce::File knownPluginsFile();

/** The scan's health store file, "plugin-health.xml" in the user data folder. */
juce::File pluginHealthFile();

/** Why a plug-in the scanner denylisted is not loaded; empty when it is allowed. */
juce::String denylistRefusal (PluginHealthStore& health, const juce::PluginDescription& description);

/** Makes the host refuse every plug-in the health store denylists. health outlives host's use. */
void installDenylistCheck (PluginHost& host, PluginHealthStore& health);
} // namespace mirelo
