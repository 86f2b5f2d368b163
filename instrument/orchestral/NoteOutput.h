#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>

namespace corvane::orchestral
{
/** Bytes the render buffer reserves when prepared, so that a normal block needs no allocation. */
inline constexpr int renderBufferBytes = 8192;

/** Makes room in the render buffer for renderBufferBytes of events. Message thread (prepare). */
void reserveNoteOutput (juce::MidiBuffer& renderBuffer);

/** Appends a note-on (note 0..127, velocity 1..127 as a 7-bit value) on the channel (1..16) at
    the sample position; events at one position keep the order they were appended in. Audio
    thread. */
void emitNoteOn (juce::MidiBuffer& renderBuffer, int note, int velocity, int samplePosition, int channel);

/** Appends a note-off (velocity 0) for the note on the channel at the sample position. Audio
    thread. */
void emitNoteOff (juce::MidiBuffer& renderBuffer, int note, int samplePosition, int channel);

/** Walks a block of host MIDI in order: events longer than three bytes are skipped and positions
    clamped into the block; note-ons and note-offs (a note-on of velocity 0 among them) go to
    noteRule (noteOn, note, velocity, position, channel); every other event is shown to `other`
    and then copied into the render buffer at its position, at most `room` of them. Returns how
    many were copied. Audio thread. */
template <typename NoteRule, typename Other>
int routeHostMidi (const juce::MidiBuffer& midi, int samples, juce::MidiBuffer& renderBuffer, int room,
                   NoteRule&& noteRule, Other&& other)
{
    int copied = 0;
    const int last = std::max (samples - 1, 0);
    for (const auto metadata : midi)
    {
        if (metadata.numBytes > 3)
            continue;
        const auto message = metadata.getMessage();
        const int position = std::clamp (metadata.samplePosition, 0, last);
        if (message.isNoteOn())
            noteRule (true, message.getNoteNumber(), (int) message.getVelocity(), position,
                      message.getChannel());
        else if (message.isNoteOff())
            noteRule (false, message.getNoteNumber(), 0, position, message.getChannel());
        else
        {
            other (message);
            if (copied < room)
            {
                renderBuffer.addEvent (message, position);
                ++copied;
            }
        }
    }
    return copied;
}
} // namespace corvane::orchestral
