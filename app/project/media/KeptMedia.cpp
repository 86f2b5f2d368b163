/*
 * Copies media out of the current project archive into loose files, for assets that
 * collectUsedAssetIds does not report as used. It walks each such asset's sources, passes over
 * those that are not embedded audio or still have a file on disk, and streams the archive entry of
 * the rest into the keep folder. The new path stored on the source is also what makes a later pass
 * skip it. When a source fails, copies made earlier in the same call stay and their sources go on
 * pointing at them.
 */
#include "app/project/media/KeptMedia.h"

#include "app/project/archive/ArchiveEntryNames.h"
#include "app/project/archive/ArchiveLimits.h"
#include "app/project/archive/ArchiveZipOpening.h"
#include "app/project/archive/SaveCompaction.h"
#include "app/project/document/ProjectIds.h"

#include <memory>
#include <set>

namespace mirelo
{
namespace
{
// A juce::File should be built from an absolute path, so the text is tested first. An empty or
// relative path counts as no local file, and so does a path whose file has since gone.
bool hasExistingLocalFile (const juce::ValueTree& source)
{
    const auto path = source[ids::localPath].toString();
    return juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile();
}

/** Writes exactly the entry's bytes into the file; false (with the file deleted) when fewer
    reach it or the entry holds more than its header says. */
bool copyEntryToFile (juce::InputStream& input, juce::int64 size, const juce::File& file)
{
    bool ok = false;
    {
        // This inner scope closes the output before deleteFile runs below; Windows does not delete
        // a file that is still open.
        juce::FileOutputStream output (file, archive_limits::writeBufferBytes);
        if (output.openedOk())
        {
            const auto written = output.writeFromInputStream (input, size);
            output.flush();
            char extra = 0;
            // After size bytes the entry must be at its end. If the header says 100 and the data
            // inflates to more, the one-byte read returns 1 and the copy is refused.
            ok = written == size && output.getStatus().wasOk() && input.read (&extra, 1) <= 0;
        }
    }
    if (!ok)
        file.deleteFile();
    return ok;
}
} // namespace

bool keepRemovedMediaForUndo (juce::ValueTree project, const juce::File& currentArchive,
                              const juce::File& keepFolder, juce::String& errorText)
{
    errorText.clear();
    const auto usedIds = collectUsedAssetIds (project);
    const std::set<juce::String> used (usedIds.begin(), usedIds.end());
    std::unique_ptr<CheckedZipFile> archive;
    // Kept apart from the archive pointer so that an archive that fails to open is tried once and
    // not again for each source. It also means the archive is not opened when no source needs it.
    bool archiveOpened = false;

    for (const auto& asset : project.getChildWithName (ids::ASSETS))
    {
        if (!asset.hasType (ids::ASSET) || used.count (asset[ids::id].toString()) > 0)
            continue;

        for (auto source : asset)
        {
            const auto rel = source[ids::rel].toString();
            if (!source.hasType (ids::SOURCE) || !static_cast<bool> (source[ids::embedded]) ||
                hasExistingLocalFile (source) || !isAudioMediaEntryName (rel))
                continue;

            if (!archiveOpened)
            {
                archiveOpened = true;
                archive = openZipFile (currentArchive);
            }
            // An unreadable archive, a missing entry, a link or a size outside 1 to
            // maxContentBytes skips the source without an error, so the function can still return
            // true. Only failures after this point stop the save.
            const auto* entry = archive != nullptr ? archive->getEntry (rel) : nullptr;
            if (entry == nullptr || entry->isSymbolicLink || entry->uncompressedSize < 1 ||
                entry->uncompressedSize > archive_limits::maxContentBytes)
                continue;

            const auto input = archive->openEntry (*entry);
            if (input == nullptr)
            {
                errorText = "Could not read the media " + rel + " from the project file.";
                return false;
            }
            // Done here, not up front, so that no folder appears when there is nothing to keep. An
            // existing folder counts as success.
            if (!keepFolder.createDirectory())
            {
                errorText = "Could not create the folder that keeps removed media for Undo.";
                return false;
            }

            const auto name = "kept-" + juce::File::createLegalFileName (asset[ids::id].toString());
            // Legalising an id drops characters, so two ids can give the same name; asking for a
            // nonexistent child keeps the second copy from overwriting the first.
            const auto kept = keepFolder.getNonexistentChildFile (name, ".wav", false);
            if (!copyEntryToFile (*input, entry->uncompressedSize, kept))
            {
                errorText = "Could not keep the media " + rel + " for Undo.";
                return false;
            }
            // Set only once the copy is complete, so a failure leaves the old path in place. A
            // ValueTree is a handle on shared data, so this reaches the caller's project although
            // it was passed by value.
            source.setProperty (ids::localPath, kept.getFullPathName(), nullptr);
        }
    }
    return true;
}
} // namespace mirelo
