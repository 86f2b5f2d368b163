#include "app/project/document/ArrangementNodes.h"
#include "app/project/document/ProjectDocument.h"

#include <juce_cryptography/juce_cryptography.h>

#include <optional>

namespace mirelo
{
namespace
{
constexpr int hashReadBufferBytes = 1 << 16;

/** SHA-256 of the whole file as 64 lower-case hex digits; none when the file cannot be opened or
    a read fails part-way, so a short read never passes as the digest of the file. */
std::optional<juce::String> sha256OfFile (const juce::File& file)
{
    juce::FileInputStream input (file);
    if (!input.openedOk())
        return std::nullopt;

    juce::BufferedInputStream buffered (input, hashReadBufferBytes);
    const juce::SHA256 digest (buffered);
    if (input.getStatus().failed() || !input.isExhausted())
        return std::nullopt;
    return digest.toHexString().toLowerCase();
}
} // namespace

juce::ValueTree ProjectDocument::makeAudioAsset (const juce::String& assetId, const juce::File& mediaFile,
                                                 const juce::String& relativePath, double sampleRate,
                                                 int channels, juce::int64 frames, const juce::String& codec)
{
    // A rate that is not finite or does not round to a positive int has no usable stored form.
    const bool rateValid = std::isfinite (sampleRate) && sampleRate > 0.0 &&
                           sampleRate < static_cast<double> (std::numeric_limits<int>::max()) &&
                           juce::roundToInt (sampleRate) > 0;
    if (assetId.isEmpty() || !mediaFile.existsAsFile() || relativePath.isEmpty() || !rateValid ||
        channels <= 0 || frames < 0 ||
        childWithId (tree.getChildWithName (ids::ASSETS), ids::ASSET, assetId).isValid())
        return {};

    const auto hash = sha256OfFile (mediaFile);
    if (!hash)
        return {};
    auto assets = getOrCreateChild (tree, ids::ASSETS);

    juce::ValueTree asset (ids::ASSET);
    asset.setProperty (ids::id, assetId, nullptr);
    asset.setProperty (ids::kind, "audio", nullptr);
    asset.setProperty (ids::hashAlgo, "sha256", nullptr);
    asset.setProperty (ids::hashValue, *hash, nullptr);
    asset.setProperty (ids::sampleRate, juce::roundToInt (sampleRate), nullptr);
    asset.setProperty (ids::channels, channels, nullptr);
    asset.setProperty (ids::frames, frames, nullptr);
    asset.setProperty (ids::durationSec, static_cast<double> (frames) / sampleRate, nullptr);
    asset.setProperty (ids::codec, codec, nullptr);

    juce::ValueTree source (ids::SOURCE);
    source.setProperty (ids::rel, relativePath, nullptr);
    source.setProperty (ids::embedded, true, nullptr);
    source.setProperty (ids::localPath, mediaFile.getFullPathName(), nullptr);
    asset.appendChild (source, nullptr);

    assets.appendChild (asset, undo());
    return asset;
}
} // namespace mirelo
