/*
 * Exports small one-track projects and reads the Note and Clip elements back to check how stored
 * pattern notes become written ones. PatternProject builds the document, exportProject writes and
 * re-reads the archive, and writtenNotes reduces the result to values that compare and print. The
 * cases cover looping, clip offsets, cuts at the clip end, channel and velocity mapping, the beat
 * scale, refused input and the note limit. Positions go in as ticks and come out as beat texts, so
 * number formatting is checked along with the arithmetic.
 */
#include "app/interchange/dawproject/ExportValues.h"
#include "app/interchange/dawproject/tests/ExportTestSupport.h"

namespace mirelo
{
namespace
{
using testing::exportProject;

struct WrittenNote
{
    // Kept as the attribute's text, not parsed, so a change in rounding or trailing zeros shows up
    // as a mismatch.
    juce::String time;
    juce::String duration;
    int channel = 0;

    bool operator== (const WrittenNote& other) const
    {
        return time == other.time && duration == other.duration && channel == other.channel;
    }
};

// Lets GoogleTest print readable notes when two vectors differ. It has to stay in the namespace of
// WrittenNote, where argument-dependent lookup finds it.
std::ostream& operator<< (std::ostream& stream, const WrittenNote& note)
{
    return stream << "(" << note.time << ", " << note.duration << ", ch " << note.channel << ")";
}

// Gathers notes from the whole document in written order, not sorted by time, so expected lists
// must follow the exporter's order. An absent channel would read as 0.
std::vector<WrittenNote> writtenNotes (const testing::ExportRun& run)
{
    std::vector<WrittenNote> notes;
    for (const auto* note : run.all ("Note"))
        notes.push_back ({ note->getStringAttribute ("time"), note->getStringAttribute ("duration"),
                           note->getIntAttribute ("channel") });
    return notes;
}

/** One track playing one pattern of the given length, once. */
struct PatternProject
{
    // Declared before track because members are initialised in declaration order and track's
    // initialiser already calls into document.
    ProjectDocument document { "Notes" };
    juce::ValueTree track = document.appendArrangeTrack ("Keys", {});
    juce::ValueTree pattern;

    explicit PatternProject (juce::int64 length)
    {
        pattern = document.addPattern ("pat-1", "Riff", length, {});
    }

