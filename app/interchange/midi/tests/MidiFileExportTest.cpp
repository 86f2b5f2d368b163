/*
 * Checks MidiFileInterop's export of songs and patterns: small project trees are built in memory,
 * written as Standard MIDI Files and read back. The Project fixture adds channels, patterns,
 * notes, controllers, song items and tempo points straight to the tree and exports to one file in
 * a temporary folder. miditool::dump then gives the tracks as events at absolute ticks, with the
 * conductor as track 0 and the music from track 1. Rules such as key signatures or bar counts are
 * also tested by direct calls. The refusal cases check that a failed export leaves an existing
 * file as it was.
 */
#include "app/interchange/midi/MidiFileInterop.h"
#include "app/interchange/midi/tests/MidiTool.h"
#include "app/project/document/ProjectDocument.h"
#include "app/project/document/ProjectIds.h"

#include <gtest/gtest.h>

#include <limits>

namespace mirelo
{
namespace
{
/** A project built node by node; the export only reads it. */
struct Project
{
    ProjectDocument document { "Export" };
    juce::File folder;

    Project()
    {
        // The folder name is fixed, so Projects alive at the same time share out.mid, and the
        // first one destroyed removes the folder. Read an export before another Project writes or
        // goes out of scope.
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("midi-export");
        folder.createDirectory();
    }

    ~Project() { folder.deleteRecursively(); }

    juce::ValueTree node (const juce::Identifier& type) { return getOrCreate (document.getTree(), type); }

    // Returns the first child of the type, or appends a new one, so repeated calls share a node. A
    // ValueTree is a handle to shared data: changes made through the returned value reach the
    // document.
    static juce::ValueTree getOrCreate (juce::ValueTree parent, const juce::Identifier& type)
    {
        auto child = parent.getChildWithName (type);
        if (!child.isValid())
        {
            child = juce::ValueTree (type);
            parent.appendChild (child, nullptr);
        }
        return child;
    }

    // A channel with a uid gets a plugin instrument, one without gets a sampler, and the
    // percussion test relies on that difference. Channels are appended in call order, which the
    // mapping test needs for its track and MIDI channel numbers.
    juce::ValueTree channel (const juce::String& id, const juce::String& name, const juce::String& uid = {})
    {
        juce::ValueTree channel (ids::CHANNEL);
        channel.setProperty (ids::id, id, nullptr);
        channel.setProperty (ids::name, name, nullptr);
        juce::ValueTree instrument (ids::INSTRUMENT);
        instrument.setProperty (ids::kind, uid.isEmpty() ? "sampler" : "plugin", nullptr);
        if (uid.isNotEmpty())
            instrument.setProperty (ids::uid, uid, nullptr);
        channel.appendChild (instrument, nullptr);
        node (ids::CHANNELS).appendChild (channel, nullptr);
        return channel;
    }

    // Adds an empty pattern; a swing of 50 is straight timing. The overload further down takes
    // options in place of the length and exports, so the second argument decides between building
    // and writing: pattern ("pat-1", 3840) builds, pattern ("pat-1") exports.
    juce::ValueTree pattern (const juce::String& id, juce::int64 length, double swing = 50)
    {
        juce::ValueTree pattern (ids::PATTERN);
        pattern.setProperty (ids::id, id, nullptr);
        pattern.setProperty (ids::length, length, nullptr);
        pattern.setProperty (ids::swing, swing, nullptr);
        node (ids::PATTERNS).appendChild (pattern, nullptr);
        return pattern;
    }

    // The NOTES node has to exist from the start because note() looks it up and appends to it
    // without creating it. channelId is not checked against CHANNELS, so a part may name a channel
    // that does not exist.
    static juce::ValueTree part (juce::ValueTree pattern, const juce::String& channelId)
    {
        juce::ValueTree part (ids::PART);
        part.setProperty (ids::channel, channelId, nullptr);
        part.appendChild (juce::ValueTree (ids::NOTES), nullptr);
        pattern.appendChild (part, nullptr);
        return part;
    }

