#pragma once

#include "app/engine/scan/PluginSearchPath.h"

namespace mirelo::testing
{
/** A scan that looks in this one folder, whatever the format, and nowhere else: never in the
    machine's or the user's plug-in folders. */
inline PluginSearchPath onlyIn (const juce::File& folder)
{
    return [folder] (juce::AudioPluginFormat&)
    {
        juce::FileSearchPath path;
        path.add (folder);
        return path;
    };
}

/** A scan that looks nowhere. */
inline PluginSearchPath noPluginFolders()
{
    return [] (juce::AudioPluginFormat&) { return juce::FileSearchPath(); };
}
} // namespace mirelo::testing
