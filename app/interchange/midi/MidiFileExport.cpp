#include "app/interchange/midi/MidiFileInterop.h"

namespace mirelo
{
// Until the writer is in, both exports fail with a sentence rather than report a file that was
// never written.
namespace
{
MidiFileIoResult exportUnavailable()
{
    return { false, "Standard MIDI File export is not available yet." };
}
} // namespace

MidiFileIoResult MidiFileInterop::exportSong (ProjectDocument&, const juce::File&, const MidiExportOptions&)
{
    return exportUnavailable();
}

MidiFileIoResult MidiFileInterop::exportPattern (ProjectDocument&, const juce::String&, const juce::File&,
                                                 const MidiExportOptions&)
{
    return exportUnavailable();
}
} // namespace mirelo
