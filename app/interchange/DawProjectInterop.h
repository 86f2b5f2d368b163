#pragma once

#include "app/project/controller/FileJobResults.h"

namespace mirelo
{
class ProjectDocument;

/** The outcome of writing a DAWproject file. */
struct DawProjectExportResult
{
    bool ok = false;
    juce::String error; ///< one sentence for the user; empty on success
};

namespace dawproject
{
/** Writes the document as a DAWproject file, reading embedded media from mediaSourceArchive.
    Failures are reported in the result. Any thread, on a document of its own. */
DawProjectExportResult exportToFile (ProjectDocument& document, const juce::File& mediaSourceArchive,
                                     const juce::File& target, const juce::String& appVersion);

/** Reads and checks a DAWproject file, writes its media into stagingFolder and fills the batch's
    project and report; on failure error holds the sentence. Any thread. */
bool prepareImport (const juce::File& source, const juce::File& stagingFolder,
                    PreparedDawProjectImportBatch& batch, juce::String& error,
                    const FileJobProgress& progress);
} // namespace dawproject
} // namespace mirelo
