/*
 * Turns an asset id into decoded audio by fetching the asset's bytes and then decoding them as
 * WAV.
 */
#include "app/engine/devices/SamplerAssetDecoding.h"

#include "app/project/media/AssetSource.h"
#include "app/project/wav/WavDecoding.h"

namespace mirelo
{
bool decodeSamplerAsset (const juce::ValueTree& project, const juce::File& mediaSourceArchive,
                         const juce::String& assetId, DecodedSample& out, juce::String& error)
{
    // Reset first, so an early return does not leave an earlier sample in out.
    out = DecodedSample {};
    if (assetId.isEmpty())
    {
        error = "The sampler has no assigned asset.";
        return false;
    }

    juce::MemoryBlock bytes;
    if (!resolveAssetSource (project, mediaSourceArchive, assetId, bytes, error))
        return false;

    const auto size = (int64_t) bytes.getSize();
    // The false makes the stream read bytes in place, so the block has to outlive the decoding.
    return decodeWav (std::make_unique<juce::MemoryInputStream> (bytes, false), size, out, error, 0.0);
}
} // namespace mirelo
