#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace mirelo
{
/** One outside source named by the packs' "provenance.json" files, with the packs using it. A
    source is its (name, url) pair. */
struct SoundCredit
{
    juce::String name;
    juce::String url;
    juce::String licence;
    juce::String licenceUrl;
    juce::String attribution;
    juce::StringArray usedIn; ///< pack names, in the order found
};

/** The credits of every pack folder below the given library folders, those that ask for
    credit first, each group by name ignoring case. Reads the disk; message thread. */
std::vector<SoundCredit> collectSoundCredits (const juce::Array<juce::File>& libraryFolders);

/** The credits as the plain text of the credits page. */
juce::String formatSoundCredits (const std::vector<SoundCredit>& credits);

/** False for an empty licence, CC0, public domain and the maker's own material. */
bool needsAttribution (const juce::String& licence);

/** Appends every "origin" object and every object of an "origins" array found in value,
    without looking under "files". */
void collectProvenanceOrigins (const juce::var& value, juce::Array<juce::var>& origins);
} // namespace mirelo
