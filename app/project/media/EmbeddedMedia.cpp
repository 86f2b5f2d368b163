/*
 * Checks the media embedded in an archive against the asset records, and gathers verified
 * temporary copies of a project's embedded media. Both walks keep the same rules: ids and entry
 * names are unique, each asset has a source, at most one source is embedded and then on an audio
 * asset, and the sizes stay within a running total. Gathering takes the local file first and the
 * previous archive second, and both go through one staging function that copies and then checks
 * what was written.
 */
#include "app/project/media/EmbeddedMedia.h"

#include "app/project/archive/ArchiveEntryNames.h"
#include "app/project/archive/ArchiveLimits.h"
#include "app/project/archive/ArchiveZipOpening.h"
#include "app/project/document/ProjectIds.h"
#include "app/project/media/AssetDigest.h"
#include "app/project/media/AssetList.h"
#include "platform/OwnedTemporaries.h"

#include <set>

namespace mirelo
{
namespace
{
bool isEmbedded (const juce::ValueTree& source)
{
    return source.hasType (ids::SOURCE) && static_cast<bool> (source[ids::embedded]);
}

juce::File localFileOf (const juce::ValueTree& source)
{
    const auto path = source[ids::localPath].toString();
    // The empty File stands for no usable path; it does not exist as a file, so stageFromLocalFile
    // returns null and the archive is tried.
    return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}

/** Case-insensitive set of entry names already given to a medium. */
class UsedNames
{
public:
    // Returns false when the name was taken before. Lower case is the key, so "A.wav" and "a.wav"
    // count as the same entry.
    bool take (const juce::String& name) { return names.insert (name.toLowerCase()).second; }

private:
    std::set<juce::String> names;
};

std::unique_ptr<juce::TemporaryFile> stageFromLocalFile (const juce::ValueTree& asset, const juce::File& file)
{
    if (!file.existsAsFile())
        return nullptr;
    juce::FileInputStream input (file);
    if (!input.openedOk())
        return nullptr;
    // The size read here becomes the declared length, so a file that grows or shrinks during the
    // copy is refused.
    return stageMediaToTemporaryFile (asset, input, file.getSize());
}

std::unique_ptr<juce::TemporaryFile> stageFromArchive (const juce::ValueTree& asset, CheckedZipFile* archive,
                                                       const juce::String& entryName)
{
    if (archive == nullptr)
        return nullptr;
    const auto* entry = archive->getEntry (entryName);
    if (entry == nullptr || entry->isSymbolicLink)
        return nullptr;
    const auto input = archive->openEntry (*entry);
    if (input == nullptr)
        return nullptr;
    return stageMediaToTemporaryFile (asset, *input, entry->uncompressedSize);
}
} // namespace

bool verifyArchivedAssets (CheckedZipFile& zip, const juce::ValueTree& assets, juce::String* damagedEntry)
{
    std::set<juce::String> seenIds;
    UsedNames usedNames;
    juce::int64 total = 0;

    // The first asset that breaks a rule ends the check, so later ones are not looked at.
    for (const auto& asset : assets)
    {
        if (!asset.hasType (ids::ASSET))
            continue;
        const auto id = asset[ids::id].toString();
        if (id.isEmpty() || !seenIds.insert (id).second || !isValidAssetRecord (asset))
            return false;

        int sourceCount = 0;
        juce::ValueTree embeddedSource;
        for (const auto& source : asset)
        {
            if (!source.hasType (ids::SOURCE))
                continue;
            ++sourceCount;
            if (!isEmbedded (source))
                continue;
            // Refuses a second embedded source, and an embedded source on an asset that is not
            // audio.
            if (embeddedSource.isValid() || assetKind (asset) != "audio")
                return false;
            embeddedSource = source;
        }
        if (sourceCount == 0)
            return false;
        // An asset with sources but none embedded has nothing in the archive to check, and adds
        // nothing to the total.
        if (!embeddedSource.isValid())
            continue;

        const auto rel = embeddedSource[ids::rel].toString();
        if (!isAudioMediaEntryName (rel) || !usedNames.take (rel))
            return false;
        const auto* entry = zip.getEntry (rel);
        // The total is subtracted from the limit instead of being added to the size, so the sum
        // cannot overflow. With a limit of 100 and 70 already counted, an entry of 30 passes and
        // one of 31 does not. The content is read after this, so an oversized entry costs no
        // reading.
        if (entry == nullptr || entry->isSymbolicLink || entry->uncompressedSize < 0 ||
            entry->uncompressedSize > archive_limits::maxMediaBytes ||
            entry->uncompressedSize > archive_limits::maxContentBytes - total)
            return false;
        // A recorded SHA-256, checked over the same bytes in this pass, is the stronger check and
        // stands for the CRC-32, which would add a tenth to the open of a large project.
        const auto stream = zip.openEntry (*entry, !hasSha256Digest (asset));
        if (stream == nullptr)
            return false;
        if (!assetContentMatches (asset, *stream, entry->uncompressedSize))
        {
            // The name is given just for an entry whose stream reports damage. After any other
            // failure the caller's string is left as it was.
            if (damagedEntry != nullptr && stream->damaged())
                *damagedEntry = entry->filename;
            return false;
        }
        total += entry->uncompressedSize;
    }
    return true;
}

std::unique_ptr<juce::TemporaryFile> stageMediaToTemporaryFile (const juce::ValueTree& asset,
                                                                juce::InputStream& stream, juce::int64 length)
{
    if (length < 0 || length > archive_limits::maxMediaBytes)
        return nullptr;

    // TemporaryFile deletes its file when destroyed, so the copy lasts as long as the caller keeps
    // the returned pointer.
    auto copy = std::make_unique<juce::TemporaryFile> (
        juce::File(), corvane::platform::ownedTemporaryIn (
                          juce::File::getSpecialLocation (juce::File::tempDirectory), "media", ".wav"));
    const auto& file = copy->getFile();
    bool written = false;
    {
        juce::FileOutputStream output (file, archive_limits::writeBufferBytes);
        if (output.openedOk())
        {
            const auto copied = output.writeFromInputStream (stream, length);
            // A byte after the declared length means the source is not what it claims to be.
            char extra = 0;
            written = copied == length && output.getStatus().wasOk() && stream.read (&extra, 1) <= 0;
        }
        // No flush: FileOutputStream's would also sync the copy to disk, which a temporary
        // file does not need; closing writes the buffer, and the size and content checks below
        // read back what reached the file.
    }

    if (written && file.getSize() == length)
    {
        juce::FileInputStream check (file);
        // Hashing the copy instead of the source covers both at once: wrong source bytes and a
        // faulty write each fail here. Without a recorded digest this confirms the size alone.
        if (check.openedOk() && assetContentMatches (asset, check, length))
            return copy;
    }
    // Both streams are closed by now, which matters on Windows, where an open file usually cannot
    // be deleted.
    copy->deleteTemporaryFile();
    return nullptr;
}

bool collectEmbeddedMedia (const juce::ValueTree& project, const juce::File& previousArchive,
                           std::vector<EmbeddedMediaFile>& media, TemporaryMediaFiles& temporaryFiles)
{
    // May be null, as when there is no archive to open. That matters only once a local file fails,
    // because stageFromArchive then has nothing to fall back on.
    const auto previous = openZipFile (previousArchive);

    std::set<juce::String> seenIds;
    UsedNames usedNames;
    juce::int64 total = 0;

    for (const auto& asset : project.getChildWithName (ids::ASSETS))
    {
        if (!asset.hasType (ids::ASSET))
            continue;
        const auto id = asset[ids::id].toString();
        if (id.isEmpty() || !seenIds.insert (id).second || !isValidAssetRecord (asset))
            return false;

        int sourceCount = 0, embeddedCount = 0;
        // The sources are all checked before the second loop copies anything, so a malformed
        // source costs no copying for this asset.
        for (const auto& source : asset)
        {
            if (!source.hasType (ids::SOURCE))
                continue;
            ++sourceCount;
            if (!source.hasProperty (ids::rel) && !source.hasProperty (ids::uri))
                return false;
        }
        if (sourceCount == 0)
            return false;

        for (const auto& source : asset)
        {
            if (!isEmbedded (source))
                continue;
            const auto rel = source[ids::rel].toString();
            // The count rises before the test, so the second embedded source of an asset makes it
            // 2 and is refused.
            if (++embeddedCount > 1 || assetKind (asset) != "audio" || !isAudioMediaEntryName (rel) ||
                !usedNames.take (rel))
                return false;

            auto copy = stageFromLocalFile (asset, localFileOf (source));
            if (copy == nullptr)
                copy = stageFromArchive (asset, previous.get(), rel);
            if (copy == nullptr)
                return false;

            const auto length = copy->getFile().getSize();
            // Measured on the finished copy. The total never passes the limit, so the difference
            // cannot go below zero.
            if (length > archive_limits::maxContentBytes - total)
                return false;
            total += length;
            // The entry holds just the path, while temporaryFiles owns the file behind it. The
            // caller must keep temporaryFiles until the media have been read. When a later asset
            // fails, the entries added so far stay in both lists.
            media.push_back ({ rel, copy->getFile().getFullPathName() });
            temporaryFiles.push_back (std::move (copy));
        }
    }
    return true;
}
} // namespace mirelo
