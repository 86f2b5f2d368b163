/*
 * Checks how the parser treats malformed meta events: track names that are not valid UTF-8 and a
 * time signature with an impossible denominator. Each test writes a one-track file to memory with
 * JUCE, using hand-built meta bytes, and parses it back at 960 ticks per quarter. In both tests
 * the parse must succeed, with only the bad item replaced or ignored.
 */
#include "app/interchange/midi/MidiFileInterop.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <string>

namespace mirelo
{
namespace
{
/** A format 1 file at 480 ticks per quarter with one track: a track-name event holding the bytes
    as they are, then one note. */
juce::MemoryBlock trackNamed (const std::string& nameBytes)
{
    std::string meta = "\xff\x03";
    // The length is written as a single byte, which holds only for names under 128 bytes; longer
    // ones need a multi-byte length.
    meta += static_cast<char> (nameBytes.size());
    meta += nameBytes;
    juce::MidiMessageSequence sequence;
    sequence.addEvent (juce::MidiMessage (meta.data(), static_cast<int> (meta.size())), 0);
    sequence.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    sequence.addEvent (juce::MidiMessage::noteOff (1, 60), 480);
    sequence.updateMatchedPairs();

    juce::MidiFile file;
    file.setTicksPerQuarterNote (480);
    file.addTrack (sequence);
    juce::MemoryOutputStream out;
    file.writeTo (out, 1);
    return out.getMemoryBlock();
}

TEST (MidiFileParse, KeepsWellFormedTrackNamesAndNumbersTheOthers)
{
    struct Case
    {
        const char* what;
        std::string name;
        const char* expected;
    };
    // The \xe2 opens a three-byte sequence and \xf0 a four-byte one, and both are cut short here.
    // A \x escape takes in all hex digits that follow, so a name continuing with a letter from a
    // to f needs a split literal.
    const Case cases[] = {
        { "plain", "Lead", "Lead" },
        { "accented, trimmed", " Cr\xc3\xa9me ", "Cr\xc3\xa9me" },
        { "lead byte at the end", "Lead\xe2", "Track 1" },
        { "stray continuation byte", "\x80Lead", "Track 1" },
        { "four-byte lead cut off", "Pad \xf0\x9f\x8e", "Track 1" },
    };
    for (const auto& c : cases)
    {
        // The block is a temporary that dies with this statement, so the stream must keep its own
        // copy.
        juce::MemoryInputStream stream (trackNamed (c.name), true);
        PreparedMidiImport out;
        juce::String error;
        ASSERT_TRUE (MidiFileInterop::parse (stream, 960, "song.mid", out, error)) << c.what << ": " << error;
        ASSERT_EQ (out.streams.size(), 1u) << c.what;
        EXPECT_EQ (out.streams[0].name, juce::String::fromUTF8 (c.expected)) << c.what;
    }
}
TEST (MidiFileParse, ATimeSignatureWhosePowerOfTwoDoesNotFitIsNoMeterChange)
{
    juce::MidiMessageSequence sequence;
    for (const int power : { 2, 240 })
    {
        // The denominator is stored as a power of two: 2 means 4, while 2 to the 240th fits no
        // integer type. The bad event sits at 480, apart from the good one at 0, so a second meter
        // change would show up in the count.
        const juce::uint8 meta[] = { 0xff, 0x58, 0x04, 3, (juce::uint8) power, 24, 8 };
        sequence.addEvent (juce::MidiMessage (meta, (int) sizeof (meta)), power == 2 ? 0 : 480);
    }
    sequence.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    sequence.addEvent (juce::MidiMessage::noteOff (1, 60), 960);
    juce::MidiFile file;
    file.setTicksPerQuarterNote (480);
    file.addTrack (sequence);
    juce::MemoryOutputStream bytes;
    file.writeTo (bytes, 1);

    juce::MemoryInputStream stream (bytes.getMemoryBlock(), true);
    PreparedMidiImport out;
    juce::String error;
    ASSERT_TRUE (MidiFileInterop::parse (stream, 960, "song.mid", out, error)) << error;
    ASSERT_EQ (out.meterChanges.size(), 1u);
    EXPECT_EQ (out.meterChanges[0].numerator, 3);
    EXPECT_EQ (out.meterChanges[0].denominator, 4);
}
} // namespace
} // namespace mirelo
