/*
 * Finds an asset by id and tries its sources in child order until one yields bytes that pass
 * verifyAssetHash. For each source the local file comes first and the archive entry second. The
 * archive is opened when a source first needs it and is then shared by the remaining sources of
 * the call. The caller's block changes only on success.
 */
#include "app/project/media/AssetSource.h"

#include "app/project/archive/ArchiveEntryNames.h"
#include "app/project/archive/ArchiveEntryReading.h"
#include "app/project/archive/ArchiveLimits.h"
#include "app/project/archive/ArchiveZipOpening.h"
#include "app/project/document/ProjectIds.h"
#include "app/project/media/AssetDigest.h"

#include <memory>

namespace mirelo
{
namespace
{
bool loadLocalFile (const juce::ValueTree& source, juce::MemoryBlock& bytes)
{
    const auto path = source[ids::localPath].toString();
    // A source without a local path reads as empty text and ends here, before a File is built from
    // it.
    if (!juce::File::isAbsolutePath (path))
        return false;
    const juce::File file (path);
    // The size is checked before reading, so an oversized file is never loaded into memory.
    if (!file.existsAsFile() || file.getSize() > archive_limits::maxMediaBytes)
        return false;
    juce::FileInputStream input (file);
    return input.openedOk() && readStreamExactly (input, file.getSize(), bytes);
}

bool loadArchiveEntry (const juce::ValueTree& source, const juce::File& archiveFile,
                       std::unique_ptr<CheckedZipFile>& archive, juce::MemoryBlock& bytes)
{
    const auto rel = source[ids::rel].toString();
    if (!static_cast<bool> (source[ids::embedded]) || !archiveFile.existsAsFile() ||
        !isAudioMediaEntryName (rel))
        return false;
    // The caller holds the pointer, so later sources reuse the open archive. After a failed open
    // it stays null, and the next embedded source tries again.
    if (archive == nullptr)
        archive = openZipFile (archiveFile);
    if (archive == nullptr)
        return false;
    const auto* entry = archive->getEntry (rel);
    if (entry == nullptr || entry->isSymbolicLink || entry->uncompressedSize > archive_limits::maxMediaBytes)
        return false;
    return readZipEntryExactly (*archive, *entry, bytes);
}
} // namespace

bool resolveAssetSource (const juce::ValueTree& project, const juce::File& archiveFile,
                         const juce::String& assetId, juce::MemoryBlock& data, juce::String& errorText)
{
    juce::ValueTree asset;
    for (const auto& child : project.getChildWithName (ids::ASSETS))
        if (child.hasType (ids::ASSET) && child[ids::id].toString() == assetId)
        {
            asset = child;
            break;
        }
    if (!asset.isValid())
    {
        errorText = "Unknown asset: " + assetId;
        return false;
    }

    std::unique_ptr<CheckedZipFile> archive;
    for (const auto& source : asset)
    {
        if (!source.hasType (ids::SOURCE))
            continue;
        // A fresh block for each source keeps the bytes of a rejected one out of the next.
        juce::MemoryBlock bytes;
        // The digest is part of each attempt: a local file that loads but has changed since fails
        // it, and the archive entry of the same source is tried next.
        if ((loadLocalFile (source, bytes) && verifyAssetHash (asset, bytes)) ||
            (loadArchiveEntry (source, archiveFile, archive, bytes) && verifyAssetHash (asset, bytes)))
        {
            data = std::move (bytes);
            errorText.clear();
            return true;
        }
    }
    errorText = "No available source matched asset " + assetId;
    return false;
}
} // namespace mirelo
