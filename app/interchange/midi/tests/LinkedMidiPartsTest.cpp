#include "app/interchange/midi/MidiFileInterop.h"
#include "app/project/document/ProjectIds.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

namespace mirelo
{
namespace
{
/** A format 1 file at 480 ticks per quarter: notes as {tick, key, length, channel} per track. */
juce::MemoryBlock makeMidi (const std::vector<std::vector<std::array<int, 4>>>& tracks, int controllers = 0)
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
juce::MemoryBlock rawMidi (int format, int division, const std::vector<std::vector<juce::uint8>>& tracks)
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
juce::String parseError (const juce::MemoryBlock& bytes, PreparedMidiImport& out)
{
    juce::MemoryInputStream stream (bytes, false);
    juce::String error;
    const bool ok = MidiFileInterop::parse (stream, 960, "song.mid", out, error);
    EXPECT_EQ (ok, error.isEmpty());
    return error;
}

juce::File makeArchive (const std::vector<std::pair<juce::String, juce::MemoryBlock>>& entries)
{
    auto file = juce::File::createTempFile (".krv");
    juce::ZipFile::Builder builder;
    for (auto& [name, bytes] : entries)
        builder.addEntry (new juce::MemoryInputStream (bytes, true), 9, name, juce::Time::getCurrentTime());
    juce::FileOutputStream out (file);
    builder.writeToStream (out, nullptr);
    return file;
}

juce::ValueTree projectLinking (std::initializer_list<juce::String> rels, int ppq = 960)
{
    juce::ValueTree project (ids::PROJECT);
    juce::ValueTree timebase (ids::TIMEBASE);
    timebase.setProperty (ids::ppq, ppq, nullptr);
    project.appendChild (timebase, nullptr);
    juce::ValueTree patterns (ids::PATTERNS);
    juce::ValueTree pattern (ids::PATTERN);
    pattern.setProperty (ids::name, "Verse", nullptr);
    int channel = 0;
    for (auto& rel : rels)
    {
        juce::ValueTree part (ids::PART);
        part.setProperty (ids::channel, "ch-" + juce::String (++channel), nullptr);
        part.setProperty (ids::sourceKind, "smf", nullptr);
        part.setProperty (ids::rel, rel, nullptr);
        pattern.appendChild (part, nullptr);
    }
    patterns.appendChild (pattern, nullptr);
    project.appendChild (patterns, nullptr);
    return project;
}

TEST (LinkedMidiParts, UnusablePathsStayLinkedWithAWarning)
{
    const auto archive = makeArchive ({ { "a/..b.mid", makeMidi ({ { { 0, 60, 480, 1 } } }) },
                                        { "a..b/c.mid", makeMidi ({ { { 0, 60, 480, 1 } } }) } });
    for (auto* rel : { "../x.mid", "/x.mid", "a\\b.mid", "c:x.mid", "a/../b.mid", "a/..", "" })
    {
        auto project = projectLinking ({ rel });
        const auto before = project.createCopy();
        const auto report = MidiFileInterop::inlineLinkedParts (project, archive);
        ASSERT_EQ (report.warnings.size(), 1) << rel;
        EXPECT_EQ (report.warnings[0],
                   "The MIDI file linked from \"Verse\" (" + juce::String (rel) + ") has an unusable path.");
        EXPECT_TRUE (project.isEquivalentTo (before));
    }
    for (auto* rel : { "a/..b.mid", "a..b/c.mid" })
    {
        auto project = projectLinking ({ rel });
        EXPECT_EQ (MidiFileInterop::inlineLinkedParts (project, archive).inlinedParts, 1) << rel;
    }
    archive.deleteFile();
}

TEST (LinkedMidiParts, PartsBecomeOrdinaryWithSortedNotesAtTheProjectTimebase)
{
    // Two tracks: key 64 and key 60 both start at tick 0; the file runs at 480 ppq.
    const auto archive = makeArchive (
        { { "midi/song.mid",
            makeMidi ({ { { 0, 64, 240, 1 }, { 480, 67, 480, 1 } }, { { 0, 60, 960, 2 } } }, 3) } });
    auto project = projectLinking ({ "midi/song.mid", "midi/song.mid", "MIDI/song.mid" });
    const auto report = MidiFileInterop::inlineLinkedParts (project, archive);
    EXPECT_EQ (report.inlinedParts, 2);
    ASSERT_EQ (report.warnings.size(), 1); // letter case matters
    EXPECT_EQ (report.warnings[0],
               "The MIDI file linked from \"Verse\" (MIDI/song.mid) is not in the project file.");

    auto part = project.getChildWithName (ids::PATTERNS).getChild (0).getChild (0);
    EXPECT_EQ (part[ids::sourceKind].toString(), "inline");
    EXPECT_FALSE (part.hasProperty (ids::rel));
    auto notes = part.getChildWithName (ids::NOTES);
    ASSERT_EQ (notes.getNumChildren(), 3);
    const int expected[][5] = { { 0, 1920, 60, 100, 1 }, { 0, 480, 64, 100, 0 }, { 960, 960, 67, 100, 0 } };
    for (int i = 0; i < 3; ++i)
    {
        auto note = notes.getChild (i);
        EXPECT_EQ (static_cast<int> (note[ids::t]), expected[i][0]);
        EXPECT_EQ (static_cast<int> (note[ids::d]), expected[i][1]);
        EXPECT_EQ (static_cast<int> (note[ids::n]), expected[i][2]);
        EXPECT_EQ (static_cast<int> (note[ids::v]), expected[i][3]);
        EXPECT_EQ (static_cast<int> (note[ids::ch]), expected[i][4]);
    }
    EXPECT_EQ (part.getChildWithName (ids::CONTROLS).getNumChildren(), 3);
    auto second = project.getChildWithName (ids::PATTERNS).getChild (0).getChild (1);
    EXPECT_TRUE (second.getChildWithName (ids::NOTES).isEquivalentTo (notes));
    archive.deleteFile();
}

TEST (LinkedMidiParts, UnreadableAndMissingFilesWarn)
{
    juce::MemoryBlock garbage ("MThd garbage", 12);
    juce::MemoryBlock metaOnly = makeMidi ({ {} });
    const auto archive = makeArchive ({ { "bad.mid", garbage }, { "meta.mid", metaOnly } });
    auto project = projectLinking ({ "bad.mid", "meta.mid", "gone.mid" });
    const auto report = MidiFileInterop::inlineLinkedParts (project, archive);
    EXPECT_EQ (report.inlinedParts, 0);
    EXPECT_TRUE (report.error.isEmpty());
    ASSERT_EQ (report.warnings.size(), 3);
    EXPECT_EQ (
        report.warnings[0],
        "The MIDI file linked from \"Verse\" (bad.mid) could not be read: The MIDI file is malformed.");
    EXPECT_EQ (report.warnings[1], "The MIDI file linked from \"Verse\" (meta.mid) could not be read: The "
                                   "MIDI file contains no note events.");
    EXPECT_EQ (report.warnings[2],
               "The MIDI file linked from \"Verse\" (gone.mid) is not in the project file.");

    auto noArchive = projectLinking ({ "x.mid" });
    EXPECT_EQ (MidiFileInterop::inlineLinkedParts (noArchive, juce::File ("/nonexistent/p.krv")).warnings[0],
               "The MIDI file linked from \"Verse\" (x.mid) is not in the project file.");
    archive.deleteFile();
}

TEST (LinkedMidiParts, EntrySizesAreCheckedBeforeReading)
{
    const auto song = makeMidi ({ { { 0, 60, 480, 1 } } });
    juce::MemoryBlock huge (67108865, true);
    auto archive =
        makeArchive ({ { "empty.mid", juce::MemoryBlock() }, { "huge.mid", huge }, { "song.mid", song } });

    // The entry claims fewer bytes than it inflates to: it is not trusted beyond its word.
    juce::MemoryBlock zip;
    archive.loadFileAsData (zip);
    auto* bytes = static_cast<juce::uint8*> (zip.getData());
    for (size_t i = 0; i + 46 < zip.getSize(); ++i)
        if (std::memcmp (bytes + i, "PK\x01\x02", 4) == 0 && std::memcmp (bytes + i + 46, "song.mid", 8) == 0)
            bytes[i + 24] = 10; // low byte of the uncompressed size
    ASSERT_TRUE (archive.replaceWithData (zip.getData(), zip.getSize()));

    auto project = projectLinking ({ "empty.mid", "huge.mid", "song.mid" });
    const auto report = MidiFileInterop::inlineLinkedParts (project, archive);
    EXPECT_EQ (report.inlinedParts, 0);
    ASSERT_EQ (report.warnings.size(), 3);
    EXPECT_EQ (report.warnings[0],
               "The MIDI file linked from \"Verse\" (empty.mid) is empty or larger than 64 MB.");
    EXPECT_EQ (report.warnings[1],
               "The MIDI file linked from \"Verse\" (huge.mid) is empty or larger than 64 MB.");
    EXPECT_EQ (
        report.warnings[2],
        "The MIDI file linked from \"Verse\" (song.mid) could not be read: The MIDI file is malformed.");
    archive.deleteFile();
}

TEST (LinkedMidiParts, TooManyLinkedNotesRefuseTheProjectUnchanged)
{
    std::vector<std::array<int, 4>> many;
    for (int i = 0; i < 300000; ++i)
        many.push_back ({ i * 2, 60, 1, 1 });
    const auto archive = makeArchive ({ { "big.mid", makeMidi ({ many }) } });
    auto project = projectLinking ({ "../x.mid", "big.mid", "big.mid" });
    const auto before = project.createCopy();
    const auto report = MidiFileInterop::inlineLinkedParts (project, archive);
    EXPECT_EQ (report.inlinedParts, 0);
    EXPECT_EQ (report.warnings.size(), 1); // what was found before the refusal is still told
    EXPECT_EQ (report.error,
               "This project was not opened: the part \"Verse\" (big.mid) would take the notes read from "
               "linked MIDI files to 600000 notes, over the limit of 500000. Parts that link the same "
               "MIDI file each count in full.");
    EXPECT_TRUE (project.isEquivalentTo (before));
    archive.deleteFile();
}

TEST (LinkedMidiParts, ProjectWithoutLinksIsUntouched)
{
    juce::ValueTree project (ids::PROJECT);
    auto report = MidiFileInterop::inlineLinkedParts (project, {});
    EXPECT_EQ (report.inlinedParts, 0);
    EXPECT_TRUE (report.warnings.isEmpty());
    EXPECT_TRUE (report.error.isEmpty());
}

TEST (MidiFileParse, RefusalsAndChannelStreams)
{
    PreparedMidiImport out;
    juce::String error;

    auto bytes = makeMidi ({ { { 0, 60, 480, 1 }, { 0, 36, 480, 10 } } });
    juce::MemoryInputStream stream (bytes, false);
    ASSERT_TRUE (MidiFileInterop::parse (stream, 960, "/music/My Song.mid", out, error)) << error;
    EXPECT_EQ (out.name, "My Song");
    ASSERT_EQ (out.streams.size(), 2u);
    EXPECT_EQ (out.streams[0].name, "Track 1 Ch 1");
    EXPECT_EQ (out.streams[1].name, "Track 1 Ch 10");
    EXPECT_EQ (out.noteCount, 2);
    EXPECT_EQ (out.lengthTicks, 960);

    juce::MemoryInputStream again (bytes, false);
    EXPECT_FALSE (MidiFileInterop::parse (again, 40000, {}, out, error));
    EXPECT_EQ (error, "The project PPQ cannot be represented as MIDI.");

    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory);
    EXPECT_FALSE (MidiFileInterop::readFile (folder.getChildFile ("song.kar"), 960, out, error));
    EXPECT_EQ (error, "Choose an existing .mid or .midi file.");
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
        double fileTime, scale;
        bool ok;
        juce::int64 ticks;
    };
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
        if (c.ok)
        {
            EXPECT_EQ (ticks, c.ticks) << c.fileTime;
        }
    }

    // A note whose start lands beyond the largest tick fails the file (division 1: x960).
    PreparedMidiImport out;
    EXPECT_EQ (
        parseError (rawMidi (1, 1, { { 0xff, 0xff, 0xff, 0x7f, 0x90, 60, 100, 0x01, 0x80, 60, 0 } }), out),
        "A MIDI note timestamp is too large.");
}

