#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

namespace mirelo
{
/** The one way to an asset's bytes: the first SOURCE whose local file (at most 256 MiB) matches
    the asset's digest, else whose embedded entry in the archive does. On success the block
    holds the bytes and errorText is cleared; otherwise errorText names the asset ("Unknown
    asset: " or "No available source matched asset "). Sources with only an address are never
    used. Any thread, on a tree nobody changes meanwhile. */
bool resolveAssetSource (const juce::ValueTree& project, const juce::File& archiveFile,
                         const juce::String& assetId, juce::MemoryBlock& data, juce::String& errorText);
} // namespace mirelo
