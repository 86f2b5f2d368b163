/*
 * Turns a staged WAV into a project sample, either as a new sampler channel with a part in a
 * pattern or as the new sound of an existing sampler. Both edits validate the import, then let
 * chooseAsset decide whether an asset with the same digest can be shared. The tree changes that
 * follow sit in one transaction, and the outcome, including refusals, is returned in a
 * SampleAssignResult.
 */
#include "app/project/document/ProjectDocument.h"
#include "app/project/media/StagedWavAsset.h"

namespace mirelo
{
namespace
{
const char* const invalidImportMessage = "The prepared WAV import is invalid.";

/** The asset a staged WAV maps to: an audio asset with the same digest when there is one, else a
    fresh id for a new asset. */
struct AssetChoice
{
    juce::String id;
    // When true, the id already names a node in ASSETS and the caller must not append another.
    bool reused = false;
};

AssetChoice chooseAsset (const juce::ValueTree& project, const StagedWavFile& import)
{
    const auto assets = project.getChildWithName (ids::ASSETS);
    // The digest is lowercased once, so the search and the new id both work from the same
    // spelling.
    const auto hash = import.sha256.toLowerCase();
    if (auto existing = findAudioAssetBySha256 (assets, hash); existing.isValid())
        return { existing[ids::id].toString(), true };
    return { makeUniqueAssetId (assets, hash), false };
}

/** "Inst " and a positive decimal number: the name a rack row gets until it is given a real one. */
bool isAutomaticInstrumentName (const juce::String& name)
{
    // "Inst 7" and "Inst 007" count as automatic; "Inst 0", "Inst 1b" and "Inst" alone do not.
    if (!name.startsWith ("Inst "))
        return false;
    const auto digits = name.substring (5);
    // Any non-zero digit makes the value positive, however long the run is.
    return digits.isNotEmpty() && digits.containsOnly ("0123456789") && digits.containsAnyOf ("123456789");
}

SampleAssignResult refusal (const juce::String& message)
{
    SampleAssignResult result;
    result.error = message;
    return result;
}
} // namespace

SampleAssignResult ProjectDocument::addSampledInstrument (const juce::ValueTree& pattern,
                                                          const StagedWavFile& import)
{
    if (!isNodeInProject (tree, pattern, ids::PATTERN))
        return refusal ("The target pattern is no longer part of this project.");
    if (!isValidStagedWav (import))
        return refusal (invalidImportMessage);

    const auto asset = chooseAsset (tree, import);
    // The number of channels before this one sets both the fallback name and the root note. With
    // two present, the new one is "Sampler 3" on note 38; from 91 channels on, the note stays at
    // 127.
    const int count = getOrCreateChild (tree, ids::CHANNELS).getNumChildren();
    auto name = import.displayName.trim();
    if (name.isEmpty())
        name = "Sampler " + juce::String (count + 1);
    const auto channelId = newChannelId (tree);

    SampleAssignResult result;
    undoManager->beginNewTransaction ("Add sampled instrument");
    if (!asset.reused)
    {
        getOrCreateChild (tree, ids::ASSETS).appendChild (makeAssetFromStagedWav (asset.id, import), undo());
        result.assetAdded = true;
    }
    // Successive sampled instruments land on successive notes from 36 up.
    const int rootNote = juce::jlimit (0, 127, count + 36);
    result.channel = addChannel (channelId, name, asset.id, rootNote, findMasterStripId (tree));
    findOrAddPart (pattern, channelId);
    result.ok = result.changed = true;
    result.assetId = asset.id;
    return result;
}

SampleAssignResult ProjectDocument::setSample (const juce::ValueTree& channel, const StagedWavFile& import)
{
    if (!isNodeInProject (tree, channel, ids::CHANNEL))
        return refusal ("The target instrument is no longer part of this project.");
    auto instrument = channel.getChildWithName (ids::INSTRUMENT);
    // A channel without an INSTRUMENT child is refused here too, since reading from an invalid
    // tree gives an empty kind.
    if (instrument[ids::kind].toString() != "sampler")
        return refusal ("Samples can only be assigned to Sampler instruments.");
    if (!isValidStagedWav (import))
        return refusal (invalidImportMessage);

    const auto asset = chooseAsset (tree, import);
    const auto currentName = channel[ids::name].toString();
    const auto importName = import.displayName.trim();
    // Only an automatic name gives way to the file's name; one the user has chosen is kept.
    const bool renameDue =
        isAutomaticInstrumentName (currentName) && importName.isNotEmpty() && importName != currentName;

    SampleAssignResult result;
    result.ok = true;
    result.assetId = asset.id;
    result.channel = channel;
    // The same sample with no rename due is a success that changes nothing, so it returns before a
    // transaction is opened.
    if (asset.reused && instrument[ids::asset].toString() == asset.id && !renameDue)
        return result;

    undoManager->beginNewTransaction ("Set sample");
    if (!asset.reused)
    {
        getOrCreateChild (tree, ids::ASSETS).appendChild (makeAssetFromStagedWav (asset.id, import), undo());
        result.assetAdded = true;
    }
    instrument.setProperty (ids::asset, asset.id, undo());
    // Shares the transaction with the new sample, so one undo restores the old sound and the old
    // name together.
    if (renameDue)
        juce::ValueTree (channel).setProperty (ids::name, importName, undo());
    result.changed = true;
    return result;
}
} // namespace mirelo
