#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace mirelo
{
/** Where a plug-in scan looks for one format's plug-ins, given to the scan by its owner. */
using PluginSearchPath = std::function<juce::FileSearchPath (juce::AudioPluginFormat&)>;

/** What the application scans: the format's own default locations (for VST3 on Linux the user's
    ~/.vst3, /usr/lib/vst3 and /usr/local/lib/vst3). */
juce::FileSearchPath applicationPluginSearchPath (juce::AudioPluginFormat& format);
} // namespace mirelo
