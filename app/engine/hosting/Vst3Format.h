#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace mirelo
{
/** Adds JUCE's VST3 hosting to the manager, the one format the suite hosts. */
void addVst3Format (juce::AudioPluginFormatManager& formats);
} // namespace mirelo
