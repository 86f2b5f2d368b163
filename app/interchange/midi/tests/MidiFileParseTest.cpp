/*
 * Checks that importing a Standard MIDI File gives the expected notes, names, limits and error
 * sentences. The early tests feed hand-built bytes to the in-memory parser, so deltas, status
 * bytes and header fields are under exact control. The later ones write real files into the system
 * temp folder and read them back, which adds the checks on extension, size and file name. Most
 * tests run a table of cases through one loop, where an empty error text means that the import
 * must succeed. Error sentences are compared word for word, so rewording one in the importer means
 * changing it here too.
 */
#include "app/interchange/midi/MidiFileInterop.h"
#include "app/interchange/midi/tests/MidiTestFiles.h"
#include "app/interchange/midi/tests/MidiTool.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace mirelo
{
namespace
{
TEST (MidiFileParse, RefusalsAndChannelStreams)
{
    PreparedMidiImport out;
    juce::String error;

    auto bytes = makeMidi ({ { { 0, 60, 480, 1 }, { 0, 36, 480, 10 } } });
    // The false flag makes the stream refer to the block instead of copying it, so bytes has to
    // outlive the stream. Parsing consumes the stream, which is why the second attempt below opens
    // a new one on the same block.
    juce::MemoryInputStream stream (bytes, false);
    ASSERT_TRUE (MidiFileInterop::parse (stream, 960, "/music/My Song.mid", out, error)) << error;
    EXPECT_EQ (out.name, "My Song");
    ASSERT_EQ (out.streams.size(), 2u);
    // One track with notes on two channels splits into two streams, and the channel number is then
    // added to the name. A track with notes on a single channel gets no such suffix, as the track
    // name test shows.
    EXPECT_EQ (out.streams[0].name, "Track 1 Ch 1");
    EXPECT_EQ (out.streams[1].name, "Track 1 Ch 10");
    EXPECT_EQ (out.noteCount, 2);
    EXPECT_EQ (out.lengthTicks, 960);

    juce::MemoryInputStream again (bytes, false);
    // The MIDI header has 15 bits for ticks per quarter note, so the largest value is 32767 and
    // 40000 does not fit.
    EXPECT_FALSE (MidiFileInterop::parse (again, 40000, {}, out, error));
    EXPECT_EQ (error, "The project PPQ cannot be represented as MIDI.");

    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory);
    EXPECT_FALSE (MidiFileInterop::readFile (folder.getChildFile ("song.kar"), 960, out, error));
    EXPECT_EQ (error, "Choose an existing .mid or .midi file.");
    // The upper-case extension has to pass the extension check, otherwise the error would be the
    // one above instead of the one about size.
    const auto empty = folder.getChildFile ("empty.MID");
    empty.replaceWithText ({});
    EXPECT_FALSE (MidiFileInterop::readFile (empty, 960, out, error));
    EXPECT_EQ (error, "The MIDI file is empty or exceeds the 64 MB import limit.");
    const auto good = folder.getChildFile ("good.midi");
    good.replaceWithData (bytes.getData(), bytes.getSize());
    EXPECT_TRUE (MidiFileInterop::readFile (good, 960, out, error)) << error;
    empty.deleteFile();
    good.deleteFile();
}
TEST (MidiFileParse, TicksConvertAtTheProjectTimebaseWithinBounds)
{
    struct Case
    {
        // The scale is project ticks per file tick, that is project PPQ divided by the file's
        // division: 960 over 96 gives 10, so file time 7 becomes 70.
        double fileTime, scale;
        bool ok;
        juce::int64 ticks;
    };
    // Halves round away from zero: 1 at scale 0.5 is 0.5 and gives 1, where rounding to even would
    // give 0. The largest tick accepted is 2147483647, and one more is refused. Negative or NaN
    // times and zero or infinite scales are refused as well.
    const Case cases[] = {
        { 7, 960.0 / 96, true, 70 },
        { 1, 960.0 / 480, true, 2 },
        { 1, 960.0 / 1920, true, 1 },
        { 3, 960.0 / 1920, true, 2 },
        { 2147483647, 1.0, true, 2147483647 },
        { 2147483648.0, 1.0, false, 0 },
        { -1, 1.0, false, 0 },
        { std::nan (""), 1.0, false, 0 },
        { 1, 0.0, false, 0 },
        { 1, std::numeric_limits<double>::infinity(), false, 0 },
    };
    for (const auto& c : cases)
    {
        juce::int64 ticks = 0;
        EXPECT_EQ (MidiFileInterop::toProjectTicks (c.fileTime, c.scale, ticks), c.ok) << c.fileTime;
        // The output value is compared for accepted input only; on a refusal the test relies on
        // nothing but the return value.
        if (c.ok)
        {
            EXPECT_EQ (ticks, c.ticks) << c.fileTime;
        }
    }

    // A note whose start lands beyond the largest tick fails the file (division 1: x960).
    PreparedMidiImport out;
    // FF FF FF 7F is the largest four-byte delta, 268435455. Times 960 that is 257698037760, far
    // above the limit of 2147483647, so the note's start cannot be converted.
    EXPECT_EQ (
        parseError (rawMidi (1, 1, { { 0xff, 0xff, 0xff, 0x7f, 0x90, 60, 100, 0x01, 0x80, 60, 0 } }), out),
        "A MIDI note timestamp is too large.");
}

// Covers how note-ons and note-offs are matched per key, including events that share a tick. The
// project PPQ equals the file division here, so file ticks and project ticks are the same numbers.
TEST (MidiFileParse, NotePairingAndVelocities)
{
    struct Case
    {
        const char* what;
        std::vector<juce::uint8> track;
        const char* error;
        std::vector<std::array<juce::int64, 3>> notes; // start, length, velocity at 960 over 960
    };
    // Each event starts with a delta, so 0x0a means ten ticks after the previous event. In the
    // overlap case the note-ons fall at 0 and 10 and the note-offs at 20 and 30. Closing the
    // oldest note first gives two lengths of 20; closing the newest first would give 30 and 10. A
    // note that starts and ends on one tick is given length 1 rather than 0. A note-off may
    // precede its note-on on the same tick, and a later early note-off replaces the one still
    // waiting.
    const Case cases[] = {
        { "on and off at one time", { 0x0a, 0x90, 60, 90, 0x00, 0x80, 60, 0 }, "", { { 10, 1, 90 } } },
        { "off before on at one time", { 0x0a, 0x80, 60, 0, 0x00, 0x90, 60, 90 }, "", { { 10, 1, 90 } } },
        { "lone note-off", { 0x0a, 0x80, 60, 0 }, "The MIDI file contains an unmatched note-off.", {} },
        { "note-on left open",
          { 0x0a, 0x90, 60, 90 },
          "The MIDI file contains a note-on without a note-off.",
          {} },
        { "a slot keeps only its latest pending time",
          { 0x0a, 0x80, 60, 0, 0x0a, 0x80, 60, 0, 0x00, 0x90, 60, 90 },
          "",
          { { 20, 1, 90 } } },
        { "overlapping notes close first in, first out",
          { 0x00, 0x90, 60, 90, 0x0a, 0x90, 60, 80, 0x0a, 0x80, 60, 0, 0x0a, 0x80, 60, 0 },
          "",
          { { 0, 20, 90 }, { 10, 20, 80 } } },
        { "velocity 0 closes, 200 is kept as 127",
          { 0x00, 0x90, 60, 200, 0x0a, 0x90, 60, 0 },
          "",
          { { 0, 10, 127 } } },
    };
    for (const auto& c : cases)
    {
        PreparedMidiImport out;
        EXPECT_EQ (parseError (rawMidi (1, 960, { c.track }), out), c.error) << c.what;
        // A non-empty expected error ends the case here, since a refused file has no notes to
        // compare.
        if (*c.error != 0)
            continue;
        // The code below indexes the first stream, so a wrong count must stop the test. ASSERT
        // leaves the whole test function, which means that the remaining cases do not run either.
        ASSERT_EQ (out.streams.size(), 1u) << c.what;
        const auto& notes = out.streams[0].notes;
        ASSERT_EQ (notes.size(), c.notes.size()) << c.what;
        for (size_t i = 0; i < notes.size(); ++i)
        {
            EXPECT_EQ (notes[i].tick, c.notes[i][0]) << c.what;
            EXPECT_EQ (notes[i].duration, c.notes[i][1]) << c.what;
            EXPECT_EQ (notes[i].velocity, c.notes[i][2]) << c.what;
        }
    }
}

TEST (MidiFileParse, FileShapeRefusals)
{
    const std::vector<juce::uint8> note { 0x00, 0x90, 60, 90, 0x10, 0x80, 60, 0 };
    // Two stray bytes after the last track are enough to make the file malformed, even though the
    // track itself is valid.
    auto withJunk = rawMidi (1, 960, { note });
    withJunk.append ("xx", 2);
    // Format 0 allows exactly one track, so a second one contradicts the header.
    auto formatZeroTwoTracks = rawMidi (0, 960, { note, note });

    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
        const char* error;
    };
    // Format 3 shares the message of format 2, and division 0 shares the SMPTE message. In 0xe728
    // the top bit is set, which marks SMPTE timing instead of ticks per quarter note. The empty
    // track list in the last case still produces a readable track, so the refusal is about the
    // lack of notes and not about the file's shape.
    const Case cases[] = {
        { "format 2", rawMidi (2, 960, { note }), "MIDI format 2 independent sequences are not supported." },
        { "format 3", rawMidi (3, 960, { note }), "MIDI format 2 independent sequences are not supported." },
        { "SMPTE", rawMidi (1, 0xe728, { note }),
          "SMPTE-timed MIDI files are not supported; use a PPQN file." },
        { "division 0", rawMidi (1, 0, { note }),
          "SMPTE-timed MIDI files are not supported; use a PPQN file." },
        { "no tracks", rawMidi (1, 960, {}), "The MIDI file has no tracks or exceeds the 256-track limit." },
        { "trailing bytes", withJunk, "The MIDI file is malformed." },
        { "format 0 with two tracks", formatZeroTwoTracks, "The MIDI file is malformed." },
        { "empty", juce::MemoryBlock(), "The MIDI file is malformed." },
        { "only meta events", rawMidi (1, 960, { {} }), "The MIDI file contains no note events." },
    };
    for (const auto& c : cases)
    {
        PreparedMidiImport out;
        EXPECT_EQ (parseError (c.bytes, out), c.error) << c.what;
    }
}

