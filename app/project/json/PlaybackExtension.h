#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace mirelo
{
/** The "playback" block of the application's extensions: {"version": 1, "channels": {id: entry}}
    with one playback entry per channel with a non-empty id whose instrument is a hosted plug-in;
    void when there is none. Only reads the tree. */
juce::var playbackExtensionToJson (const juce::ValueTree& project);
} // namespace mirelo
