/*
 * Steps through a block of MIDI bytes with a cursor and a count of bytes left that advance
 * together, so no read runs past the end. The scan takes the header first, then one chunk after
 * another, and hands each track chunk to a counter that works on its own copies of the cursor.
 * Findings gather in the returned layout; an early return keeps those made so far and leaves
 * wellFormed false.
 */
#include "app/interchange/midi/MidiFileLayout.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace mirelo
{
namespace
{
// The bytes 01 E0 read as two give 1 * 256 + 224 = 480. With too few bytes left, neither the
// cursor nor out changes.
bool readBigEndian (const juce::uint8*& data, size_t& remaining, size_t bytes, juce::uint32& out)
{
    if (remaining < bytes)
        return false;
    out = 0;
    for (size_t i = 0; i < bytes; ++i)
        out = (out << 8) | data[i];
    data += bytes;
    remaining -= bytes;
    return true;
}

/** The events of one track chunk, tokenised as the framework's reader does. */
juce::int64 countTrackEvents (const juce::uint8* data, int size, juce::int64 budget)
{
    juce::int64 count = 0;
    juce::uint8 lastStatusByte = 0;
    // Ends at budget + 1, which is enough to show that the limit was passed.
    while (size > 0 && count <= budget)
    {
        const auto delay = juce::MidiMessage::readVariableLengthValue (data, size);
        if (!delay.isValid())
            break;
        data += delay.bytesUsed;
        size -= delay.bytesUsed;
        if (size <= 0)
            break;

        int used = 0;
        const juce::MidiMessage message (data, size, used, lastStatusByte, 0.0);
        // Without progress the loop would never end.
        if (used <= 0)
            break;
        size -= used;
        data += used;
        ++count;

        const auto firstByte = *message.getRawData();
        // Running status: an event may omit its status byte and reuse the last channel one, which
        // meta and system events must not replace.
        if ((firstByte & 0xf0) != 0xf0)
            lastStatusByte = firstByte;
    }
    return count;
}
} // namespace

MidiFileLayout scanMidiFileLayout (const juce::MemoryBlock& bytes, juce::int64 eventLimit)
{
    MidiFileLayout layout;
    auto* data = static_cast<const juce::uint8*> (bytes.getData());
    size_t remaining = bytes.getSize();

    juce::uint32 word = 0;
    if (!readBigEndian (data, remaining, 4, word))
        return layout;
    if (word != juce::ByteOrder::bigEndianInt ("MThd"))
    {
        // A RIFF wrapper may hold the header within its first words.
        if (word != juce::ByteOrder::bigEndianInt ("RIFF"))
            return layout;
        bool found = false;
        for (int i = 0; i < 8 && !found; ++i)
        {
            if (!readBigEndian (data, remaining, 4, word))
                return layout;
            found = word == juce::ByteOrder::bigEndianInt ("MThd");
        }
        if (!found)
            return layout;
    }

    juce::uint32 headerLength = 0, format = 0, tracks = 0, timeFormat = 0;
    if (!readBigEndian (data, remaining, 4, headerLength) || headerLength > remaining ||
        !readBigEndian (data, remaining, 2, format) || !readBigEndian (data, remaining, 2, tracks) ||
        (format == 0 && tracks != 1) || !readBigEndian (data, remaining, 2, timeFormat))
        return layout;

    layout.format = static_cast<int> (format);
    // The sign carries meaning: E728 becomes -6360, which marks SMPTE timing.
    layout.timeFormat = static_cast<juce::int16> (timeFormat);

    const auto declaredTracks = static_cast<int> (static_cast<juce::int16> (tracks));
    for (int t = 0; t < declaredTracks; ++t)
    {
        juce::uint32 type = 0, chunkSize = 0;
        if (!readBigEndian (data, remaining, 4, type) || !readBigEndian (data, remaining, 4, chunkSize) ||
            remaining < chunkSize)
            return layout;
        if (type == juce::ByteOrder::bigEndianInt ("MTrk"))
        {
            ++layout.trackCount;
            // With a limit of 10 and 7 events so far, the next track gets a budget of 3 and adds
            // at most 4, giving 11.
            if (layout.eventCount <= eventLimit)
                layout.eventCount +=
                    countTrackEvents (data, static_cast<int> (chunkSize), eventLimit - layout.eventCount);
        }
        // Moves by the declared size, wherever the event counter stopped.
        data += chunkSize;
        remaining -= chunkSize;
    }
    layout.wellFormed = remaining == 0;
    return layout;
}
} // namespace mirelo