TEST (MidiFileParse, TrackNamesStreamLimitAndControllers)
{
    // The first name counts even when it is empty; a later one does not replace it.
    PreparedMidiImport out;
    // The first name is a single space, which trims to nothing. It still uses up the track's one
    // chance to be named, so the stream falls back to its track number and the later name is
    // ignored.
    ASSERT_EQ (parseError (rawMidi (1, 960, { { 0x00, 0xff, 0x03, 0x01, ' ', 0x00, 0xff, 0x03, 0x04, 'L', 'e',
                                                'a',  'd',  0x00, 0x90, 60,  90,   0x10, 0x80, 60,   0 } }),
                           out),
               "");
    EXPECT_EQ (out.streams[0].name, "Track 1");

    // Controller numbers and values beyond 127 are clamped; a channel without notes keeps none.
    ASSERT_EQ (parseError (rawMidi (1, 960,
                                    { { 0x00, 0xb0, 0x07, 0xc8, 0x00, 0xb1, 0x07, 0x10, 0x00, 0x90, 60, 90,
                                        0x10, 0x80, 60, 0 } }),
                           out),
               "");
    // The data byte 0xc8 is 200 and comes back as 127. The controller on the second channel
    // creates no stream, because a stream needs at least one note.
    ASSERT_EQ (out.streams.size(), 1u);
    ASSERT_EQ (out.streams[0].controllers.size(), 1u);
    EXPECT_EQ (out.streams[0].controllers[0].controller, 7);
    EXPECT_EQ (out.streams[0].controllers[0].value, 127);

    // The end of the track beyond the last note sets the length.
    ASSERT_EQ (
        parseError (rawMidi (1, 480, { { 0x00, 0x90, 60, 90, 0x10, 0x80, 60, 0, 0x83, 0x60, 0xb0, 1, 1 } }),
                    out),
        "");
    // The delta 83 60 is 3 * 128 + 96 = 480, so the closing controller sits at 16 + 480 = 496 file
    // ticks. Division 480 against 960 PPQ doubles that to 992.
    EXPECT_EQ (out.lengthTicks, 2 * (16 + 480));

    // Each track holds one note on one channel and so makes one stream: 128 tracks reach the limit
    // exactly and the copy added below goes past it. The result object still holds the previous
    // import, so the count also shows that old streams are replaced and not added to.
    std::vector<std::vector<juce::uint8>> tracks (
        128, std::vector<juce::uint8> { 0x00, 0x90, 60, 90, 0x10, 0x80, 60, 0 });
    EXPECT_EQ (parseError (rawMidi (1, 960, tracks), out), "");
    EXPECT_EQ (out.streams.size(), 128u);
    tracks.push_back (tracks.front());
    EXPECT_EQ (parseError (rawMidi (1, 960, tracks), out),
               "The MIDI file exceeds Corvane's 128-instrument limit.");
}

