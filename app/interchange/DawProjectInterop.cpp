#include "app/interchange/DawProjectInterop.h"

namespace mirelo::dawproject
{
// Until the writer is in, export fails with a sentence rather than pretend.
DawProjectExportResult exportToFile (ProjectDocument&, const juce::File&, const juce::File&,
                                     const juce::String&)
{
    return { false, "DAWproject export is not available yet." };
}
} // namespace mirelo::dawproject
