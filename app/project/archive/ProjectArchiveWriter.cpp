/*
 * Saves a project by gathering its content first and touching the target last. A copy without
 * unused assets supplies the JSON entries, then media and MIDI data are collected, and the zip is
 * built in a temporary file that finally replaces the target. A failure on the way returns before
 * that replacement. The order of the entries is part of the format, since validateProjectArchive
 * accepts only archives that begin with project.json.
 */
#include "app/project/archive/ProjectArchive.h"

#include "app/project/archive/ArchiveEntryNames.h"
#include "app/project/archive/ArchiveEntryReading.h"
#include "app/project/archive/ArchiveLimits.h"
#include "app/project/archive/ArchiveZipOpening.h"
#include "app/project/archive/AutomationLanesJson.h"
#include "app/project/archive/CheckedOutputStream.h"
#include "app/project/document/ProjectIds.h"
#include "app/project/json/ProjectJson.h"
#include "app/project/media/AssetList.h"
#include "app/project/media/EmbeddedMedia.h"
#include "platform/OwnedTemporaries.h"

#include <vector>

namespace mirelo
{
namespace
{
using namespace archive_limits;

struct MemoryEntry
{
    juce::String name;
    juce::MemoryBlock bytes;
};

bool addJsonEntry (std::vector<MemoryEntry>& entries, const juce::String& name, const juce::var& json)
{
    // The text is spread over several lines, with up to 15 decimal places for numbers.
    const auto text = juce::JSON::toString (json, false, 15);
    // The reader applies the same limit, so a document it would refuse to open fails here, while
    // the old file still exists.
    if (static_cast<juce::int64> (text.getNumBytesAsUTF8()) > maxJsonBytes)
        return false;
    entries.push_back ({ name, juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()) });
    return true;
}

/** The MIDI files of imported parts, taken over from the previous file; parts whose entry is
    missing there are saved without it. False when an entry exists but cannot be read whole. */
bool collectMidiEntries (const juce::ValueTree& project, const juce::File& previousFile,
                         const std::vector<EmbeddedMediaFile>& media, std::vector<MemoryEntry>& entries)
{
    // The reader refuses two entries whose names differ only in case, so a name counts as taken
    // whatever its case, media names included.
    const auto isTaken = [&] (const juce::String& name)
    {
        return std::any_of (entries.begin(), entries.end(),
                            [&name] (const MemoryEntry& entry)
                            { return entry.name.equalsIgnoreCase (name); }) ||
               std::any_of (media.begin(), media.end(),
                            [&name] (const EmbeddedMediaFile& medium)
                            { return medium.entryName.equalsIgnoreCase (name); });
    };

    // Opened at the first part that needs it and tried once only. The separate flag tells a file
    // that could not be opened from one not yet tried.
    std::unique_ptr<CheckedZipFile> previous;
    bool previousOpened = false;

    for (const auto& pattern : project.getChildWithName (ids::PATTERNS))
        for (const auto& part : pattern)
        {
            if (!part.hasType (ids::PART) || part[ids::sourceKind].toString() != "smf")
                continue;
            const auto rel = part[ids::rel].toString();
            // Entries already collected count as taken too, so two parts with the same rel share
            // one entry.
            if (!isSafeArchiveEntryName (rel) || isTaken (rel))
                continue;

            if (!previousOpened)
            {
                previousOpened = true;
                previous = openZipFile (previousFile);
            }
            const auto* entry = previous != nullptr ? previous->getEntry (rel) : nullptr;
            // A link, an empty entry or one over the limit is treated like a missing one: the part
            // is skipped and the save goes on.
            if (entry == nullptr || entry->isSymbolicLink || entry->uncompressedSize < 1 ||
                entry->uncompressedSize > maxMidiEntryBytes)
                continue;

            MemoryEntry midi { rel, {} };
            // Here the data exists but cannot be had, so the save fails instead of dropping it.
            if (!readZipEntryExactly (*previous, *entry, midi.bytes))
                return false;
            entries.push_back (std::move (midi));
        }
    return true;
}

std::unique_ptr<juce::OutputStream> openFileStream (const juce::File& file)
{
    auto stream = std::make_unique<juce::FileOutputStream> (file, writeBufferBytes);
    // FileOutputStream opens an existing file at its end, and truncate cuts at the current
    // position. Going to 0 first is what empties the file.
    if (!stream->openedOk() || !stream->setPosition (0) || stream->truncate().failed())
        return nullptr;
    return stream;
}

bool writeZip (const juce::ZipFile::Builder& builder, const juce::File& file,
               const ArchiveStreamOpener& openStream)
{
    // The stream is owned here and closes on return, before the caller moves the temporary file
    // over the target.
    auto stream = openStream (file);
    if (stream == nullptr)
        return false;

    CheckedOutputStream checked (*stream);
    if (!builder.writeToStream (checked, nullptr))
        return false;
    // Buffered bytes may reach the disk only now, so both results are read after the flush.
    checked.flush();

    // flush returns nothing, so for a file its failure shows only in the stream's status. Other
    // streams are judged by their writes alone.
    auto* fileStream = dynamic_cast<juce::FileOutputStream*> (stream.get());
    return !checked.failed() && (fileStream == nullptr || fileStream->getStatus().wasOk());
}
} // namespace