TEST (MidiFileParse, EventsAreCountedBeforeTheyAreRead)
{
    // One note and then controllers in running status, up to the given total with the
    // end-of-track event.
    auto fileWithEvents = [] (int total)
    {
        // These bytes hold three events: note-on, note-off and a controller with its status byte.
        // The end-of-track event makes four, which is why the loop starts at 4.
        std::vector<juce::uint8> track { 0x00, 0x90, 60, 90, 0x00, 0x80, 60, 0, 0x00, 0xb0, 0x07, 0x00 };
        // Each round adds a zero delta, a controller number and a value without a status byte.
        // Running status reuses the 0xb0 above, so three bytes make one event.
        for (int i = 4; i < total; ++i)
            track.insert (track.end(), { 0x00, 0x07, 0x00 });
        return rawMidi (1, 960, { track });
    };
    PreparedMidiImport out;
    // The limit is inclusive: a million events pass, and one more is refused.
    EXPECT_EQ (parseError (fileWithEvents (1000000), out), "");
    EXPECT_EQ (parseError (fileWithEvents (1000001), out),
               "The MIDI file exceeds the 1,000,000-event limit.");
}

TEST (MidiFileParse, NamesComeFromTheFileName)
{
    const auto folder =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("midi-names");
    folder.createDirectory();
    const auto bytes = rawMidi (1, 960, { { 0x00, 0x90, 60, 90, 0x10, 0x80, 60, 0 } });
    // Only the last extension is removed, so the dot in the first name survives. A name that is
    // blank without its extension is replaced by a default.
    const std::pair<const char*, const char*> cases[] = {
        { "My Song.v2.mid", "My Song.v2" },
        { " .mid", "Imported MIDI" },
        { "Loud.MIDI", "Loud" },
    };
    for (auto& [fileName, name] : cases)
    {
        const auto file = folder.getChildFile (fileName);
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        PreparedMidiImport out;
        juce::String error;
        EXPECT_TRUE (MidiFileInterop::readFile (file, 960, out, error)) << error;
        EXPECT_EQ (out.name, name) << fileName;
    }

    // A folder named like a MIDI file, and a file one byte over the limit, are refused.
    PreparedMidiImport out;
    juce::String error;
    // The path exists and has the right extension, so the refusal depends on telling a folder from
    // a file.
    const auto dir = folder.getChildFile ("folder.mid");
    dir.createDirectory();
    EXPECT_FALSE (MidiFileInterop::readFile (dir, 960, out, error));
    EXPECT_EQ (error, "Choose an existing .mid or .midi file.");
    const auto huge = folder.getChildFile ("huge.mid");
    {
        // The inner scope closes the stream before the file is resized through its path, so no
        // buffered bytes can be written after the length is set.
        juce::FileOutputStream stream (huge);
        ASSERT_TRUE (stream.openedOk());
        stream.write (bytes.getData(), bytes.getSize());
    }
    // 64 MB is 64 * 1024 * 1024 = 67108864 bytes, and this is one more. Resizing extends the file
    // without having to build that much data in memory.
    std::filesystem::resize_file (huge.getFullPathName().toStdString(), 67108865);
    EXPECT_FALSE (MidiFileInterop::readFile (huge, 960, out, error));
    EXPECT_EQ (error, "The MIDI file is empty or exceeds the 64 MB import limit.");
    // This file was imported successfully in the loop above, so the PPQ of 0 is the only reason
    // left to refuse it.
    EXPECT_FALSE (MidiFileInterop::readFile (folder.getChildFile ("Loud.MIDI"), 0, out, error));
    EXPECT_EQ (error, "The project PPQ cannot be represented as MIDI.");
    folder.deleteRecursively();
}

