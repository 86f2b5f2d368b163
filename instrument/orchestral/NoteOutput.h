#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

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
} // namespace corvane::orchestral
