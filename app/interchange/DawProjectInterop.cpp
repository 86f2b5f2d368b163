#include "app/interchange/DawProjectInterop.h"

namespace mirelo::dawproject
{
// Until the codec is in, both directions fail with a sentence rather than pretend.
DawProjectExportResult exportToFile (ProjectDocument&, const juce::File&, const juce::File&,
                                     const juce::String&)
{
    return { false, "DAWproject export is not available yet." };
}

bool prepareImport (const juce::File&, const juce::File&, PreparedDawProjectImportBatch& batch,
                    juce::String& error, const FileJobProgress&)
{
    batch.project = {};
    batch.report.clear();
    error = "DAWproject import is not available yet.";
    return false;
}
} // namespace mirelo::dawproject
