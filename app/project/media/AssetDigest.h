#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

/** Digest checks of asset bytes. Any thread. */
namespace mirelo
{
/** Whether the bytes match the digest recorded on the ASSET: true when hashAlgo or hashValue is
    empty; "sha256" and "md5" compare the hexadecimal digest ignoring case; any other
    algorithm never matches. */
bool verifyAssetHash (const juce::ValueTree& asset, const juce::MemoryBlock& bytes);

/** True when the ASSET records a SHA-256 digest (algorithm and value). */
bool hasSha256Digest (const juce::ValueTree& asset);

/** Whether the stream holds exactly expectedSize bytes that match the ASSET's digest. A digest
    other than "sha256" or "md5", or half a digest, never matches; without a digest only the
    size is checked. Reads at most expectedSize + 1 bytes, so a stream longer than declared is
    refused without being read to its end. */
bool assetContentMatches (const juce::ValueTree& asset, juce::InputStream& stream, juce::int64 expectedSize);
} // namespace mirelo