    // Appends in call order without sorting, which lets a test store notes out of time order; the
    // position is also the index that selectedNoteIndices refers to. A negative ch leaves the
    // property off, and the velocity is fixed at 100.
    static void note (juce::ValueTree part, juce::int64 t, juce::int64 d, int n, int ch = -1)
    {
        juce::ValueTree note (ids::NOTE);
        note.setProperty (ids::t, t, nullptr);
        note.setProperty (ids::d, d, nullptr);
        note.setProperty (ids::n, n, nullptr);
        note.setProperty (ids::v, 100, nullptr);
        if (ch >= 0)
            note.setProperty (ids::ch, ch, nullptr);
        part.getChildWithName (ids::NOTES).appendChild (note, nullptr);
    }

    static void controller (juce::ValueTree part, juce::int64 t, int num, int val)
    {
        juce::ValueTree cc (ids::CC);
        cc.setProperty (ids::t, t, nullptr);
        cc.setProperty (ids::num, num, nullptr);
        cc.setProperty (ids::val, val, nullptr);
        getOrCreate (part, ids::CONTROLS).appendChild (cc, nullptr);
    }

    // Puts the items on one arrangement track, made at the first call. start and length are song
    // ticks; clipStart is the pattern tick the item begins at, and loop repeats the pattern until
    // length is filled.
    juce::ValueTree item (const juce::String& patternId, juce::int64 start, juce::int64 length,
                          juce::int64 clipStart = 0, bool loop = true)
    {
        auto arrangement = node (ids::ARRANGEMENT);
        auto track = arrangement.getChildWithName (ids::ARRTRACK);
        if (!track.isValid())
        {
            track = juce::ValueTree (ids::ARRTRACK);
            arrangement.appendChild (track, nullptr);
        }
        juce::ValueTree item (ids::ITEM);
        item.setProperty (ids::itemType, "pattern", nullptr);
        item.setProperty (ids::ref, patternId, nullptr);
        item.setProperty (ids::start, start, nullptr);
        item.setProperty (ids::length, length, nullptr);
        item.setProperty (ids::clipStart, clipStart, nullptr);
        item.setProperty (ids::loop, loop, nullptr);
        track.appendChild (item, nullptr);
        return item;
    }

    void tempo (juce::int64 tick, double bpm)
    {
        auto timebase = node (ids::TIMEBASE);
        juce::ValueTree point (ids::TEMPO);
        point.setProperty (ids::tick, tick, nullptr);
        point.setProperty (ids::bpm, bpm, nullptr);
        timebase.appendChild (point, nullptr);
    }

    juce::File target() const { return folder.getChildFile ("out.mid"); }

    MidiFileIoResult song (const MidiExportOptions& options = {})
    {
        return MidiFileInterop::exportSong (document, target(), options);
    }

