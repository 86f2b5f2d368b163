#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace corvane::drums
{
/** An installed kit as the scan finds it. */
struct InstalledKit
{
    juce::String name; ///< the folder's name
    juce::File path;
};

/** The pack folders under the user's "factory-library" and then the installed factory library
    that qDrums may load, each pack id once (the user's first), sorted by name in natural order
    ignoring case. Scans the disk on every call. Message thread. */
std::vector<InstalledKit> findInstalledKits();

/** The same over the given roots, in their order. */
std::vector<InstalledKit> findKitsIn (const std::vector<juce::File>& roots);

/** The display name of a drum kit folder (its "name", else the folder's name); none when the
    folder's "pack.json" does not describe a grid drum kit. Message thread. */
std::optional<juce::String> readKitName (const juce::File& packFolder);

/** The folder's "pack.json", parsed within the bounds of every outside file; void when missing
    or unreadable. */
juce::var readManifest (const juce::File& packFolder);
} // namespace corvane::drums
