/*
 * Turns a folder of autosaves into a list of recoverable projects, pruning on the way. Candidates
 * are sorted newest first, cut by age and then by count, and read one by one under a shared byte
 * budget. A sidecar links an autosave to its original project; later candidates with the same
 * original join the entry already made, and an autosave whose readable original is at least as new
 * is deleted. The count rule and the grouping both rely on the newest-first order. Each entry
 * keeps the size and time seen here, which deleteIfUnchanged compares before it deletes.
 */
#include "app/project/autosave/AutosaveScan.h"
#include "platform/FileTimes.h"
#include "platform/OwnedTemporaries.h"

#include "app/project/autosave/AutosaveFiles.h"
#include "app/project/autosave/RecoverySidecar.h"
#include "app/project/document/ProjectIds.h"

#include <algorithm>

namespace mirelo
{
namespace
{
constexpr juce::int64 msPerDay = 86400000;

// Existence, size and time in milliseconds must all match, so an autosave rewritten with a new
// time or length is left alone.
bool looksAsScanned (const juce::File& file, juce::int64 size, juce::Time modified)
{
    return file.existsAsFile() && file.getSize() == size &&
           corvane::platform::lastModifiedMs (file) == modified.toMilliseconds();
}

/** Bytes read so far in one scan, against its budget. */
class ReadBudget
{
public:
    explicit ReadBudget (juce::int64 maxBytesToUse)
        : maxBytes (maxBytesToUse)
    {
    }

