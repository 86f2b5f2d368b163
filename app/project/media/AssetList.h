#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** The archive's asset list "assets.json" and the rules a valid asset record obeys. Any thread;
    nothing here keeps state. */
namespace mirelo
{
/** The "assets.json" object: one member per ASSET with an id, in child order, holding "kind",
    "sources", and "hash" and "audio" when the asset has them. "_localPath" is never written. */
juce::var assetsToJson (const juce::ValueTree& project);

/** A new ASSETS tree from a parsed "assets.json", or an invalid tree when the value is not an
    object, an asset is not an object, or its "sources" is not a non-empty array of objects each
    giving "rel" or "uri". The records are checked afterwards (isValidAssetRecord). */
juce::ValueTree assetsFromJson (const juce::var& json);

/** Void gives the fallback; anything else its 64-bit integer conversion. */
juce::int64 readInt64OrDefault (const juce::var& value, juce::int64 fallback);

/** True for an asset that is not "audio", for an audio asset with none of the five audio
    properties, and for one whose sample rate and channels are above 0 and frames and duration
    not negative. */
bool hasValidAudioInfo (const juce::ValueTree& asset);

/** A known kind (an absent kind reads "other"), valid audio information, and either no digest
    or a known algorithm with a hexadecimal value of exactly its length. */
bool isValidAssetRecord (const juce::ValueTree& asset);

/** False when a sampler instrument names an asset that does not exist, or an audio clip names
    none or one that does not exist; the check before every save. */
bool assetReferencesResolve (const juce::ValueTree& project);

/** The asset's kind as text, "other" when it has none. */
juce::String assetKind (const juce::ValueTree& asset);
} // namespace mirelo
