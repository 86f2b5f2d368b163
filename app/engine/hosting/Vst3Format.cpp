/*
 * Registers a VST3 format object, which the manager then owns.
 */
#include "app/engine/hosting/Vst3Format.h"

namespace mirelo
{
void addVst3Format (juce::AudioPluginFormatManager& formats)
{
    formats.addFormat (new juce::VST3PluginFormat());
}
} // namespace mirelo
