#pragma once

#include "app/project/archive/ProjectArchive.h"

#include <vector>

namespace mirelo
{
/** Bounds of one recovery scan. */
struct AutosaveScanLimits
{
    int maxKept = 32;                  ///< autosaves left in the folder after pruning by age
    int maxEntries = 32;               ///< entries returned at most
    juce::int64 maxBytes = 4294967296; ///< bytes of autosaves and original projects read
    int maxAgeDays = 30;               ///< older autosaves are deleted; 0 or less: no age rule
    juce::Time now;                    ///< reference for the age
};

/** A further autosave of the same original project, as the scan saw it. */
struct OlderAutosave
{
    juce::String file; ///< full path
    juce::int64 size = 0;
    juce::Time modified;
};

/** One recoverable autosave. */
struct AutosaveEntry
{
    juce::String autosaveFile;        ///< full path
    juce::String originalProjectPath; ///< from the sidecar; empty without a valid one
    juce::String projectName;
    ProjectArchiveReadResult archive; ///< the autosave as read by the scan
    juce::Time modified;
    juce::int64 size = 0;
    bool hasOriginalProject = false;
    std::vector<OlderAutosave> olderAutosaves; ///< newest first

    /** Deletes the autosave with its sidecar, and then the older autosaves of the same project,
        but only files that still look as the scan saw them. False (nothing deleted) when the
        autosave itself changed or could not be deleted. Message thread. */
    bool deleteIfUnchanged() const;
};

/** What a scan found and pruned. */
struct ProjectAutosaveScanResult
{
    std::vector<AutosaveEntry> entries; ///< newest first
    int expiredDeleted = 0;
    int excessDeleted = 0;
    int supersededDeleted = 0;
    int unreadable = 0;
    int overBudget = 0;
};

/** Later modification time first; equal times by file name, ignoring case. */
bool compareAutosavesNewestFirst (const juce::File& a, const juce::File& b);

/** Lists the autosaves in the folder that can be recovered, deleting those that are too old,
    beyond the count, or superseded by a readable original saved after them. Files that cannot
    be used are counted and skipped; the scan never fails as a whole. Any thread (a pool job). */
ProjectAutosaveScanResult scanRecoverableProjects (const juce::File& folder,
                                                   const AutosaveScanLimits& limits);
} // namespace mirelo
