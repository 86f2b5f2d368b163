/*
 * Works out which assets a save can leave out and how many bytes that spares. The ids used by
 * channels and audio items are collected from the project, then each other asset is measured and
 * removed from a deep copy. Sizes come from local files or the previous archive and are added
 * without overflowing.
 */
#include "app/project/archive/SaveCompaction.h"

#include "app/project/archive/ArchiveZipOpening.h"
#include "app/project/document/ProjectIds.h"

#include <limits>
#include <memory>
#include <set>

namespace mirelo
{
namespace
{
// Neither argument may be negative, or the subtraction itself could overflow. With a at 5 below
// the largest value, adding 5 gives exactly the largest and adding 10 stops there too.
juce::int64 saturatingAdd (juce::int64 a, juce::int64 b)
{
    constexpr auto largest = std::numeric_limits<juce::int64>::max();
    return b > largest - a ? largest : a + b;
}
} // namespace

juce::StringArray collectUsedAssetIds (const juce::ValueTree& project)
{
    juce::StringArray used;
    std::set<juce::String> seen;
    // The set finds repeats while the array keeps the order in which ids were first met. A missing
    // property reads as empty text and is ignored.
    const auto addId = [&] (const juce::var& id)
    {
        if (id.toString().isNotEmpty() && seen.insert (id.toString()).second)
            used.add (id.toString());
    };

    for (const auto& channel : project.getChildWithName (ids::CHANNELS))
    {
        if (!channel.hasType (ids::CHANNEL))
            continue;
        const auto instrument = channel.getChildWithName (ids::INSTRUMENT);
        if (instrument[ids::kind].toString() == "sampler")
            addId (instrument[ids::asset]);
        // A rack row that plays audio names its asset on the channel itself; without it here a
        // save would drop the asset and leave the row pointing at nothing.
        addId (channel[ids::corvaneRackAudioAsset]);
    }

    for (const auto& track : project.getChildWithName (ids::ARRANGEMENT))
        for (const auto& item : track)
            if (item.hasType (ids::ITEM) && item[ids::itemType].toString() == "audio")
                addId (item[ids::ref]);
    return used;
}

juce::int64 embeddedMediaBytes (const juce::ValueTree& asset, juce::ZipFile* previousArchive)
{
    juce::int64 total = 0;
    for (const auto& source : asset)
    {
        if (!source.hasType (ids::SOURCE) || !static_cast<bool> (source[ids::embedded]))
            continue;

        juce::int64 size = 0;
        const auto localPath = source[ids::localPath].toString();
        // The path is tested first because juce::File expects an absolute one. An existing local
        // file decides the size even when it is empty; the archive is then not consulted.
        if (juce::File::isAbsolutePath (localPath) && juce::File (localPath).existsAsFile())
            size = juce::File (localPath).getSize();
        else if (previousArchive != nullptr)
            if (const auto* entry = previousArchive->getEntry (source[ids::rel].toString()))
                if (!entry->isSymbolicLink)
                    size = juce::jmax<juce::int64> (0, entry->uncompressedSize);

        if (size > 0)
            total = saturatingAdd (total, size);
    }
    return total;
}

juce::ValueTree copyWithoutUnusedAssets (const juce::ValueTree& project, const juce::File& previousArchive,
                                         SaveCompactionStats& stats)
{
    auto copy = project.createCopy();
    const auto usedIds = collectUsedAssetIds (project);
    const std::set<juce::String> used (usedIds.begin(), usedIds.end());

    // Opened once for all assets. When it is null, only local files are counted.
    const auto previous = openZipFile (previousArchive);

    auto assets = copy.getChildWithName (ids::ASSETS);
    // Runs backwards so that a removal does not shift assets still to be visited: taking out index
    // 2 leaves 1 and 0 in place. Without an ASSETS child the count is 0 and the copy is returned
    // whole.
    for (int i = assets.getNumChildren(); --i >= 0;)
    {
        const auto asset = assets.getChild (i);
        if (!asset.hasType (ids::ASSET) || used.count (asset[ids::id].toString()) > 0)
            continue;
        ++stats.removedAssets;
        stats.removedBytes = saturatingAdd (stats.removedBytes, embeddedMediaBytes (asset, previous.get()));
        assets.removeChild (i, nullptr);
    }
    return copy;
}
} // namespace mirelo
