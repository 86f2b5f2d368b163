#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <unordered_map>

// Texts that tell the device pool whether a cached device or decoded asset still matches the
// document. Each carries the document identity, so entries made for one document never match
// another. Message thread, like every tree read.

namespace mirelo
{
/** The INSERT's "id" when it has one; otherwise parentId:index:uid, which changes whenever the
    insert moves. */
juce::String insertKey (const juce::ValueTree& insert);

/** From the CHANNEL's INSTRUMENT: doc:sampler:asset:hash:rootNote, doc:plugin:uid:state, or
    doc:kind for every other kind ("none" when absent). */
juce::String instrumentSignature (const juce::ValueTree& channel, juce::int64 document);

/** doc:assetId:hashValue of an ASSET. */
juce::String assetFingerprint (const juce::ValueTree& asset, juce::int64 document);

/** The first ASSET under the project's ASSETS with that id; invalid when there is none. */
juce::ValueTree findAsset (const juce::ValueTree& project, const juce::String& assetId);

/** The children of that type by their "id", the first of each id, as a lookup would find it. */
std::unordered_map<juce::String, juce::ValueTree> childrenById (const juce::ValueTree& container,
                                                                const juce::Identifier& type);
} // namespace mirelo
