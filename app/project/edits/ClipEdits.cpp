/*
 * Places, copies, duplicates and deletes clips on arrangement tracks. A clip is an ITEM that names
 * its pattern or asset by id in ref, so a copied clip plays the same pattern, and an independent
 * one needs a copied pattern under a new id. The two add methods leave the transaction to the
 * caller; the others check first and then begin their own, so a refusal leaves the undo history
 * alone.
 */
#include "app/project/document/ArrangementNodes.h"
#include "app/project/document/ProjectDocument.h"

namespace mirelo
{
namespace
{
// Eight hex digits can repeat, so it draws again until no pattern has the id.
juce::String newPatternId (const juce::ValueTree& patterns)
{
    for (;;)
        if (auto id = "pat-" + juce::Uuid().toString().substring (0, 8);
            !childWithId (patterns, id).isValid())
            return id;
}

// The match is exact, including case: "drums 2" does not block "Drums 2".
bool patternNameTaken (const juce::ValueTree& patterns, const juce::String& name)
{
    for (auto child : patterns)
        if (child[ids::name].toString() == name)
            return true;
    return false;
}

/** "Drums" gives "Drums 2", or "Drums 3" when that is taken. */
juce::String numberedCopyName (const juce::ValueTree& patterns, const juce::String& sourceName)
{
    // The number is added to the whole source name, so a copy of "Drums 2" is called "Drums 2 2".
    for (int n = 2;; ++n)
        if (auto name = sourceName + " " + juce::String (n); !patternNameTaken (patterns, name))
            return name;
}
} // namespace

juce::ValueTree ProjectDocument::addAudioClip (juce::ValueTree track, const juce::String& assetId,
                                               juce::int64 start, juce::int64 clipStart,
                                               juce::int64 clipLength, double gainDb)
{
    if (!isPlacedTrack (tree, track) || assetId.isEmpty() || start < 0 || clipStart < 0 || clipLength <= 0 ||
        !std::isfinite (gainDb))
        return {};

    const auto asset = childWithId (tree.getChildWithName (ids::ASSETS), assetId);
    if (!asset.hasType (ids::ASSET) || asset[ids::kind].toString() != "audio")
        return {};

    juce::ValueTree clip (ids::ITEM);
    clip.setProperty (ids::itemType, "audio", nullptr);
    clip.setProperty (ids::ref, assetId, nullptr);
    clip.setProperty (ids::start, start, nullptr);
    clip.setProperty (ids::clipStart, clipStart, nullptr);
    clip.setProperty (ids::clipLength, clipLength, nullptr);
    // 0 dB is left out, not stored, so a clip added here without the property has no gain change.
    if (gainDb != 0.0)
        clip.setProperty (ids::gain, gainDb, nullptr);

    track.appendChild (clip, undo());
    return clip;
}

// Checks none of its arguments, unlike addAudioClip: the caller must pass a track of the project
// and the id of an existing pattern.
juce::ValueTree ProjectDocument::addPatternClip (juce::ValueTree track, const juce::String& patternId,
                                                 juce::int64 start, juce::int64 length, bool loop)
{
    juce::ValueTree clip (ids::ITEM);
    clip.setProperty (ids::itemType, "pattern", nullptr);
    clip.setProperty (ids::ref, patternId, nullptr);
    clip.setProperty (ids::start, start, nullptr);
    clip.setProperty (ids::length, length, nullptr);
    clip.setProperty (ids::loop, loop, nullptr);

    track.appendChild (clip, undo());
    return clip;
}

juce::ValueTree ProjectDocument::copyClip (juce::ValueTree clip)
{
    if (!isPlacedClipOfType (tree, clip, "pattern") ||
        !childWithId (tree.getChildWithName (ids::PATTERNS), clip[ids::ref].toString()).isValid())
        return {};

    auto copy = clip.createCopy();
    auto track = clip.getParent();
    undoManager->beginNewTransaction ("Copy clip");
    // Next to the original in child order only; the start is copied too, so both clips sit at the
    // same tick until one is moved.
    track.addChild (copy, track.indexOf (clip) + 1, undo());
    return copy;
}

juce::ValueTree ProjectDocument::duplicateClipAsNewPattern (juce::ValueTree clip)
{
    if (!isPlacedClipOfType (tree, clip, "pattern"))
        return {};

    auto patterns = tree.getChildWithName (ids::PATTERNS);
    const auto source = childWithId (patterns, clip[ids::ref].toString());
    if (!source.hasType (ids::PATTERN))
        return {};

    const auto start = int64Property (clip, ids::start);
    const auto length = int64Property (clip, ids::length);
    // The duplicate starts where the original ends, so that sum must fit: start 960 and length 480
    // give 1440.
    if (start < 0 || length <= 0 || !sumFitsInt64 (start, length))
        return {};

    // A deep copy: parts and notes become independent, while the parts still name the same
    // channels.
    auto pattern = source.createCopy();
    const auto patternId = newPatternId (patterns);
    pattern.setProperty (ids::id, patternId, nullptr);
    pattern.setProperty (ids::name, numberedCopyName (patterns, source.getProperty (ids::name, "Pattern")),
                         nullptr);

    auto newClip = clip.createCopy();
    newClip.setProperty (ids::ref, patternId, nullptr);
    newClip.setProperty (ids::start, start + length, nullptr);

    auto track = clip.getParent();
    undoManager->beginNewTransaction ("Duplicate clip as new pattern");
    // The pattern goes in before the clip, so the clip's ref already resolves when the clip
    // appears in the tree.
    patterns.appendChild (pattern, undo());
    track.addChild (newClip, track.indexOf (clip) + 1, undo());
    return newClip;
}

bool ProjectDocument::deleteClip (juce::ValueTree clip)
{
    if (!isPlacedClip (tree, clip))
        return false;

    undoManager->beginNewTransaction ("Delete clip");
    removeFromParent (clip);
    return true;
}
} // namespace mirelo
