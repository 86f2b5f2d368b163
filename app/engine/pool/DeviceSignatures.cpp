/*
 * Turns parts of the document tree into comparison strings and looks up tree children by id. A
 * device or sample cached under one of these strings counts as stale once the string built from
 * the tree differs. Sampler signatures and asset fingerprints both contain the asset's hashValue,
 * so replaced audio changes both.
 */
#include "app/engine/pool/DeviceSignatures.h"

#include "app/project/document/ProjectIds.h"

namespace mirelo
{
juce::String insertKey (const juce::ValueTree& insert)
{
    const auto id = insert[ids::id].toString();
    if (id.isNotEmpty())
        return id;
    const auto parent = insert.getParent();
    // The third child of strip "mix-master" gives "mix-master:2:builtin:gain".
    return parent[ids::id].toString() + ":" + juce::String (parent.indexOf (insert)) + ":" +
           insert[ids::uid].toString();
}

juce::String instrumentSignature (const juce::ValueTree& channel, juce::int64 document)
{
    const auto instrument = channel.getChildWithName (ids::INSTRUMENT);
    const auto kind = instrument.getProperty (ids::kind, "none").toString();
    const auto doc = juce::String ((juce::uint64) document) + ":";
    if (kind == "sampler")
    {
        const auto assetId = instrument[ids::asset].toString();
        const auto asset = findAsset (channel.getRoot(), assetId);
        // An unknown asset yields an empty hash, so the signature changes when the asset arrives.
        // A missing rootNote reads as 60, so writing 60 explicitly changes nothing.
        return doc + "sampler:" + assetId + ":" + asset[ids::hashValue].toString() + ":" +
               instrument.getProperty (ids::rootNote, 60).toString();
    }
    if (kind == "plugin")
        return doc + "plugin:" + instrument[ids::uid].toString() + ":" + instrument[ids::state].toString();
    return doc + kind;
}

juce::String assetFingerprint (const juce::ValueTree& asset, juce::int64 document)
{
    return juce::String ((juce::uint64) document) + ":" + asset[ids::id].toString() + ":" +
           asset[ids::hashValue].toString();
}

juce::ValueTree findAsset (const juce::ValueTree& project, const juce::String& assetId)
{
    for (const auto& child : project.getChildWithName (ids::ASSETS))
        if (child.hasType (ids::ASSET) && child[ids::id].toString() == assetId)
            return child;
    return {};
}
std::unordered_map<juce::String, juce::ValueTree> childrenById (const juce::ValueTree& container,
                                                                const juce::Identifier& type)
{
    std::unordered_map<juce::String, juce::ValueTree> byId;
    // emplace ignores an id that is already present, which keeps the first child.
    for (const auto& child : container)
        if (child.hasType (type))
            byId.emplace (child[ids::id].toString(), child);
    return byId;
}
} // namespace mirelo