    bool take (juce::int64 bytes)
    {
        // Comparing with the remainder avoids overflow in total + bytes. A refusal uses nothing
        // up: of a budget of 100, 60 is granted, 50 refused (40 remain) and 40 then granted.
        if (bytes > maxBytes - total)
            return false;
        total += bytes;
        return true;
    }

private:
    juce::int64 maxBytes;
    juce::int64 total = 0;
};

juce::String titleFromArchive (const juce::ValueTree& project)
{
    const auto title = project.getChildWithName (ids::META)[ids::title].toString().trim();
    return title.isNotEmpty() ? title : juce::String ("Recovered project");
}

AutosaveEntry* entryForOriginal (std::vector<AutosaveEntry>& entries, const juce::String& originalPath)
{
    // The pointer returned goes into the vector, so it must be used before the next push_back.
    for (auto& entry : entries)
        if (juce::File (entry.originalProjectPath)
                .getFullPathName()
                .equalsIgnoreCase (juce::File (originalPath).getFullPathName()))
            return &entry;
    return nullptr;
}

bool isNewerFirst (juce::int64 timeA, const juce::File& a, juce::int64 timeB, const juce::File& b)
{
    if (timeA != timeB)
        return timeA > timeB;
    return a.getFileName().compareIgnoreCase (b.getFileName()) < 0;
}

/** The autosaves newest first. Each time is read once: another instance rewriting a file while
    the sort runs must not make the order inconsistent, which std::sort does not survive. */
juce::Array<juce::File> sortedNewestFirst (const juce::Array<juce::File>& files)
{
    std::vector<std::pair<juce::int64, juce::File>> dated;
    for (const auto& file : files)
        dated.emplace_back (corvane::platform::lastModifiedMs (file), file);
    std::sort (dated.begin(), dated.end(),
               [] (const auto& a, const auto& b)
               { return isNewerFirst (a.first, a.second, b.first, b.second); });
    juce::Array<juce::File> sorted;
    for (const auto& entry : dated)
        sorted.add (entry.second);
    return sorted;
}

/** Deletes each candidate the rule rejects, counting the deletions that worked; returns the rest
    in order. */
template <typename Rejects>
juce::Array<juce::File> prune (const juce::Array<juce::File>& candidates, int& deletedCount, Rejects rejects)
{
    juce::Array<juce::File> kept;
    for (int i = 0; i < candidates.size(); ++i)
    {
        if (!rejects (candidates[i], i))
        {
            kept.add (candidates[i]);
            continue;
        }
        // A rejected file that cannot be deleted still leaves the list, but is not counted.
        if (deleteAutosavePair (candidates[i]))
            ++deletedCount;
    }
    return kept;
}
} // namespace

bool compareAutosavesNewestFirst (const juce::File& a, const juce::File& b)
{
    return isNewerFirst (corvane::platform::lastModifiedMs (a), a, corvane::platform::lastModifiedMs (b), b);
}

ProjectAutosaveScanResult scanRecoverableProjects (const juce::File& folder, const AutosaveScanLimits& limits)
{
    ProjectAutosaveScanResult result;
    // A maxKept of zero would otherwise reach the count rule, where index >= 0 rejects every
    // candidate and empties the folder.
    if (!folder.isDirectory() || limits.maxKept <= 0 || limits.maxEntries <= 0 || limits.maxBytes <= 0)
        return result;

    juce::Array<juce::File> candidates;
    // Another running instance's autosaves are its own: neither offered nor pruned.
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*"))
        if (isAutosaveFileName (file) &&
            !corvane::platform::isMarkedByAnotherRunningProcess (autosaveOwnerMarkFor (file)))
            candidates.add (file);
    candidates = sortedNewestFirst (candidates);

    if (limits.maxAgeDays > 0)
    {
        // 30 days are 2,592,000,000 ms, more than a 32-bit int holds. A file of exactly that age
        // stays. Pruning by age first settles the counters: of 40 files with 10 expired and
        // maxKept 32, 10 count as expired and none as excess.
        const auto maxAgeMs = static_cast<juce::int64> (limits.maxAgeDays) * msPerDay;
        candidates = prune (
            candidates, result.expiredDeleted,
            [&limits, maxAgeMs] (const juce::File& file, int)
            { return limits.now.toMilliseconds() - corvane::platform::lastModifiedMs (file) > maxAgeMs; });
    }
    candidates = prune (candidates, result.excessDeleted,
                        [&limits] (const juce::File&, int index) { return index >= limits.maxKept; });

    ReadBudget budget (limits.maxBytes);
    for (const auto& file : candidates)
    {
        const auto size = file.getSize();
        // A file too large for what is left is skipped and does not end the scan, as a smaller,
        // older one may still fit.
        if (size < 1 || !budget.take (size))
        {
            ++result.overBudget;
            continue;
        }

        auto archive = readProjectArchive (file);
        if (!archive.project.isValid())
        {
            ++result.unreadable;
            continue;
        }

        AutosaveEntry entry;
        entry.modified = juce::Time (corvane::platform::lastModifiedMs (file));
        entry.size = size;
        juce::String sidecarError;
        if (const auto metadata = readRecoverySidecar (recoverySidecarFor (file), sidecarError))
        {
            entry.autosaveFile = metadata->autosaveFile.getFullPathName();
            entry.originalProjectPath = metadata->originalProjectPath;
            entry.projectName = metadata->projectName;
        }
        else
        {
            // Without a valid sidecar the original path stays empty, so this autosave is neither
            // grouped nor held against an original.
            entry.autosaveFile = file.getFullPathName();
            entry.projectName = titleFromArchive (archive.project);
        }

        if (entry.originalProjectPath.isNotEmpty())
        {
            if (auto* newer = entryForOriginal (result.entries, entry.originalProjectPath))
            {
                newer->olderAutosaves.push_back ({ file.getFullPathName(), size, entry.modified });
                continue;
            }

            // Equal times count as superseded. If the original cannot be read, the autosave is
            // offered after all; if the budget forbids reading it, the autosave is neither offered
            // nor deleted.
            const juce::File original (entry.originalProjectPath);
            if (original.existsAsFile() &&
                corvane::platform::lastModifiedMs (original) >= entry.modified.toMilliseconds())
            {
                const auto originalSize = original.getSize();
                if (originalSize > 0 && !budget.take (originalSize))
                {
                    ++result.overBudget;
                    continue;
                }
                // Saved after this autosave and still readable: nothing here is worth offering.
                // An empty "file" (a pipe, a device) cannot be an archive and is never opened.
                if (originalSize > 0 && readProjectArchive (original).project.isValid())
                {
                    if (deleteAutosavePair (file))
                        ++result.supersededDeleted;
                    continue;
                }
            }
        }

        entry.hasOriginalProject = entry.originalProjectPath.isNotEmpty();
        entry.archive = std::move (archive);
        result.entries.push_back (std::move (entry));
        // Candidates past this point stay unread on disk and uncounted, including older autosaves
        // of projects already listed.
        if (static_cast<int> (result.entries.size()) >= limits.maxEntries)
            break;
    }
    return result;
}

bool AutosaveEntry::deleteIfUnchanged() const
{
    const juce::File autosave (autosaveFile);
    if (!looksAsScanned (autosave, size, modified) || !deleteAutosavePair (autosave))
        return false;

    for (const auto& older : olderAutosaves)
    {
        const juce::File file (older.file);
        // An older autosave that changed is kept without a message; one that resists deletion is
        // logged. Neither alters the result, since the offered autosave is gone by now.
        if (looksAsScanned (file, older.size, older.modified) && !deleteAutosavePair (file))
            juce::Logger::writeToLog ("older project autosave not deleted: " + older.file);
    }
    return true;
}
} // namespace mirelo
