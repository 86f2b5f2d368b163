#pragma once

#include "app/project/imports/DawProjectReports.h"
#include "app/project/imports/FileJobResults.h"

namespace mirelo
{
/** The outcome of writing a DAWproject file. */
struct DawProjectExportResult
{
    bool ok = false;      ///< true only once the archive has replaced the destination
    juce::String message; ///< one sentence for the user; empty on success
    dawproject::ExportReport report;
};

namespace dawproject
{
/** Writes the project tree as a DAWproject archive at destination, reading embedded media from
    projectFile (the saved project archive). Fills and returns result; throws nothing. A failed
    export leaves any previous destination as it was. Any thread, on a tree nobody changes. */
DawProjectExportResult& exportToFile (DawProjectExportResult& result, const juce::ValueTree& project,
                                      const juce::File& projectFile, const juce::File& destination,
                                      const juce::String& applicationVersion);

/** Reads and checks a DAWproject file, writes its media into stagingFolder and fills the batch's
    project and report; on failure error holds the sentence. Any thread. */
bool prepareImport (const juce::File& source, const juce::File& stagingFolder,
                    PreparedDawProjectImportBatch& batch, juce::String& error,
                    const FileJobProgress& progress);
} // namespace dawproject
} // namespace mirelo