TEST (MidiFileParse, NotePairingAndVelocities)
{
    struct Case
    {
        const char* what;
        std::vector<juce::uint8> track;
        const char* error;
        std::vector<std::array<juce::int64, 3>> notes; // start, length, velocity at 960 over 960
    };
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
        if (*c.error != 0)
            continue;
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
    auto withJunk = rawMidi (1, 960, { note });
    withJunk.append ("xx", 2);
    auto formatZeroTwoTracks = rawMidi (0, 960, { note, note });

    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
        const char* error;
    };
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
    ASSERT_EQ (out.streams.size(), 1u);
    ASSERT_EQ (out.streams[0].controllers.size(), 1u);
    EXPECT_EQ (out.streams[0].controllers[0].controller, 7);
    EXPECT_EQ (out.streams[0].controllers[0].value, 127);

    // The end of the track beyond the last note sets the length.
    ASSERT_EQ (
        parseError (rawMidi (1, 480, { { 0x00, 0x90, 60, 90, 0x10, 0x80, 60, 0, 0x83, 0x60, 0xb0, 1, 1 } }),
                    out),
        "");
    EXPECT_EQ (out.lengthTicks, 2 * (16 + 480));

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
        std::vector<juce::uint8> track { 0x00, 0x90, 60, 90, 0x00, 0x80, 60, 0, 0x00, 0xb0, 0x07, 0x00 };
        for (int i = 4; i < total; ++i)
            track.insert (track.end(), { 0x00, 0x07, 0x00 });
        return rawMidi (1, 960, { track });
    };
    PreparedMidiImport out;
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
    const auto dir = folder.getChildFile ("folder.mid");
    dir.createDirectory();
    EXPECT_FALSE (MidiFileInterop::readFile (dir, 960, out, error));
    EXPECT_EQ (error, "Choose an existing .mid or .midi file.");
    const auto huge = folder.getChildFile ("huge.mid");
    {
        juce::FileOutputStream stream (huge);
        ASSERT_TRUE (stream.openedOk());
        stream.write (bytes.getData(), bytes.getSize());
    }
    std::filesystem::resize_file (huge.getFullPathName().toStdString(), 67108865);
    EXPECT_FALSE (MidiFileInterop::readFile (huge, 960, out, error));
    EXPECT_EQ (error, "The MIDI file is empty or exceeds the 64 MB import limit.");
    EXPECT_FALSE (MidiFileInterop::readFile (folder.getChildFile ("Loud.MIDI"), 0, out, error));
    EXPECT_EQ (error, "The project PPQ cannot be represented as MIDI.");
    folder.deleteRecursively();
}
} // namespace
} // namespace mirelo