bool writeProjectArchive (const juce::ValueTree& project, const juce::File& target,
                          const juce::File& previousFile, SaveCompactionStats* stats)
{
    return writeProjectArchive (project, target, previousFile, stats, openFileStream);
}

bool writeProjectArchive (const juce::ValueTree& project, const juce::File& target,
                          const juce::File& previousFile, SaveCompactionStats* stats,
                          const ArchiveStreamOpener& openStream)
{
    // A failed save reports nothing left out.
    if (stats != nullptr)
        *stats = {};
    if (!project.isValid() || !assetReferencesResolve (project))
        return false;

    // Counted apart from the caller's stats, which receive it only after the target has been
    // replaced.
    SaveCompactionStats compaction;
    const auto copy = copyWithoutUnusedAssets (project, previousFile, compaction);

    std::vector<MemoryEntry> entries;
    const auto automation = copy.getChildWithName (ids::AUTOMATION);
    // project.json is added first and must stay first. Without an AUTOMATION child the count is 0
    // and no lanes entry is made.
    if (!addJsonEntry (entries, "project.json", projectToJson (copy)) ||
        !addJsonEntry (entries, "assets.json", assetsToJson (copy)) ||
        (automation.getNumChildren() > 0 &&
         !addJsonEntry (entries, "automation/lanes.json", automationToJson (copy))))
        return false;

    // Every byte taken from the previous file is copied out first, so it may be the target.
    std::vector<EmbeddedMediaFile> media;
    // Has to live until the zip is written, because the builder opens the media paths only while
    // writeZip runs.
    TemporaryMediaFiles mediaCopies;
    // Media come before MIDI, whose names are checked against the media names.
    if (!collectEmbeddedMedia (copy, previousFile, media, mediaCopies) ||
        !collectMidiEntries (copy, previousFile, media, entries))
        return false;
    // The same limit as in validateProjectArchive, so a save does not produce an archive with too
    // many entries to open.
    if (entries.size() + media.size() > static_cast<size_t> (maxEntries))
        return false;

    target.getParentDirectory().createDirectory();
    // Named after this process, so that a start after a killed save can tell it was left behind.
    juce::TemporaryFile temporary (
        target, corvane::platform::ownedTemporaryIn (target.getParentDirectory(), target.getFileName()));
    juce::ZipFile::Builder builder;
    const auto now = juce::Time::getCurrentTime();
    // The builder takes ownership of each stream and the bytes move into it, so the entries are
    // empty afterwards. Level 9 compresses these entries the most; the media below use 0 and are
    // stored as they are.
    for (auto& entry : entries)
        builder.addEntry (new juce::MemoryInputStream (std::move (entry.bytes)), 9, entry.name, now);
    for (const auto& medium : media)
    {
        const juce::File file (medium.path);
        if (!file.existsAsFile())
            return false;
        builder.addFile (file, 0, medium.entryName);
    }

    // The conditions run from left to right, so the target is replaced only after a complete,
    // non-empty write. Otherwise the TemporaryFile deletes its file when it goes out of scope.
    if (!writeZip (builder, temporary.getFile(), openStream) || temporary.getFile().getSize() < 1 ||
        !temporary.overwriteTargetFileWithTemporary())
        return false;

    if (stats != nullptr)
        *stats = compaction;
    return true;
}
} // namespace mirelo