    juce::ValueTree part (const juce::String& channel) { return document.findOrAddPart (pattern, channel); }
    juce::ValueTree place (juce::int64 start, juce::int64 length, bool loop)
    {
        // The clip names its pattern by id text, which must match the id given to addPattern in
        // the constructor.
        return document.addPatternClip (track, "pat-1", start, length, loop);
    }
};

TEST (DawProjectNoteClipExport, NotesUnrollAcrossTheirPlacement)
{
    struct Case
    {
        const char* label;
        juce::int64 patternLength;
        std::vector<std::array<juce::int64, 2>> notes; ///< (t, d)
        juce::int64 span;
        bool loop;
        juce::int64 clipStart;
        std::vector<WrittenNote> expected;
    };
    // With 960 ticks to the beat, a 240-tick note lasts 0.25. With clipStart 480 in a looped
    // 960-tick pattern, the note at 0 wraps to 0 - 480 + 960 = 480, beat 0.5, while the one at 600
    // moves to 120, beat 0.125; the written order stays that of the pattern. In the last row the
    // second repeat starts at 480 + 960 = 1440 and the clip ends at 1560, leaving 120 of its 240
    // ticks, or 0.125.
    const Case cases[] = {
        { "looped three times",
          960,
          { { 0, 240 } },
          2880,
          true,
          0,
          { { "0", "0.25", 0 }, { "1", "0.25", 0 }, { "2", "0.25", 0 } } },
        { "unlooped plays one pass", 960, { { 0, 240 } }, 2880, false, 0, { { "0", "0.25", 0 } } },
        { "clipStart wraps earlier notes to the end of each pass",
          960,
          { { 0, 240 }, { 600, 120 } },
          960,
          true,
          480,
          { { "0.5", "0.25", 0 }, { "0.125", "0.125", 0 } } },
        { "an unlooped clipStart drops earlier notes",
          960,
          { { 0, 240 }, { 600, 120 } },
          960,
          false,
          480,
          { { "0.125", "0.125", 0 } } },
        { "a note is cut at the clip end", 3840, { { 720, 960 } }, 960, false, 0, { { "0.75", "0.25", 0 } } },
        { "notes at or past the end are left out",
          3840,
          { { 960, 10 }, { 959, 10 } },
          960,
          false,
          0,
          { { "0.998958333333", "0.001041666667", 0 } } },
        { "the last repeat is cut too",
          960,
          { { 480, 240 } },
          1560,
          true,
          0,
          { { "0.5", "0.25", 0 }, { "1.5", "0.125", 0 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        PatternProject project (c.patternLength);
        auto part = project.part ("ch-1");
        // The channel is set outright so the expected 0 does not depend on the fallback used for
        // notes that have none.
        for (const auto& [t, d] : c.notes)
            project.document.addNote (part, t, static_cast<int> (d), 60, 100)
                .setProperty (ids::ch, 0, nullptr);
        project.place (0, c.span, c.loop).setProperty (ids::clipStart, c.clipStart, nullptr);

        const auto run = exportProject (project.document.getTree());
        ASSERT_TRUE (run.result.ok) << run.result.message;
        EXPECT_EQ (writtenNotes (run), c.expected);
        // The report counts notes after unrolling and cutting, so one stored note looped three
        // times counts as 3, while its placement remains one clip.
        EXPECT_EQ (run.result.report.noteCount, static_cast<juce::int64> (c.expected.size()));
        EXPECT_EQ (run.result.report.noteClipCount, 1);
    }
}

TEST (DawProjectNoteClipExport, ChannelsVelocitiesAndTheClipElement)
{
    PatternProject project (3840);
    // The pattern's third child holds the notes without a usable channel.
    const juce::String channels[] = { "ch-a", "ch-b", "ch-c" };
    juce::ValueTree parts[3];
    for (int i = 0; i < 3; ++i)
        parts[i] = project.part (channels[i]);
    // Velocity is divided by 127, and 0 is raised to 1 first: it comes out as 1/127 =
    // 0.007874015748, not as silence. 64 gives 0.503937007874.
    project.document.addNote (parts[0], 0, 10, 60, 0).setProperty (ids::ch, 5, nullptr);
    // Channel 16 is one past the usable range, so the note takes its part's position in the
    // pattern: 1 here, and 2 for both notes of the third part, whether the channel is missing or
    // 16.
    project.document.addNote (parts[1], 0, 10, 61, 127).setProperty (ids::ch, 16, nullptr);
    project.document.addNote (parts[2], 0, 10, 62, 64);
    project.document.addNote (parts[2], 0, 10, 63, 64).setProperty (ids::ch, 16, nullptr);
    auto clip = project.place (1920, 3840, false);
    clip.setProperty (ids::mute, true, nullptr);

    const auto run = exportProject (project.document.getTree());
    ASSERT_TRUE (run.result.ok) << run.result.message;
    const auto notes = run.all ("Note");
    ASSERT_EQ (notes.size(), 4);
    const int expectedChannels[] = { 5, 1, 2, 2 };
    const juce::String expectedVelocities[] = { "0.007874015748", "1", "0.503937007874", "0.503937007874" };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (notes[i]->getIntAttribute ("channel"), expectedChannels[i]) << i;
        EXPECT_EQ (notes[i]->getStringAttribute ("vel"), expectedVelocities[i]) << i;
        EXPECT_EQ (notes[i]->getIntAttribute ("key"), 60 + i);
    }

    const auto* written = run.all ("Clip").getFirst();
    // getFirst on an empty array yields null, so this stops the test before the pointer is used.
    ASSERT_NE (written, nullptr);
    juce::StringArray attributes;
    for (int i = 0; i < written->getNumAttributes(); ++i)
        attributes.add (written->getAttributeName (i) + "=" + written->getAttributeValue (i));
    // Joining the attributes in stored order checks their sequence and that no others are present.
    // Start 1920 and length 3840 become beats 2 and 4, and the muted clip is written as disabled.
    EXPECT_EQ (attributes.joinIntoString (" "),
               "enable=false name=Riff time=2 duration=4 contentTimeUnit=beats playStart=0");
}

TEST (DawProjectNoteClipExport, BeatsFollowTheProjectPpq)
{
    PatternProject project (480);
    auto timebase = project.document.getTree().getChildWithName (ids::TIMEBASE);
    // Halving the resolution doubles the beats per tick: the note at 120 lands on 0.25, its repeat
    // at 480 + 120 = 600 on 1.25, and the clip at 960 on beat 2.
    timebase.setProperty (ids::ppq, 480, nullptr);
    juce::ValueTree tempo (ids::TEMPO);
    tempo.setProperty (ids::tick, 1920, nullptr);
    tempo.setProperty (ids::bpm, 150.0, nullptr);
    timebase.appendChild (tempo, nullptr);
    project.document.addNote (project.part ("ch-1"), 120, 240, 60, 100).setProperty (ids::ch, 0, nullptr);
    project.place (960, 960, true);

    const auto run = exportProject (project.document.getTree());
    ASSERT_TRUE (run.result.ok) << run.result.message;
    const std::vector<WrittenNote> expected = { { "0.25", "0.5", 0 }, { "1.25", "0.5", 0 } };
    EXPECT_EQ (writtenNotes (run), expected);
    EXPECT_EQ (run.all ("Clip").getFirst()->getStringAttribute ("time"), "2");
    juce::StringArray tempoPoints;
    // The tempo added at tick 1920 appears at beat 4, next to the 120 BPM the new document already
    // had at 0. Both are written as held steps, not ramps.
    for (const auto* point : run.byId ("arrangement-tempo")->getChildWithTagNameIterator ("RealPoint"))
        tempoPoints.add (point->getStringAttribute ("time") + "=" + point->getStringAttribute ("value") +
                         " " + point->getStringAttribute ("interpolation"));
    EXPECT_EQ (tempoPoints.joinIntoString (", "), "0=120 hold, 4=150 hold");
}

TEST (DawProjectNoteClipExport, RefusesBrokenPatternClipsAndNotes)
{
    const juce::String badClip = "The project contains an invalid pattern clip.";
    const juce::String badNote = "The project contains an invalid note.";
    struct Case
    {
        const char* label;
        std::function<void (PatternProject&, juce::ValueTree& clip, juce::ValueTree& note)> spoil;
        juce::String message;
    };
    // Each row breaks one property of a project that is otherwise complete, so the message can be
    // traced to that property. A pattern of zero length is reported through the clip that plays
    // it.
    const Case cases[] = {
        { "unknown pattern",
          [] (auto&, auto& clip, auto&) { clip.setProperty (ids::ref, "pat-gone", nullptr); }, badClip },
        { "empty pattern", [] (auto& p, auto&, auto&) { p.pattern.setProperty (ids::length, 0, nullptr); },
          badClip },
        { "no start", [] (auto&, auto& clip, auto&) { clip.removeProperty (ids::start, nullptr); }, badClip },
        { "zero length", [] (auto&, auto& clip, auto&) { clip.setProperty (ids::length, 0, nullptr); },
          badClip },
        { "key 128", [] (auto&, auto&, auto& note) { note.setProperty (ids::n, 128, nullptr); }, badNote },
        { "no duration", [] (auto&, auto&, auto& note) { note.setProperty (ids::d, 0, nullptr); }, badNote },
        { "velocity 128", [] (auto&, auto&, auto& note) { note.setProperty (ids::v, 128, nullptr); },
          badNote },
        { "no start tick", [] (auto&, auto&, auto& note) { note.removeProperty (ids::t, nullptr); },
          badNote },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        PatternProject project (960);
        auto note = project.document.addNote (project.part ("ch-1"), 0, 10, 60, 100);
        auto clip = project.place (0, 960, true);
        // ValueTree objects are handles to shared nodes, so edits made through clip and note
        // change the document exported next.
        c.spoil (project, clip, note);
        const auto run = exportProject (project.document.getTree());
        EXPECT_FALSE (run.result.ok);
        EXPECT_EQ (run.result.message, c.message);
        // A refused export must leave nothing at the destination.
        EXPECT_FALSE (run.file.exists());
    }
}

TEST (DawProjectNoteClipExport, TheNoteLimitCountsLoopedRepeats)
{
    const juce::String limit = "The project exceeds the DAWproject 500,000-note export limit.";
    for (const juce::int64 notes : { 500000, 500001 })
    {
        // A one-tick pattern with a one-tick note yields one note for each tick of the looped
        // clip, so the clip length is the exact note count while the document stays tiny.
        PatternProject project (1);
        project.document.addNote (project.part ("ch-1"), 0, 1, 60, 100);
        project.place (0, notes, true);
        const auto run = exportProject (project.document.getTree());
        EXPECT_FALSE (run.result.ok) << "half a million notes are more XML than the file may hold";
        // Both runs fail, so the message tells them apart: 500,000 passes the count and stops for
        // another reason, and 500,001 is the first to hit the note limit.
        EXPECT_EQ (run.result.message == limit, notes > 500000) << run.result.message;
    }
}

TEST (DawProjectExportValues, NumberText)
{
    // Text is rounded to 12 decimals and loses trailing zeros, so 2.0 becomes 2. A negative value
    // that rounds to zero must also lose its minus sign, and NaN is written as 0.
    const std::pair<double, const char*> cases[] = {
        { 0.5, "0.5" },
        { 2.0, "2" },
        { 1.0 / 127.0, "0.007874015748" },
        { -0.0, "0" },
        { -1e-15, "0" },
        { 0.501187233627272, "0.501187233627" },
        { 1234567.25, "1234567.25" },
        { -2.5, "-2.5" },
        { std::nan (""), "0" },
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ (dawproject::numberText (value), text) << value;
}
} // namespace
} // namespace mirelo
