/*
 * Sorts the digest recorded on an asset into none, usable or unusable, and compares it with bytes
 * held in memory or read from a stream. The stream check first refuses what can never match, then
 * hashes or merely counts the bytes, and last compares the distance read with the declared size.
 * Nothing is kept between calls, but the stream is left where reading stopped.
 */
#include "app/project/media/AssetDigest.h"

#include "app/project/document/ProjectIds.h"
#include "app/project/media/Sha256.h"

#include <juce_cryptography/juce_cryptography.h>

namespace mirelo
{
namespace
{
enum class Digest
{
    none,
    sha256,
    md5,
    unusable
};

Digest digestOf (const juce::ValueTree& asset)
{
    const auto algo = asset[ids::hashAlgo].toString();
    const auto value = asset[ids::hashValue].toString();
    if (algo.isEmpty() && value.isEmpty())
        return Digest::none;
    if (value.isNotEmpty() && algo == "sha256")
        return Digest::sha256;
    if (value.isNotEmpty() && algo == "md5")
        return Digest::md5;
    return Digest::unusable;
}

} // namespace

bool hasSha256Digest (const juce::ValueTree& asset)
{
    return digestOf (asset) == Digest::sha256;
}

bool verifyAssetHash (const juce::ValueTree& asset, const juce::MemoryBlock& bytes)
{
    const auto algo = asset[ids::hashAlgo].toString();
    const auto value = asset[ids::hashValue].toString();
    if (algo.isEmpty() || value.isEmpty())
        return true;
    if (algo == "sha256")
        return sha256Hex (bytes.getData(), bytes.getSize()).equalsIgnoreCase (value);
    if (algo == "md5")
        return juce::MD5 (bytes).toHexString().equalsIgnoreCase (value);
    return false;
}

bool assetContentMatches (const juce::ValueTree& asset, juce::InputStream& source, juce::int64 expectedSize)
{
    const auto digest = digestOf (asset);
    // Negative sizes must go before the + 1 below: -2 would become -1, which juce::MD5 takes as
    // reading to the end.
    if (expectedSize < 0 || digest == Digest::unusable)
        return false;

    // MD5 reads in small pieces; the buffer keeps each of them from reaching the file.
    juce::BufferedInputStream buffered (source, 65536);
    auto& stream = digest == Digest::md5 ? static_cast<juce::InputStream&> (buffered) : source;
    // Taken from the chosen stream, since with buffered reading the source's own position runs
    // ahead of the bytes hashed.
    const auto start = stream.getPosition();
    const auto expectedHex = asset[ids::hashValue].toString();

    // One byte beyond the declared size is enough to see that the stream is longer.
    if (digest == Digest::sha256 && !sha256Hex (stream, expectedSize + 1).equalsIgnoreCase (expectedHex))
        return false;
    if (digest == Digest::md5 &&
        !juce::MD5 (stream, expectedSize + 1).toHexString().equalsIgnoreCase (expectedHex))
        return false;

    if (digest == Digest::none)
    {
        juce::HeapBlock<char> block (65536);
        juce::int64 total = 0;
        for (;;)
        {
            const auto got = stream.read (block.get(), 65536);
            if (got <= 0)
                break;
            total += got;
            if (total > expectedSize)
                return false;
        }
    }

    // A matching digest is not enough: with 10 bytes declared and 9 present, those 9 may hash
    // correctly, yet 9 is not 10.
    return stream.getPosition() - start == expectedSize && stream.isExhausted();
}
} // namespace mirelo
