/*
 * Gives the scan the default folders each format reports itself.
 */
#include "app/engine/scan/PluginSearchPath.h"

namespace mirelo
{
juce::FileSearchPath applicationPluginSearchPath (juce::AudioPluginFormat& format)
{
    return format.getDefaultLocationsToSearch();
}
} // namespace mirelo
