// Building blocks of the channel, pattern and note edits: no checks beyond what a caller cannot
// do itself, and no transaction of their own. Nodes are filled first so only the insertion is
// recorded.

#include "app/project/document/ProjectDocument.h"

namespace mirelo
{
namespace
{
// The channel comes back detached and without an instrument, which the caller appends. An empty
// mixerId leaves the mixer property out.
juce::ValueTree makeChannel (const juce::String& id, const juce::String& name, const juce::String& mixerId)
{
    juce::ValueTree channel (ids::CHANNEL);
    channel.setProperty (ids::id, id, nullptr);
    channel.setProperty (ids::name, name, nullptr);
    if (mixerId.isNotEmpty())
        channel.setProperty (ids::mixer, mixerId, nullptr);
    return channel;
}

// Shared by addPluginChannel and setInstrumentPlugin, so a new channel and a changed one get the
// same instrument node.
juce::ValueTree makePluginInstrument (const juce::String& uid)
{
    juce::ValueTree instrument (ids::INSTRUMENT);
    instrument.setProperty (ids::kind, "plugin", nullptr);
    instrument.setProperty (ids::uid, uid, nullptr);
    return instrument;
}
} // namespace

// The caller must pass an id no other pattern has, since clips find their pattern by it. An empty
// color is left out, not stored as empty text.
juce::ValueTree ProjectDocument::addPattern (const juce::String& id, const juce::String& name,
                                             juce::int64 lengthTicks, const juce::String& color)
{
    juce::ValueTree pattern (ids::PATTERN);
    pattern.setProperty (ids::id, id, nullptr);
    pattern.setProperty (ids::name, name, nullptr);
    pattern.setProperty (ids::length, lengthTicks, nullptr);
    if (color.isNotEmpty())
        pattern.setProperty (ids::color, color, nullptr);
    getOrCreateChild (tree, ids::PATTERNS).appendChild (pattern, undo());
    return pattern;
}

// Neither the id nor assetId is looked up here, so the caller must know that the first is free and
// the second exists.
juce::ValueTree ProjectDocument::addChannel (const juce::String& id, const juce::String& name,
                                             const juce::String& assetId, int rootNote,
                                             const juce::String& mixerId)
{
    auto channel = makeChannel (id, name, mixerId);
    juce::ValueTree instrument (ids::INSTRUMENT);
    instrument.setProperty (ids::kind, "sampler", nullptr);
    instrument.setProperty (ids::asset, assetId, nullptr);
    instrument.setProperty (ids::rootNote, rootNote, nullptr);
    // Attached while the channel is still outside the project, so the channel arrives complete and
    // one undo takes both away.
    channel.appendChild (instrument, nullptr);
    getOrCreateChild (tree, ids::CHANNELS).appendChild (channel, undo());
    return channel;
}

juce::ValueTree ProjectDocument::addPluginChannel (const juce::String& id, const juce::String& name,
                                                   const juce::String& uid, const juce::String& mixerId)
{
    auto channel = makeChannel (id, name, mixerId);
    channel.appendChild (makePluginInstrument (uid), nullptr);
    getOrCreateChild (tree, ids::CHANNELS).appendChild (channel, undo());
    return channel;
}

// Returns the part that already exists for the channel, so repeated calls do not add a second one.
// A pattern outside the project gives an invalid tree.
juce::ValueTree ProjectDocument::findOrAddPart (const juce::ValueTree& pattern, const juce::String& channelId)
{
    if (!isNodeInProject (tree, pattern, ids::PATTERN))
        return {};

    for (auto child : pattern)
        if (child.hasType (ids::PART) && child[ids::channel].toString() == channelId)
            return child;

    juce::ValueTree part (ids::PART);
    part.setProperty (ids::channel, channelId, nullptr);
    part.setProperty (ids::sourceKind, "inline", nullptr);
    part.appendChild (juce::ValueTree (ids::NOTES), nullptr);
    // The temporary is a second handle to the same node, not a copy of its content; it is needed
    // because appendChild cannot be called on a const tree.
    juce::ValueTree (pattern).appendChild (part, undo());
    return part;
}

// Stores the values unchecked, so the caller keeps them within the ranges given for NoteRecord.
// Notes stay in the order they were added, not sorted by t.
juce::ValueTree ProjectDocument::addNote (juce::ValueTree part, juce::int64 t, int d, int n, int v)
{
    juce::ValueTree note (ids::NOTE);
    note.setProperty (ids::t, t, nullptr);
    note.setProperty (ids::d, d, nullptr);
    note.setProperty (ids::n, n, nullptr);
    note.setProperty (ids::v, v, nullptr);
    getOrCreateChild (part, ids::NOTES).appendChild (note, undo());
    return note;
}

// Swaps the whole INSTRUMENT node, so a sampler's asset and rootNote do not linger on the plugin.
// Removal and insertion are recorded separately; the caller must have one transaction open for
// both, or an undo could leave the channel without an instrument.
bool ProjectDocument::setInstrumentPlugin (const juce::ValueTree& channel, const juce::String& uid)
{
    if (!isNodeInProject (tree, channel, ids::CHANNEL) || uid.isEmpty())
        return false;

    juce::ValueTree target (channel);
    auto old = target.getChildWithName (ids::INSTRUMENT);
    if (old.isValid())
        target.removeChild (old, undo());
    // Runs even when there was no instrument to remove, so a channel that lacked one gains it.
    target.appendChild (makePluginInstrument (uid), undo());
    return true;
}
} // namespace mirelo
