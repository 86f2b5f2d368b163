#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace mirelo
{
/** The device menu in its effect mode: item 1 "Gain (built-in)", item 2 "Low-pass filter", the
    effect plug-ins of types sorted by name as items 100 + their index in sorted, then item 3 to
    scan ("Scan for plugins…" while types is empty, else "Rescan for plugins…"). */
juce::PopupMenu buildDeviceMenu (const juce::Array<juce::PluginDescription>& types,
                                 juce::Array<juce::PluginDescription>& sorted);
} // namespace mirelo
