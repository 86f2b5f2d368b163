#pragma once

#include <juce_core/juce_core.h>

namespace mirelo
{
/** The shape of a Standard MIDI File, read from its bytes without building any event. */
struct MidiFileLayout
{
    bool wellFormed = false;    ///< a header and a chain of chunks that ends exactly at the end
    int format = 0;             ///< as stored in the header
    int timeFormat = 0;         ///< ticks per quarter note; 0 or negative for SMPTE timing
    int trackCount = 0;         ///< "MTrk" chunks
    juce::int64 eventCount = 0; ///< events in all tracks, counted up to eventLimit + 1
};

/** Walks the header, the chunks and the events of every track exactly as juce::MidiFile reads
    them, so that the events can be counted before the reader allocates one object for each.
    Stops counting once more than eventLimit events were seen. Any thread. */
MidiFileLayout scanMidiFileLayout (const juce::MemoryBlock& bytes, juce::int64 eventLimit);
} // namespace mirelo
