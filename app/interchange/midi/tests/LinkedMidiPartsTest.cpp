/*
 * Checks how MidiFileInterop::inlineLinkedParts turns parts that link a MIDI file inside a project
 * archive into ordinary inline parts. The tests make a zip with makeArchive and a project tree
 * with projectLinking, run the call, then compare the report and the tree. Two outcomes are kept
 * apart: a warning leaves one part linked while the others go on, and an error refuses the whole
 * project and leaves the tree as it was.
 */
#include "app/interchange/midi/MidiFileInterop.h"
#include "app/interchange/midi/tests/MidiTestFiles.h"
#include "app/project/document/ProjectIds.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

namespace mirelo
{
namespace
{
// Writes the entries into a new temporary zip and returns its path; the caller deletes the file.
// The builder takes ownership of the streams, and out is flushed and closed when it goes out of
// scope at the return, so the archive is complete before a caller opens it.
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

// Builds the smallest project these tests need: a timebase and one pattern named Verse with a part
// per path, on channels ch-1, ch-2 and so on. A path given twice makes two parts that share one
// file.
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
    // Both entries have two dots inside a path segment but no segment that is just two dots, so
    // they must stay usable.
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
    // Two parts share one file, and each is inlined and counted; the third path differs in letter
    // case alone, so it finds no entry.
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
    // Columns are start, length, key, velocity and zero-based channel. Going from 480 to 960 ppq
    // doubles the ticks: the note at 480 lasting 480 becomes 960 and 960. At tick 0 key 60 comes
    // before key 64 although its track is second, so notes are ordered by tick and then key across
    // tracks.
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
    // The block starts with the right chunk name but has no valid header behind it, so it is
    // malformed; the second file merely has no notes. The two cases get different reasons in their
    // warnings.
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
    // One byte more than 64 MB (64 x 1024 x 1024 = 67108864). Zeros compress to very little, so it
    // is the uncompressed size that must be held against the limit.
    juce::MemoryBlock huge (67108865, true);
    auto archive =
        makeArchive ({ { "empty.mid", juce::MemoryBlock() }, { "huge.mid", huge }, { "song.mid", song } });

    // The entry claims fewer bytes than it inflates to: it is not trusted beyond its word, and
    // what it holds up to there does not match its CRC-32.
    juce::MemoryBlock zip;
    archive.loadFileAsData (zip);
    auto* bytes = static_cast<juce::uint8*> (zip.getData());
    // Finds the entry of song.mid in the zip's central directory: the fixed part of a record is 46
    // bytes with the name right after it, and the uncompressed size starts at offset 24. Matching
    // signature and name together leaves the other two entries alone.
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
    EXPECT_EQ (report.warnings[2], "The MIDI file linked from \"Verse\" (song.mid) could not be read.");
    archive.deleteFile();
}

TEST (LinkedMidiParts, TooManyLinkedNotesRefuseTheProjectUnchanged)
{
    // 300000 notes stay under the limit of 500000 once but not twice. The first big.mid part would
    // fit, yet it is not inlined either: the tree must equal its copy from before the call.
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
    // Neither a timebase, a pattern nor an archive is needed when nothing is linked.
    juce::ValueTree project (ids::PROJECT);
    auto report = MidiFileInterop::inlineLinkedParts (project, {});
    EXPECT_EQ (report.inlinedParts, 0);
    EXPECT_TRUE (report.warnings.isEmpty());
    EXPECT_TRUE (report.error.isEmpty());
}

} // namespace
} // namespace mirelo