    MidiFileIoResult pattern (const juce::String& id, const MidiExportOptions& options = {})
    {
        return MidiFileInterop::exportPattern (document, id, target(), options);
    }
};

/** (tick, key) of every note-on of a dumped track, and its MIDI channels from 1. */
std::vector<std::pair<int, int>> noteOns (const juce::var& dumped, int track)
{
    std::vector<std::pair<int, int>> found;
    for (auto& e : miditool::eventsOf (dumped, track, "note_on"))
        found.emplace_back ((int) e["time"], (int) e["note"]);
    return found;
}

TEST (MidiFileExport, ConductorTrackAndChannelMapping)
{
    Project p;
    p.document.setKey ("F#m");
    p.document.setTimeSignature (3, 4);
    auto verse = p.pattern ("pat-1", 2880);
    // Sixteen melodic channels and, after the ninth, a kit: 17 parts with one note each, plus the
    // conductor track, make the 18 tracks expected below.
    for (int i = 0; i < 16; ++i)
    {
        const auto id = "ch-" + juce::String (i + 1);
        p.channel (id, i == 0 ? "Bass" : "Keys " + juce::String (i + 1), i == 0 ? "VST3-qBass-0-0" : "");
        Project::note (Project::part (verse, id), 0, 100, 60);
        if (i == 8)
        {
            p.channel ("ch-kit", "Kit");
            Project::note (Project::part (verse, "ch-kit"), 0, 100, 36);
        }
    }
    p.item ("pat-1", 0, 2880);
    const auto result = p.song();
    ASSERT_TRUE (result.ok) << result.message;
    EXPECT_EQ (result.noteCount, 17);
    EXPECT_EQ (result.trackCount, 18);

    const auto dumped = miditool::dump (p.target());
    ASSERT_EQ (dumped["tracks"].size(), 18);
    EXPECT_EQ ((int) dumped["format"], 1);
    EXPECT_EQ ((int) dumped["division"], 960);
    EXPECT_EQ (miditool::eventsOf (dumped, 0, "track_name")[0]["name"].toString(), "Conductor");
    const auto meter = miditool::eventsOf (dumped, 0, "time_signature");
    ASSERT_EQ (meter.size(), 1);
    EXPECT_EQ ((int) meter[0]["numerator"], 3);
    EXPECT_EQ ((int) meter[0]["denominator"], 4);
    EXPECT_EQ ((int) meter[0]["clocks_per_click"], 1);
    EXPECT_EQ ((int) meter[0]["notated_32nd_notes_per_beat"], 96);
    EXPECT_EQ (miditool::eventsOf (dumped, 0, "key_signature")[0]["key"].toString(), "F#m");
    // 500000 microseconds per quarter note is 60000000 / 120, the tempo of a new document.
    EXPECT_EQ ((int) miditool::eventsOf (dumped, 0, "set_tempo")[0]["tempo"], 500000);

    // Melodic channels take 1 to 9 and 11 to 16 and start again; the kit plays on 10.
    const int expected[] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 1 };
    // The kit sits between ch-9 and ch-10, so it is track 10. Melodic parts step over MIDI channel
    // 10, which leaves 15 numbers; the sixteenth melodic part therefore gets 1 again. The dump
    // counts channels from 0, hence the + 1.
    for (int t = 1; t < 18; ++t)
    {
        const auto ons = miditool::eventsOf (dumped, t, "note_on");
        ASSERT_EQ (ons.size(), 1) << t;
        EXPECT_EQ ((int) ons[0]["channel"] + 1, expected[t - 1]) << t;
    }
    EXPECT_EQ (miditool::eventsOf (dumped, 10, "track_name")[0]["name"].toString(), "Kit");
    EXPECT_TRUE (miditool::eventsOf (dumped, 10, "program_change").isEmpty());
    const auto program = miditool::eventsOf (dumped, 1, "program_change");
    ASSERT_EQ (program.size(), 1);
    EXPECT_EQ ((int) program[0]["program"], 33);
    EXPECT_EQ ((int) program[0]["time"], 0);
}

TEST (MidiFileExport, KeysPercussionNamesAndBars)
{
    using Key = std::optional<MidiFileInterop::KeySignature>;
    // Positive counts are sharps and negative ones flats. C# major would need 7 sharps, so it is
    // expressed as D flat major with 5 flats, and A#m as B flat minor, also with 5. H is not
    // accepted as a key name, nor is a lower-case c; minor is spelled with an m.
    const std::pair<const char*, Key> keys[] = {
        { "F#m", MidiFileInterop::KeySignature { 3, true } },
        { "C#", MidiFileInterop::KeySignature { -5, false } },
        { "Am", MidiFileInterop::KeySignature { 0, true } },
        { "A#m", MidiFileInterop::KeySignature { -5, true } },
        { "H", std::nullopt },
        { "c", std::nullopt },
    };
    for (auto& [name, key] : keys)
    {
        const auto found = MidiFileInterop::keySignatureFor (name);
        ASSERT_EQ (found.has_value(), key.has_value()) << name;
        if (found)
        {
            EXPECT_EQ (found->sharpsOrFlats, key->sharpsOrFlats) << name;
            EXPECT_EQ (found->minor, key->minor) << name;
        }
    }

    Project p;
    // Beats with a drum plugin counts as percussion while Drums with a bass plugin does not, so a
    // plugin's uid outweighs the channel name. The sampler channels are judged by name, where
    // Hi-Hat 2 and Big Kick match and Snare_Top does not.
    const std::tuple<const char*, const char*, bool> channels[] = {
        { "Hi-Hat 2", "", true },
        { "Snare_Top", "", false },
        { "Big Kick", "", true },
        { "Lead", "", false },
        { "Beats", "VST3-qDrums-0-0", true },
        { "Drums", "VST3-qBass-0-0", false },
        { "Box", "VST3-MyDrumBox-0-0", true },
    };
    for (auto& [name, uid, percussion] : channels)
        EXPECT_EQ (MidiFileInterop::isPercussionChannel (p.channel (name, name, uid)), percussion) << name;
    EXPECT_EQ (MidiFileInterop::midiChannelFor (p.document, "nobody"), 1);

    EXPECT_EQ (MidiFileInterop::trackNameFor ("  Lead  ", "Channel 1"), "Lead");
    EXPECT_EQ (MidiFileInterop::trackNameFor (" ", "Channel 3"), "Channel 3");
    EXPECT_EQ (MidiFileInterop::trackNameFor (juce::String::repeatedString ("x", 200), {}).length(), 128);
    // A quarter note is 960 ticks, so an eighth is 480 and a 6/8 bar 6 x 480 = 2880. A bar begun
    // counts as a whole: 2881 ticks make 2 bars. The count stops at 100000, so a length of 200000
    // bars gives 100000.
    EXPECT_EQ (MidiFileInterop::ticksPerBar (960, 6, 8), 2880);
    EXPECT_EQ (MidiFileInterop::ticksPerBar (0, 4, 4), 0);
    EXPECT_EQ (MidiFileInterop::barCount (2881, 2880), 2);
    EXPECT_EQ (MidiFileInterop::barCount (2880LL * 200000, 2880), 100000);
    EXPECT_EQ (MidiFileInterop::barCount (0, 2880), 0);

    // A strip sending to a muted bus is muted; a loop of sends is not.
    auto mixer = p.node (ids::MIXER);
    auto strip = [&] (const char* id, const char* sendTo, bool mute)
    {
        juce::ValueTree s (ids::MIXTRACK);
        s.setProperty (ids::id, id, nullptr);
        s.setProperty (ids::sendTo, sendTo, nullptr);
        s.setProperty (ids::mute, mute, nullptr);
        mixer.appendChild (s, nullptr);
    };
    // The mute lies one step down the route from a to bus. x and y send to each other, so
    // following the route has to end at a strip it has already met instead of going round.
    strip ("a", "bus", false);
    strip ("bus", "", true);
    strip ("x", "y", false);
    strip ("y", "x", false);
    EXPECT_TRUE (MidiFileInterop::isStripRouteMuted (p.document, "a"));
    EXPECT_FALSE (MidiFileInterop::isStripRouteMuted (p.document, "x"));
    EXPECT_FALSE (MidiFileInterop::isStripRouteMuted (p.document, "missing"));
}

TEST (MidiFileExport, FlatKeysAreWrittenAsFlats)
{
    for (auto [key, written] : { std::pair { "C#", "Db" }, std::pair { "Am", "Am" } })
    {
        Project p;
        p.document.setKey (key);
        p.channel ("ch-1", "Lead");
        Project::note (Project::part (p.pattern ("pat-1", 3840), "ch-1"), 0, 10, 60);
        ASSERT_TRUE (p.pattern ("pat-1").ok);
        EXPECT_EQ (miditool::eventsOf (miditool::dump (p.target()), 0, "key_signature")[0]["key"].toString(),
                   written);
    }
}

TEST (MidiFileExport, SwingLoopsAndControllerChase)
{
    Project p;
    p.channel ("ch-1", "Lead");
    // Swing 60 puts the second of a pair of sixteenths at 60 percent of their 480 ticks: 240 moves
    // to 288. The note at 480 starts the next pair and stays. The default options keep the written
    // times and ignore swing.
    auto swung = p.pattern ("pat-swing", 3840, 60);
    auto lead = Project::part (swung, "ch-1");
    Project::note (lead, 240, 100, 60);
    Project::note (lead, 480, 100, 62);
    p.item ("pat-swing", 0, 3840);

    MidiExportOptions played;
    played.timing = MidiExportTiming::AsPlayed;
    ASSERT_TRUE (p.song (played).ok);
    EXPECT_EQ (noteOns (miditool::dump (p.target()), 1),
               (std::vector<std::pair<int, int>> { { 288, 60 }, { 480, 62 } }));
    ASSERT_TRUE (p.song().ok);
    EXPECT_EQ (noteOns (miditool::dump (p.target()), 1),
               (std::vector<std::pair<int, int>> { { 240, 60 }, { 480, 62 } }));

    // A looped item of 2.5 patterns; a note running past the item end is cut there.
    Project loops;
    loops.channel ("ch-1", "Lead");
    auto riff = loops.pattern ("pat-riff", 3840);
    auto part = Project::part (riff, "ch-1");
    Project::note (part, 0, 100, 60);
    Project::note (part, 1500, 2000, 64);
    // The item covers 9600 ticks from 3840, so passes start at 3840, 7680 and 11520, the last cut
    // at 13440. Its note at 11520 + 1500 = 13020 would last to 15020 and ends at 13440 instead.
    // The last note-off and the end of the track both land there.
    loops.item ("pat-riff", 3840, 9600);
    ASSERT_TRUE (loops.song().ok);
    const auto dumped = miditool::dump (loops.target());
    EXPECT_EQ (noteOns (dumped, 1),
               (std::vector<std::pair<int, int>> {
                   { 3840, 60 }, { 5340, 64 }, { 7680, 60 }, { 9180, 64 }, { 11520, 60 }, { 13020, 64 } }));
    EXPECT_EQ ((int) miditool::eventsOf (dumped, 1, "note_off").getLast()["time"], 3840 + 9600);
    EXPECT_EQ ((int) miditool::eventsOf (dumped, 1, "end_of_track")[0]["time"], 3840 + 9600);

    // Controllers before the clip start are chased to the item start.
    for (const bool alsoAtStart : { false, true })
    {
        Project chase;
        chase.channel ("ch-1", "Lead");
        auto pattern = chase.pattern ("pat-cc", 3840);
        auto withCc = Project::part (pattern, "ch-1");
        Project::note (withCc, 300, 100, 60);
        // The clip starts at pattern tick 200 and the item at song tick 1000. Of the values before
        // the clip start, 20 and 90, the later is written once at 1000. With a controller at
        // exactly 200, that event already sets the value there, so 50 stands alone and nothing is
        // chased.
        Project::controller (withCc, 0, 7, 20);
        Project::controller (withCc, 100, 7, 90);
        if (alsoAtStart)
            Project::controller (withCc, 200, 7, 50);
        chase.item ("pat-cc", 1000, 1000, 200, false);
        ASSERT_TRUE (chase.song().ok);
        const auto events = miditool::eventsOf (miditool::dump (chase.target()), 1, "control_change");
        ASSERT_EQ (events.size(), 1);
        EXPECT_EQ ((int) events[0]["time"], 1000);
        EXPECT_EQ ((int) events[0]["value"], alsoAtStart ? 50 : 90);
    }
}

TEST (MidiFileExport, NoteOffsGoFirstAtOneTick)
{
    // Stored out of time order: the later note first. Its note-on at 480 must follow the
    // note-off of the earlier note on the same key, or players cut it to nothing.
    Project p;
    p.channel ("ch-1", "Lead");
    auto part = Project::part (p.pattern ("pat-1", 3840), "ch-1");
    Project::note (part, 480, 480, 60);
    Project::note (part, 0, 480, 60);
    p.item ("pat-1", 0, 3840);
    ASSERT_TRUE (p.song().ok);
    juce::StringArray atTick480;
    const auto dumped = miditool::dump (p.target());
    for (auto& e : *dumped["tracks"][1].getArray())
        if ((int) e["time"] == 480)
            atTick480.add (e["type"].toString());
    EXPECT_EQ (atTick480, juce::StringArray ("note_off", "note_on"));
}

TEST (MidiFileExport, HugeLengthsAreCutAtTheirEndsWithoutOverflow)
{
    // Adding a start to this length would overflow a signed 64-bit integer, so an end cannot be
    // found by adding first and cutting afterwards.
    constexpr auto huge = std::numeric_limits<juce::int64>::max();
    struct Case
    {
        const char* label;
        juce::int64 patternLength, noteStart, noteLength;
        bool wholeSong, bySelection;
        std::vector<int> noteOffs;
    };
    // The item runs from 1000 to 1480. In order: the note from 1005 is cut at 1480; one pass of
    // the huge pattern gives 1005 + 10 = 1015; the pattern export stops at the pattern length,
    // 960; the selection counts from its first note, so its end is 960 - 5 = 955.
    const Case cases[] = {
        { "a note longer than its item ends at the item end", 960, 5, huge, true, false, { 1480 } },
        { "a loop longer than its item plays once", huge, 5, 10, true, false, { 1015 } },
        { "a note longer than its pattern ends at the pattern end", 960, 5, huge, false, false, { 960 } },
        { "a selected note longer than its pattern", 960, 5, huge, false, true, { 955 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        Project p;
        p.channel ("ch-1", "Lead");
        auto part = Project::part (p.pattern ("pat-1", c.patternLength), "ch-1");
        Project::note (part, c.noteStart, c.noteLength, 60);
        p.item ("pat-1", 1000, 480);
        MidiExportOptions options;
        if (c.bySelection)
            options.selectedNoteIndices = { 0 };
        const auto result = c.wholeSong ? p.song (options) : p.pattern ("pat-1", options);
        ASSERT_TRUE (result.ok) << result.message;

        juce::MidiFile file;
        juce::FileInputStream in (p.target());
        ASSERT_TRUE (file.readFrom (in));
        std::vector<int> offs;
        const auto& track = *file.getTrack (1);
        for (int e = 0; e < track.getNumEvents(); ++e)
            if (track.getEventPointer (e)->message.isNoteOff())
                offs.push_back ((int) track.getEventPointer (e)->message.getTimeStamp());
        EXPECT_EQ (offs, c.noteOffs);
    }
}

TEST (MidiFileExport, PatternBarsSelectionAndTempoInRange)
{
    Project p;
    p.channel ("ch-1", " Lead ");
    auto part = Project::part (p.pattern ("pat-1", 15360), "ch-1");
    Project::note (part, 1000, 100, 50);
    Project::note (part, 4000, 100, 60);
    Project::note (part, 11000, 2000, 62);
    Project::controller (part, 100, 1, 33);
    Project::controller (part, 5000, 1, 44);
    p.document.getTree()
        .getChildWithName (ids::TIMEBASE)
        .getChildWithName (ids::TEMPO)
        .setProperty (ids::bpm, 100, nullptr);
    p.tempo (5000, 150);
    p.tempo (12000, 90);

    MidiExportOptions bars;
    // Bars 2 and 3 of 4/4: ticks 3840 to 11520, which become 0 to 7680 in the file.
    bars.rangeStartTicks = MidiFileInterop::ticksPerBar (960, 4, 4) * 1;
    bars.rangeEndTicks = MidiFileInterop::ticksPerBar (960, 4, 4) * 3;
    const auto result = p.pattern ("pat-1", bars);
    ASSERT_TRUE (result.ok) << result.message;
    EXPECT_EQ (result.noteCount, 2);
    EXPECT_EQ (result.trackCount, 2);
    const auto dumped = miditool::dump (p.target());
    // The 100 bpm in force at the start of the range is written at 0 although its point lies
    // before the range (60000000 / 100 = 600000). 150 bpm at 5000 moves to 5000 - 3840 = 1160, and
    // 90 bpm at 12000 lies past the end.
    const auto tempi = miditool::eventsOf (dumped, 0, "set_tempo");
    ASSERT_EQ (tempi.size(), 2);
    EXPECT_EQ ((int) tempi[0]["time"], 0);
    EXPECT_EQ ((int) tempi[0]["tempo"], 600000);
    EXPECT_EQ ((int) tempi[1]["time"], 1160);
    EXPECT_EQ ((int) tempi[1]["tempo"], 400000);
    EXPECT_EQ (miditool::eventsOf (dumped, 1, "track_name")[0]["name"].toString(), "Lead");
    // 4000 - 3840 = 160 and 11000 - 3840 = 7160. The note at 1000 starts before the range and is
    // dropped; the last one would end at 9160 and is cut at 7680.
    EXPECT_EQ (noteOns (dumped, 1), (std::vector<std::pair<int, int>> { { 160, 60 }, { 7160, 62 } }));
    EXPECT_EQ ((int) miditool::eventsOf (dumped, 1, "note_off").getLast()["time"], 7680);
    const auto controllers = miditool::eventsOf (dumped, 1, "control_change");
    ASSERT_EQ (controllers.size(), 2);
    EXPECT_EQ ((int) controllers[0]["time"], 0);
    EXPECT_EQ ((int) controllers[0]["value"], 33);
    EXPECT_EQ ((int) controllers[1]["time"], 1160);

    // A selection sets the range from its notes and leaves controllers out.
    MidiExportOptions selection;
    selection.selectionChannelId = "ch-1";
    // Index 1 is the note at 4000 with length 100, so the range is 4000 to 4100 and the conductor
    // track ends at 100.
    selection.selectedNoteIndices = { 1 };
    ASSERT_TRUE (p.pattern ("pat-1", selection).ok);
    const auto picked = miditool::dump (p.target());
    EXPECT_EQ (noteOns (picked, 1), (std::vector<std::pair<int, int>> { { 0, 60 } }));
    EXPECT_TRUE (miditool::eventsOf (picked, 1, "control_change").isEmpty());
    EXPECT_EQ ((int) miditool::eventsOf (picked, 0, "end_of_track")[0]["time"], 100);

    // Only the first tempo when changes are left out; a lone tempo after 0 is written twice.
    MidiExportOptions first;
    first.includeTempoChanges = false;
    ASSERT_TRUE (p.pattern ("pat-1", first).ok);
    EXPECT_EQ (miditool::eventsOf (miditool::dump (p.target()), 0, "set_tempo").size(), 1);
    auto timebase = p.node (ids::TIMEBASE);
    // The tempo points already present are removed first, so that the one at 480 has nothing
    // before it.
    while (timebase.getChildWithName (ids::TEMPO).isValid())
        timebase.removeChild (timebase.getChildWithName (ids::TEMPO), nullptr);
    p.tempo (480, 120);
    ASSERT_TRUE (p.pattern ("pat-1").ok);
    const auto twice = miditool::eventsOf (miditool::dump (p.target()), 0, "set_tempo");
    ASSERT_EQ (twice.size(), 2);
    EXPECT_EQ ((int) twice[0]["time"], 0);
    EXPECT_EQ ((int) twice[1]["time"], 480);
}

TEST (MidiFileExport, RefusalsLeaveTheDestinationUntouched)
{
    struct Case
    {
        const char* what;
        std::function<void (Project&)> build;
        bool song;
        const char* message;
    };
    // The smallest project that exports without complaint; several cases below start from it and
    // spoil one thing.
    auto basic = [] (Project& p)
    {
        p.channel ("ch-1", "Lead");
        Project::note (Project::part (p.pattern ("pat-1", 3840), "ch-1"), 0, 10, 60);
        p.item ("pat-1", 0, 3840);
    };
    const Case cases[] = {
        { "ppq",
          [&] (Project& p)
          {
              // A Standard MIDI File keeps ticks per quarter note in 15 bits, so 32767 is the
              // highest.
              basic (p);
              p.node (ids::TIMEBASE).setProperty (ids::ppq, 40000, nullptr);
          },
          true, "The project PPQ cannot be represented as MIDI." },
        { "invalid note",
          [&] (Project& p)
          {
              basic (p);
              Project::note (p.node (ids::PATTERNS).getChild (0).getChild (0), 0, 10, 200);
          },
          true, "The project contains an invalid MIDI note." },
        { "256 channels",
          [&] (Project& p)
          {
              // 255 channels on top of the one from basic make 256.
              basic (p);
              for (int i = 0; i < 255; ++i)
                  p.channel ("x-" + juce::String (i), "X");
          },
          true, "The song exceeds the 255-channel MIDI export limit." },
        { "no channels", [] (Project&) {}, true, "The song has no MIDI channels to export." },
        { "nothing arranged", [] (Project& p) { p.channel ("ch-1", "Lead"); }, true,
          "The song contains no arranged MIDI notes." },
        { "timeline",
          [&] (Project& p)
          {
              // 2147483000 + 1000 passes 2147483647, the largest signed 32-bit tick, while the
              // start alone does not.
              basic (p);
              p.item ("pat-1", 2147483000, 1000);
          },
          true, "The arranged MIDI timeline is too long for a Standard MIDI File." },
        { "too many notes",
          [] (Project& p)
          {
              // A pattern one tick long looped over 500001 ticks gives 500001 notes, one over the
              // limit, from a single stored note.
              p.channel ("ch-1", "Lead");
              Project::note (Project::part (p.pattern ("pat-1", 1), "ch-1"), 0, 1, 60);
              p.item ("pat-1", 0, 500001);
          },
          true, "The song exceeds the 500,000-note export limit." },
        { "too many controllers",
          [] (Project& p)
          {
              // 250001 passes of a two-tick pattern give 250001 notes, under the note limit, and
              // 500002 controllers, over theirs.
              p.channel ("ch-1", "Lead");
              auto part = Project::part (p.pattern ("pat-1", 2), "ch-1");
              Project::note (part, 0, 1, 60);
              Project::controller (part, 0, 1, 1);
              Project::controller (part, 1, 1, 2);
              p.item ("pat-1", 0, 500002);
          },
          true, "The song exceeds the 500,000-controller-event export limit." },
        { "tempo",
          [&] (Project& p)
          {
              basic (p);
              p.node (ids::TIMEBASE).getChildWithName (ids::TEMPO).setProperty (ids::bpm, 0, nullptr);
          },
          true, "The project tempo cannot be represented as MIDI." },
        { "meter",
          [&] (Project& p)
          {
              basic (p);
              p.node (ids::TIMEBASE).getChildWithName (ids::TIMESIG).setProperty (ids::num, 0, nullptr);
          },
          true, "The project time signature cannot be represented as MIDI." },
        { "unknown pattern", basic, false, "Choose a valid pattern to export." },
        { "long pattern", [] (Project& p) { p.pattern ("pat-x", 3000000000LL); }, false,
          "The pattern is too long for a Standard MIDI File." },
        { "empty pattern", [] (Project& p) { p.pattern ("pat-x", 3840); }, false,
          "The selected pattern contains no MIDI notes." },
        { "257 tracks",
          [] (Project& p)
          {
              // 256 parts and the conductor track make 257. The parts count although their
              // channels are not in the project.
              auto pattern = p.pattern ("pat-x", 3840);
              for (int i = 0; i < 256; ++i)
                  Project::note (Project::part (pattern, "ch-" + juce::String (i)), 0, 10, 60);
          },
          false, "The pattern exceeds the 256-track MIDI export limit." },
    };
    for (const auto& c : cases)
    {
        Project p;
        c.build (p);
        // The old text is what shows an untouched destination: a refusal must not have replaced or
        // emptied the file by the time it is reported.
        ASSERT_TRUE (p.target().replaceWithText ("old"));
        const auto result = c.song ? p.song() : p.pattern ("pat-x");
        EXPECT_FALSE (result.ok) << c.what;
        EXPECT_EQ (result.message, c.message) << c.what;
        EXPECT_EQ (p.target().loadFileAsString(), "old") << c.what;
    }

    Project p;
    basic (p);
    MidiExportOptions empty;
    empty.rangeStartTicks = 3000;
    empty.rangeEndTicks = 2000;
    EXPECT_EQ (p.pattern ("pat-1", empty).message, "The range to export is empty.");
    MidiExportOptions unmatched;
    unmatched.selectedNoteIndices = { 7 };
    EXPECT_EQ (p.pattern ("pat-1", unmatched).message, "The selection contains no MIDI notes.");
    for (const auto& destination : { p.folder.getChildFile ("missing/out.mid"), p.folder })
        EXPECT_EQ (MidiFileInterop::exportSong (p.document, destination, {}).message,
                   "The MIDI export destination is invalid.");
    juce::MidiFile file;
    juce::String error;
    // 2147483648 is one past the largest signed 32-bit value. The refusal comes before a track is
    // added to the file.
    EXPECT_FALSE (MidiFileInterop::writeConductorTrack (file, p.document, {}, 0, 0, 2147483648LL, error));
    EXPECT_EQ (error, "The project timebase cannot be represented as MIDI.");
    EXPECT_EQ (file.getNumTracks(), 0);

    // Success replaces the old file and leaves no temporary file beside it.
    ASSERT_TRUE (p.target().replaceWithText ("old"));
    ASSERT_TRUE (p.song().ok);
    // The first count skips hidden files, so names starting with a dot are counted on their own: a
    // leftover temporary file could be one of those.
    EXPECT_EQ (p.folder.getNumberOfChildFiles (
                   juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"),
               1);
    EXPECT_EQ (p.folder.getNumberOfChildFiles (juce::File::findFiles, ".*"), 0);
}
} // namespace
} // namespace mirelo
