/*
 * Describes a staged WAV as an ASSET tree with one SOURCE child, and finds an id that no ASSET in
 * a given list carries. The id also forms the archive entry name, so it should be settled before
 * the asset is built. Neither function changes the list; appending the result is left to the
 * caller.
 */
#include "app/project/media/StagedWavAsset.h"

#include "app/project/document/ProjectIds.h"

namespace mirelo
{
namespace
{
bool hasAssetWithId (const juce::ValueTree& assets, const juce::String& id)
{
    for (const auto& child : assets)
        if (child.hasType (ids::ASSET) && child[ids::id].toString() == id)
            return true;
    return false;
}
} // namespace

juce::String makeUniqueAssetId (const juce::ValueTree& assets, const juce::String& digest)
{
    const auto base = "asset-" + digest.toLowerCase().substring (0, 16);
    auto id = base;
    // The bare id is tried first, so the second asset with the same 16 digits gets "-2". The
    // suffix is needed for equal content as well as for different digests that share their
    // beginning.
    for (int counter = 2; hasAssetWithId (assets, id); ++counter)
        id = base + "-" + juce::String (counter);
    return id;
}

juce::ValueTree makeAssetFromStagedWav (const juce::String& id, const StagedWavFile& staged)
{
    juce::ValueTree asset (ids::ASSET);
    asset.setProperty (ids::id, id, nullptr);
    asset.setProperty (ids::kind, "audio", nullptr);
    asset.setProperty (ids::hashAlgo, "sha256", nullptr);
    asset.setProperty (ids::hashValue, staged.sha256.toLowerCase(), nullptr);
    asset.setProperty (ids::sampleRate, juce::roundToInt (staged.sampleRate), nullptr);
    asset.setProperty (ids::channels, staged.channels, nullptr);
    asset.setProperty (ids::frames, (juce::int64) staged.frames, nullptr);
    // Uses the unrounded rate, which must not be zero, while the stored rate is rounded: 88200
    // frames at 44100.4 Hz store 44100 but last slightly under 2 seconds.
    asset.setProperty (ids::durationSec, (double) staged.frames / staged.sampleRate, nullptr);
    if (staged.codec.isNotEmpty())
        asset.setProperty (ids::codec, staged.codec, nullptr);

    juce::ValueTree source (ids::SOURCE);
    source.setProperty (ids::rel, "audio/" + id + ".wav", nullptr);
    source.setProperty (ids::embedded, true, nullptr);
    source.setProperty (ids::localPath, staged.file.getFullPathName(), nullptr);
    asset.appendChild (source, nullptr);
    return asset;
}
} // namespace mirelo