/** A fresh folder for the files of one test. */
juce::File scratchFolder (const char* name)
{
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (name);
    // A test that stops at an ASSERT skips its own cleanup, so leftovers from an earlier run are
    // removed first. Each test needs its own folder name, or tests running at the same time would
    // delete each other's files.
    folder.deleteRecursively();
    folder.createDirectory();
    return folder;
}

// The return value of the read is dropped, so callers have to look at the error text before they
// use the result.
PreparedMidiImport readBack (const juce::File& file, juce::String& error, int ppq = 960)
{
    PreparedMidiImport out;
    MidiFileInterop::readFile (file, ppq, out, error);
    return out;
}

TEST (MidiFileRead, EachRefusalFromAFile)
{
    using namespace miditool;
    const auto folder = scratchFolder ("midi-refusals");
    const auto one = track ({ note (0, 480, 60) });
    // All 256 tracks start out with just a text event, and the first is then replaced by one with
    // a note. That reaches the track limit while producing a single stream, so the stream limit
    // cannot interfere.
    std::vector<juce::Array<juce::var>> manyTracks (256, track ({ event ("text", 0, { { "text", "x" } }) }));
    manyTracks[0] = one;
    auto tooManyTracks = manyTracks;
    tooManyTracks.push_back (one);
    std::vector<juce::Array<juce::var>> manyStreams, tooManyStreams;
    // Eight tracks with sixteen channels each give 8 * 16 = 128 streams, well below the track
    // limit. The ninth track added afterwards brings the 129th stream.
    for (int i = 0; i < 8; ++i)
    {
        juce::Array<juce::var> sixteen;
        for (int channel = 0; channel < 16; ++channel)
            sixteen.addArray (track ({ note (0, 480, 60, channel) }));
        manyStreams.push_back (sixteen);
    }
    tooManyStreams = manyStreams;
    tooManyStreams.push_back (one);

    struct Case
    {
        const char* name;
        std::vector<juce::Array<juce::var>> tracks;
        int format;
        const char* error;
        // Compared only when the file is accepted, so the zeros in the refused cases are
        // placeholders.
        size_t streams;
    };
    const Case cases[] = {
        { "256 tracks", manyTracks, 1, "", 1 },
        { "257 tracks", tooManyTracks, 1, "The MIDI file has no tracks or exceeds the 256-track limit.", 0 },
        { "128 streams", manyStreams, 1, "", 128 },
        { "129 streams", tooManyStreams, 1, "The MIDI file exceeds Corvane's 128-instrument limit.", 0 },
        { "format 2", { one }, 2, "MIDI format 2 independent sequences are not supported.", 0 },
        { "lone note-off",
          { track ({ event ("note_off", 10, { { "note", 60 } }) }) },
          1,
          "The MIDI file contains an unmatched note-off.",
          0 },
        { "note-on left open",
          { track ({ event ("note_on", 10, { { "note", 60 }, { "velocity", 90 } }) }) },
          1,
          "The MIDI file contains a note-on without a note-off.",
          0 },
        { "only meta events",
          { track ({ event ("set_tempo", 0, { { "tempo", 500000 } }) }) },
          1,
          "The MIDI file contains no note events.",
          0 },
    };
    for (const auto& c : cases)
    {
        const auto file = folder.getChildFile (juce::String (c.name).replaceCharacter (' ', '-') + ".mid");
        ASSERT_TRUE (write (file, 480, c.tracks, c.format)) << c.name;
        juce::String error;
        const auto import = readBack (file, error);
        EXPECT_EQ (error, c.error) << c.name;
        if (*c.error == 0)
        {
            EXPECT_EQ (import.streams.size(), c.streams) << c.name;
        }
    }

    // SMPTE timing: the division word patched to -25 frames of 40 ticks.
    const auto smpte = folder.getChildFile ("smpte.mid");
    ASSERT_TRUE (write (smpte, 480, { one }));
    juce::MemoryBlock bytes;
    smpte.loadFileAsData (bytes);
    // The division is the last field of the header: 4 bytes of tag, 4 of length, 2 of format and 2
    // of track count put it at offsets 12 and 13, high byte first. The byte 0xe7 is -25 as a
    // signed value.
    bytes[12] = static_cast<char> (0xe7);
    bytes[13] = 40;
    smpte.replaceWithData (bytes.getData(), bytes.getSize());
    juce::String error;
    readBack (smpte, error);
    EXPECT_EQ (error, "SMPTE-timed MIDI files are not supported; use a PPQN file.");
    folder.deleteRecursively();
}

