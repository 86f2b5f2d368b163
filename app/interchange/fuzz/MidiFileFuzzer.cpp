// The Standard MIDI File reader on arbitrary bytes, from files of both formats with names,
// controllers, tempo and long messages.

#include "app/interchange/midi/MidiFileInterop.h"
#include "testing/FuzzSupport.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace corvane::testing
{
namespace
{
// Builds one complete file in memory. All tracks share the same shape, but the track number shifts
// the note channels: track 0 uses 1, 2, 3, 1, 2, 3 and track 1 uses 2, 3, 1, 2, 3, 1.
juce::MemoryBlock midiFile (int format, int tracks)
{
    juce::MidiFile file;
    file.setTicksPerQuarterNote (480);
    for (int t = 0; t < tracks; ++t)
    {
        juce::MidiMessageSequence sequence;
        sequence.addEvent (juce::MidiMessage::textMetaEvent (3, "Track \xc3\xa9" + juce::String (t)), 0);
        sequence.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0);
        sequence.addEvent (juce::MidiMessage::timeSignatureMetaEvent (3, 4), 0);
        for (int n = 0; n < 6; ++n)
        {
            // Velocities run 7, 27, 47 up to 107. They never reach 0, since a note-on with
            // velocity 0 counts as a note-off.
            sequence.addEvent (
                juce::MidiMessage::noteOn (1 + (n + t) % 3, 40 + n, (juce::uint8) (20 * n + 7)), n * 240);
            sequence.addEvent (juce::MidiMessage::noteOff (1 + (n + t) % 3, 40 + n), n * 240 + 120);
        }
        // These times fall among the notes already added; addEvent inserts by timestamp, so the
        // track stays in time order.
        sequence.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), 60);
        sequence.addEvent (juce::MidiMessage::pitchWheel (2, 9000), 90);
        const juce::uint8 sysex[] = { 0x7e, 0x7f, 0x09, 0x01 };
        sequence.addEvent (juce::MidiMessage::createSysExMessage (sysex, (int) sizeof (sysex)), 100);
        sequence.updateMatchedPairs();
        file.addTrack (sequence);
    }
    juce::MemoryOutputStream out;
    file.writeTo (out, format);
    return out.getMemoryBlock();
}
} // namespace

void writeFuzzSeeds (const juce::File& folder)
{
    // Format 0 allows a single track, hence the count of 1.
    writeFuzzSeed (folder, "format0.mid", midiFile (0, 1));
    writeFuzzSeed (folder, "format1.mid", midiFile (1, 3));
}
} // namespace corvane::testing

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    juce::MemoryInputStream stream (data, size, false);
    mirelo::PreparedMidiImport out;
    juce::String error;
    // The seeds use 480 ticks per quarter note against the 960 given here. The result is ignored,
    // because rejecting the bytes is a valid outcome.
    mirelo::MidiFileInterop::parse (stream, 960, "fuzz.mid", out, error);
    return 0;
}
