#pragma once

#include "app/project/archive/SaveCompaction.h"

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <memory>

/** The project file: a zip whose entries are, in order, "project.json", "assets.json",
    "automation/lanes.json" (when the project has lanes), the MIDI data of imported parts and
    the embedded audio under "audio/". Files named ".krv" or ".mirelo" are read alike. Both
    directions run synchronously on the calling thread (the message thread in the application)
    and keep no state. */
namespace mirelo
{
/** The outcome of opening a project file. */
struct ProjectArchiveReadResult
{
    juce::ValueTree project;   ///< the PROJECT tree; invalid when reading failed
    juce::String path;         ///< full path of the file read; empty on failure
    juce::String error;        ///< one sentence for the user; empty on success
    juce::StringArray notices; ///< conversions made while reading, in order; empty on failure
};

/** Reads and checks a project file and builds its tree. Never throws: every refusal is one
    sentence in the result's error. First removes, beside the file, the temporaries of saves whose
    process is no longer running. */
ProjectArchiveReadResult readProjectArchive (const juce::File& file);

/** Opens the stream a new archive is written into, given the temporary file next to the
    target; null when it cannot be opened. */
using ArchiveStreamOpener = std::function<std::unique_ptr<juce::OutputStream> (const juce::File&)>;

/** Saves the project to the target through a temporary file that replaces the target only when
    complete, so a failed save leaves the old file as it was. Embedded media come from each
    source's local file or else from previousFile (the archive the document was last opened
    from or saved to; it may be the target itself). Assets nothing uses are left out and counted
    in stats (when given; both are zero after a failure). Returns false without a message; the caller
    words the failure. */
bool writeProjectArchive (const juce::ValueTree& project, const juce::File& target,
                          const juce::File& previousFile, SaveCompactionStats* stats);

/** The same, writing through streams from openStream instead of a FileOutputStream on the
    temporary file; a write the stream refuses fails the save as a full disk would. */
bool writeProjectArchive (const juce::ValueTree& project, const juce::File& target,
                          const juce::File& previousFile, SaveCompactionStats* stats,
                          const ArchiveStreamOpener& openStream);
} // namespace mirelo