TEST (MidiFileRead, SizeLimitIsInclusive)
{
    // One track holding a single text event that fills the file to the byte.
    auto fileOfSize = [] (juce::int64 total)
    {
        // The note is needed because a file without one is refused whatever its size.
        const std::vector<juce::uint8> noteBytes { 0x00, 0x90, 60, 90, 0x10, 0x80, 60, 0 };
        // The MThd and MTrk heads, 00 FF 01 with a 4-byte length, and the end of the track.
        const auto textLength = total - 22 - (juce::int64) noteBytes.size() - 3 - 4 - 4;
        std::vector<juce::uint8> trackBytes (noteBytes);
        trackBytes.insert (trackBytes.end(), { 0x00, 0xff, 0x01 });
        // The length is written in groups of seven bits, highest first, with the top bit set on
        // all but the last byte. For a total of 67108864 the text is 67108823 bytes long, written
        // as 9F FF FF 57. The size calculation above counts on these four bytes.
        trackBytes.insert (trackBytes.end(), { (juce::uint8) (0x80 | ((textLength >> 21) & 0x7f)),
                                               (juce::uint8) (0x80 | ((textLength >> 14) & 0x7f)),
                                               (juce::uint8) (0x80 | ((textLength >> 7) & 0x7f)),
                                               (juce::uint8) (textLength & 0x7f) });
        trackBytes.resize (trackBytes.size() + (size_t) textLength, 'x');
        return rawMidi (1, 960, { trackBytes });
    };
    const auto folder = scratchFolder ("midi-size");
    for (auto [size, error] : { std::pair<juce::int64, const char*> { 67108864, "" },
                                { 67108865, "The MIDI file is empty or exceeds the 64 MB import limit." } })
    {
        const auto bytes = fileOfSize (size);
        // Guards the arithmetic above: if the built file were a byte off, the test would no longer
        // probe the exact limit.
        ASSERT_EQ ((juce::int64) bytes.getSize(), size);
        const auto file = folder.getChildFile ("big.mid");
        file.replaceWithData (bytes.getData(), bytes.getSize());
        juce::String sentence;
        const auto import = readBack (file, sentence);
        EXPECT_EQ (sentence, error) << size;
        if (*error == 0)
        {
            // The text event is the one entry counted here; the end-of-track event is not reported
            // as skipped.
            EXPECT_EQ (import.skipped.other, 1);
        }
    }
    folder.deleteRecursively();
}

