#pragma once

#include "app/interchange/midi/MidiFileInterop.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

// Small Standard MIDI Files made in memory for the reader's tests.
namespace mirelo
{
/** A format 1 file at 480 ticks per quarter: notes as {tick, key, length, channel} per track. */
inline juce::MemoryBlock makeMidi (const std::vector<std::vector<std::array<int, 4>>>& tracks,
                                   int controllers = 0)
{
    juce::MidiFile file;
    file.setTicksPerQuarterNote (480);
    for (auto& notes : tracks)
    {
        juce::MidiMessageSequence sequence;
        for (auto& [tick, key, length, channel] : notes)
        {
            sequence.addEvent (juce::MidiMessage::noteOn (channel, key, (juce::uint8) 100), tick);
            sequence.addEvent (juce::MidiMessage::noteOff (channel, key), tick + length);
        }
        for (int c = 0; c < controllers; ++c)
            sequence.addEvent (juce::MidiMessage::controllerEvent (1, 7, c % 128), c);
        sequence.updateMatchedPairs();
        file.addTrack (sequence);
    }
    juce::MemoryOutputStream out;
    file.writeTo (out, 1);
    return out.getMemoryBlock();
}

/** A Standard MIDI File from raw track bytes (delta times and events); each track gets its
    end-of-track event appended. */
inline juce::MemoryBlock rawMidi (int format, int division,
                                  const std::vector<std::vector<juce::uint8>>& tracks)
{
    juce::MemoryOutputStream out;
    auto u32 = [&] (juce::uint32 v) { out.writeIntBigEndian ((int) v); };
    auto u16 = [&] (int v) { out.writeShortBigEndian ((short) v); };
    out.write ("MThd", 4);
    u32 (6);
    u16 (format);
    u16 ((int) tracks.size());
    u16 (division);
    for (auto track : tracks)
    {
        track.insert (track.end(), { 0x00, 0xff, 0x2f, 0x00 });
        out.write ("MTrk", 4);
        u32 ((juce::uint32) track.size());
        out.write (track.data(), track.size());
    }
    return out.getMemoryBlock();
}

/** Parses raw bytes at 960 ppq; the error, empty on success. */
inline juce::String parseError (const juce::MemoryBlock& bytes, PreparedMidiImport& out)
{
    juce::MemoryInputStream stream (bytes, false);
    juce::String error;
    const bool ok = MidiFileInterop::parse (stream, 960, "song.mid", out, error);
    EXPECT_EQ (ok, error.isEmpty());
    return error;
}

} // namespace mirelo
