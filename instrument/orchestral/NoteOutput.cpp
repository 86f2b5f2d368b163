/*
 * Writes notes into the render buffer as raw three-byte MIDI messages, once the buffer has been
 * given its room up front.
 */
#include "instrument/orchestral/NoteOutput.h"

#include <algorithm>

namespace corvane::orchestral
{
void reserveNoteOutput (juce::MidiBuffer& renderBuffer)
{
    renderBuffer.ensureSize ((size_t) renderBufferBytes);
}

void emitNoteOn (juce::MidiBuffer& renderBuffer, int note, int velocity, int samplePosition, int channel)
{
    // Straight from the three bytes: the note and velocity keep their low seven bits.
    const auto status = (juce::uint8) (0x90 | ((std::clamp (channel, 1, 16) - 1) & 0x0f));
    const juce::uint8 bytes[3] = { status, (juce::uint8) (note & 0x7f), (juce::uint8) (velocity & 0x7f) };
    renderBuffer.addEvent (bytes, 3, samplePosition);
}

void emitNoteOff (juce::MidiBuffer& renderBuffer, int note, int samplePosition, int channel)
{
    // The wire counts channels from zero, so the clamped 1..16 loses one: channel 16 gives 0x8f,
    // and 0 or below gives 0x80.
    const auto status = (juce::uint8) (0x80 | ((std::clamp (channel, 1, 16) - 1) & 0x0f));
    const juce::uint8 bytes[3] = { status, (juce::uint8) (note & 0x7f), 0 };
    renderBuffer.addEvent (bytes, 3, samplePosition);
}
} // namespace corvane::orchestral