TEST (MidiFileRead, TempoMeterKeyAndTheSkippedEvents)
{
    using namespace miditool;
    const auto folder = scratchFolder ("midi-meta");
    const auto file = folder.getChildFile ("Meta Song.mid");
    // Division 1920 at 960 ppq: file ticks halve.
    const auto conductor = track ({
        event ("track_name", 0, { { "name", "Conductor" } }),
        event ("set_tempo", 0, { { "tempo", 500000 } }),
        event ("time_signature", 0, { { "numerator", 3 }, { "denominator", 4 } }),
        event ("key_signature", 0, { { "key", "F#m" } }),
        event ("key_signature", 3840, { { "key", "C" } }),
        event ("set_tempo", 7680, { { "tempo", 600000 } }),
        event ("text", 1, { { "text", "a" } }),
        event ("marker", 2, { { "text", "b" } }),
        event ("text", 3, { { "text", "c" } }),
    });
    // Times are absolute file ticks and need not be listed in order. The name has spaces to trim,
    // the second program change comes too late to replace the first, and the controller on channel
    // 4 has no notes to go with.
    const auto piano = track ({
        event ("track_name", 0, { { "name", " Piano " } }),
        event ("program_change", 0, { { "program", 5 }, { "channel", 2 } }),
        event ("program_change", 10, { { "program", 9 }, { "channel", 2 } }),
        note (1, 2, 64, 2),
        note (3, 3840, 48, 2),
        event ("control_change", 0, { { "control", 64 }, { "value", 127 }, { "channel", 2 } }),
        event ("control_change", 5, { { "control", 7 }, { "value", 90 }, { "channel", 4 } }),
        event ("pitchwheel", 7, { { "pitch", 100 }, { "channel", 2 } }),
        event ("pitchwheel", 8, { { "pitch", -100 }, { "channel", 2 } }),
    });
    const auto drums = track ({ note (0, 960, 36, 9), note (960, 960, 38, 9) });
    ASSERT_TRUE (write (file, 1920, { conductor, piano, drums }));

    juce::String error;
    const auto import = readBack (file, error);
    ASSERT_EQ (error, "");
    // The import is named after the file, not after the name in the conductor track.
    EXPECT_EQ (import.name, "Meta Song");
    EXPECT_EQ (import.division, 1920u);
    EXPECT_EQ (import.format, 1u);
    ASSERT_EQ (import.tempoChanges.size(), 2u);
    EXPECT_EQ (import.tempoChanges[0].tick, 0);
    // Tempo is stored as microseconds per quarter note: 60000000 / 500000 is 120 bpm, and 600000
    // gives 100.
    EXPECT_DOUBLE_EQ (import.tempoChanges[0].bpm, 120.0);
    EXPECT_EQ (import.tempoChanges[1].tick, 3840);
    EXPECT_DOUBLE_EQ (import.tempoChanges[1].bpm, 100.0);
    ASSERT_EQ (import.meterChanges.size(), 1u);
    EXPECT_EQ (import.meterChanges[0].numerator, 3);
    EXPECT_EQ (import.meterChanges[0].denominator, 4);
    ASSERT_TRUE (import.keySignature.has_value());
    // F sharp minor has three sharps. The change to C at tick 3840 does not replace it, because
    // the first key signature is the one kept.
    EXPECT_EQ (import.keySignature->sharpsOrFlats, 3);
    EXPECT_TRUE (import.keySignature->minor);

    // The controller of channel 5, which has no notes, stays skipped; channel 3's travels.
    EXPECT_EQ (import.skipped.controllers, 1);
    EXPECT_EQ (import.skipped.pitchBends, 2);
    EXPECT_EQ (import.skipped.programChanges, 2);
    // Two tempos, one meter and two keys are counted here even though some of them are also
    // returned above. Program changes work the same way: both are counted, although the first sets
    // the stream's program. Track names are not counted, so the total is 1 + 2 + 2 + 5 + 3 = 13.
    EXPECT_EQ (import.skipped.tempoMeterKey, 5);
    EXPECT_EQ (import.skipped.other, 3);
    EXPECT_EQ (import.skippedTotal, 13u);
    EXPECT_EQ (MidiFileInterop::describeSkippedEvents ({ 1, 2, 0, 0, 0, 0, 3 }),
               "1 controller, 2 pitch bends and 3 other events");

    ASSERT_EQ (import.streams.size(), 2u);
    const auto& keys = import.streams[0];
    EXPECT_EQ (keys.name, "Piano");
    // The conductor track has no notes and makes no stream, but it still takes up number 0. Stored
    // track and channel numbers start at 0, while generated names count from 1, so the drums at
    // position 2 are called Track 3.
    EXPECT_EQ (keys.track, 1);
    EXPECT_EQ (keys.channel, 2);
    EXPECT_EQ (keys.program, 5);
    EXPECT_FALSE (keys.percussion);
    EXPECT_EQ (keys.index, 0);
    EXPECT_EQ (keys.lowestKey, 48);
    EXPECT_EQ (keys.highestKey, 64);
    // File ticks 1 and 3 become project ticks 1 and 2 (halves round away from zero).
    ASSERT_EQ (keys.notes.size(), 2u);
    EXPECT_EQ (keys.notes[0].tick, 1);
    EXPECT_EQ (keys.notes[1].tick, 2);
    EXPECT_EQ (keys.firstTick, 1);
    EXPECT_EQ (keys.endTick, 2 + 1920);
    ASSERT_EQ (keys.controllers.size(), 1u);
    EXPECT_EQ (keys.controllers[0].controller, 64);

    const auto& kit = import.streams[1];
    EXPECT_EQ (kit.name, "Track 3");
    EXPECT_TRUE (kit.percussion);
    // Without a program change the program is -1, which keeps it apart from the valid program 0.
    EXPECT_EQ (kit.program, -1);
    EXPECT_EQ (kit.index, 1);
    EXPECT_EQ (import.noteCount, 4);
    // The last tempo change at file tick 7680 sets the length, since the notes end well before it.
    EXPECT_EQ (import.lengthTicks, 3840);
    folder.deleteRecursively();
}

TEST (MidiFileRead, DescribingTheSkippedEvents)
{
    struct Case
    {
        // The cases fill this by position, in the order controllers, pitch bends, program changes,
        // aftertouch, system exclusive, tempo with meter and key, and other. Reordering those
        // fields would change what the rows mean.
        SkippedMidiEvents skipped;
        const char* text;
    };
    // Kinds with a count of zero are left out, a count of 1 takes the singular, and the last entry
    // is joined with "and" instead of a comma. Nothing skipped gives an empty text.
    const Case cases[] = {
        { {}, "" },
        { { 0, 0, 0, 0, 0, 1, 0 }, "1 tempo, meter or key event" },
        { { 2, 0, 1, 0, 0, 0, 0 }, "2 controllers and 1 program change" },
        { { 0, 0, 0, 3, 1, 0, 0 }, "3 aftertouch events and 1 system exclusive message" },
        { { 1, 1, 1, 1, 1, 1, 1 },
          "1 controller, 1 pitch bend, 1 program change, 1 aftertouch event, 1 system exclusive message, "
          "1 tempo, meter or key event and 1 other event" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (MidiFileInterop::describeSkippedEvents (c.skipped), c.text);
}
} // namespace
} // namespace mirelo
