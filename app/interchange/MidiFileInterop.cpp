#include "app/interchange/MidiFileInterop.h"

namespace mirelo
{
// Until the codec is in, every read and write reports that it cannot be done yet, so no job
// ever reports a success it did not have.
namespace
{
const char* const readUnavailable = "Standard MIDI File import is not available yet.";
const char* const writeUnavailable = "Standard MIDI File export is not available yet.";

MidiFileIoResult unavailableWrite()
{
    return { false, writeUnavailable };
}
} // namespace

bool MidiFileInterop::readFile (const juce::File&, int ppq, PreparedMidiImport& out, juce::String& error)
{
    out = {};
    out.ppq = ppq;
    error = readUnavailable;
    return false;
}

MidiFileIoResult MidiFileInterop::exportSong (ProjectDocument&, const juce::File&, const MidiExportOptions&)
{
    return unavailableWrite();
}

MidiFileIoResult MidiFileInterop::exportPattern (ProjectDocument&, const juce::String&, const juce::File&,
                                                 const MidiExportOptions&)
{
    return unavailableWrite();
}

MidiFileInterop::LinkedPartsReport MidiFileInterop::inlineLinkedParts (juce::ValueTree, const juce::String&)
{
    return {};
}
} // namespace mirelo
