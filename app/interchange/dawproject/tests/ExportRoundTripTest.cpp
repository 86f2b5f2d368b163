/*
 * Exports projects built in memory, validates them against the schema and compares what comes
 * back. RichProject supplies one document with many features at once, and soundingNotes and
 * laneFor flatten trees into plain lists, because clips, patterns and ids need not return in their
 * old shape. The second test makes the trip twice to show that names and XML settle after the
 * first. The third reads the exported automation points directly, without an import.
 */
#include "app/interchange/dawproject/tests/ExportTestSupport.h"
#include "app/project/automation/AutomationCurve.h"
#include "app/project/timebase/MeterMap.h"
#include "app/project/timebase/TempoMap.h"

#include <cmath>
#include <tuple>

namespace mirelo
{
namespace
{
using SoundingNote =
    std::tuple<juce::int64, juce::int64, int, int, int>; ///< tick, length, key, velocity, channel

/** Tracks, buses into buses, sends, inserts, muted and looped pattern clips, audio across a
    tempo change, gain and pan lanes, tempo and meter changes. */
struct RichProject
{
    ProjectDocument document { "Rich" };
    juce::File wav;
    // Handles into the document's tree, kept so that tests can find the source track for each
    // imported one.
    juce::ValueTree kick, keys, vox, pad;

    RichProject()
    {
        // Refers to the document's own data, so children appended here become part of the
        // document. The nullptr arguments mean that no undo is recorded.
        auto timebase = document.getTree().getChildWithName (ids::TIMEBASE);
        const std::pair<juce::int64, double> tempos[] = { { 3840, 140.0 }, { 11520, 90.5 } };
        for (const auto& [tick, bpm] : tempos)
        {
            juce::ValueTree tempo (ids::TEMPO);
            tempo.setProperty (ids::tick, tick, nullptr);
            tempo.setProperty (ids::bpm, bpm, nullptr);
            timebase.appendChild (tempo, nullptr);
        }
        // Both changes fall on bar lines: 7680 is two 4/4 bars of 3840 ticks, and two 3/4 bars of
        // 2880 ticks later comes 13440.
        const std::array<int, 3> meters[] = { { 7680, 3, 4 }, { 13440, 6, 8 } };
        for (const auto& [tick, num, den] : meters)
        {
            juce::ValueTree meter (ids::TIMESIG);
            meter.setProperty (ids::tick, tick, nullptr);
            meter.setProperty (ids::num, num, nullptr);
            meter.setProperty (ids::den, den, nullptr);
            timebase.appendChild (meter, nullptr);
        }

        // Drums sends to Group, so Kick lies two folders deep. Group names no target and is
        // expected to reach the master.
        auto group = document.makeMixerStrip ("bus-group", "Group", "bus", {});
        group.setProperty (ids::gain, -3.0, nullptr);
        group.setProperty (ids::pan, 0.25, nullptr);
        document.makeMixerStrip ("bus-drums", "Drums", "bus", "bus-group");
        kick = document.appendArrangeTrack ("Kick", "bus-drums");
        keys = document.appendArrangeTrack ("Keys", {});
        vox = document.appendArrangeTrack ("Vox", "bus-group");
        pad = document.appendArrangeTrack ("Pad", {});
        auto padStrip = strip (pad);
        // Gain, pan and mute are all moved away from neutral, so a value lost on either way shows
        // as a difference.
        padStrip.setProperty (ids::gain, -6.0, nullptr);
        padStrip.setProperty (ids::pan, -0.5, nullptr);
        padStrip.setProperty (ids::mute, true, nullptr);
        juce::ValueTree send (ids::SEND);
        send.setProperty (ids::target, "bus-group", nullptr);
        send.setProperty (ids::gainDb, -12.0, nullptr);
        strip (keys).appendChild (send, nullptr);
        // This insert is the one thing the export must report as lost, as "1 device (EQ)". The
        // send above does not appear in that text.
        juce::ValueTree insert (ids::INSERT);
        insert.setProperty (ids::name, "EQ", nullptr);
        strip (keys).appendChild (insert, nullptr);

        // The pattern is 960 ticks long and the first clip 1920 with looping on, so its two notes
        // sound four times. The muted clip holds one pass. Channel 9 tells these notes from those
        // left on channel 0.
        auto beat = document.addPattern ("pat-beat", "Beat", 960, {});
        auto beatPart = document.findOrAddPart (beat, "ch-kick");
        document.addNote (beatPart, 0, 240, 36, 100).setProperty (ids::ch, 9, nullptr);
        document.addNote (beatPart, 480, 240, 38, 90).setProperty (ids::ch, 9, nullptr);
        document.addPatternClip (kick, "pat-beat", 0, 1920, true);
        document.addPatternClip (kick, "pat-beat", 3840, 960, true).setProperty (ids::mute, true, nullptr);

        auto chords = document.addPattern ("pat-chords", "Chords", 1920, {});
        auto chordPart = document.findOrAddPart (chords, "ch-keys");
        document.addNote (chordPart, 0, 960, 60, 80);
        document.addNote (chordPart, 960, 960, 64, 127).setProperty (ids::ch, 1, nullptr);
        // Starts 960 ticks into a pattern of 1920 with looping on, so key 64 sounds first and key
        // 60 follows after the wrap, at tick 2880. The next clip is longer than its pattern, 2400
        // against 1920, but does not loop, so its last 480 ticks are silent.
        document.addPatternClip (keys, "pat-chords", 1920, 1920, true)
            .setProperty (ids::clipStart, 960, nullptr);
        document.addPatternClip (keys, "pat-chords", 7680, 2400, false);

        wav = testing::scratchFolder ("rich").getChildFile ("vox.wav");
        // Two seconds at the default 48000 Hz make the 96000 frames stated for the asset below.
        testing::writeSoxWav (wav, 2.0);
        document.makeAudioAsset ("asset-vox", wav, "audio/asset-vox.wav", 48000.0, 1, 96000, "pcm16");
        // The start is in ticks, but offset and length are in frames. 72000 frames are 1.5 s, and
        // the last one used, 4800 + 72000 = 76800, lies within the file's 96000.
        document.addAudioClip (vox, "asset-vox", 1920, 4800, 72000, 0.0);
        document.addAudioClip (vox, "asset-vox", 15360, 0, 96000, 0.0).setProperty (ids::mute, true, nullptr);

        // A lane finds its control through this path, built from the strip's id and not from the
        // track's name.
        const auto keysGain = "mixer/" + keys[ids::mixer].toString() + "/gain";
        document.replaceLanePoints (document.addAutomationLane (keysGain, "Volume", 0.0, {}),
                                    { { 0, 0.0 }, { 3840, -24.0 }, { 7680, -6.0 }, { 9600, -60.0 } }, {});
        // Only the point at 1920 is given here. The lane's opening value of -1 is expected back as
        // a point at tick 0.
        const auto padPan = "mixer/" + pad[ids::mixer].toString() + "/pan";
        document.replaceLanePoints (document.addAutomationLane (padPan, "Pan", -1.0, {}), { { 1920, 1.0 } },
                                    {});
    }

    juce::ValueTree strip (const juce::ValueTree& arrangeTrack)
    {
        return testing::stripOf (document, arrangeTrack);
    }
};

// Adds each note's tick to its clip's start and sorts, so it does not matter how notes are spread
// over clips and patterns. Clip offset, length and looping are not applied, which suits an import,
// where repeats are written out. On the original, the looped Kick clip would give two notes
// instead of four.
std::vector<SoundingNote> soundingNotes (const juce::ValueTree& project, const juce::ValueTree& arrangeTrack,
                                         bool muted)
{
    std::vector<SoundingNote> notes;
    for (const auto& item : arrangeTrack)
    {
        // Keeps items whose mute state equals the argument, so two calls split a track into
        // sounding and silent notes.
        if (item[ids::itemType].toString() != "pattern" || static_cast<bool> (item[ids::mute]) != muted)
            continue;
        const auto pattern = project.getChildWithName (ids::PATTERNS)
                                 .getChildWithProperty (ids::id, item[ids::ref].toString());
        for (const auto& part : pattern)
            for (const auto& note : part.getChildWithName (ids::NOTES))
                notes.emplace_back (static_cast<juce::int64> (item[ids::start]) +
                                        static_cast<juce::int64> (note[ids::t]),
                                    static_cast<juce::int64> (note[ids::d]), static_cast<int> (note[ids::n]),
                                    static_cast<int> (note[ids::v]), static_cast<int> (note[ids::ch]));
    }
    std::sort (notes.begin(), notes.end());
    return notes;
}

// Points keep their tree order and are not sorted. A target without a lane gives an empty list.
std::vector<automation_curve::Point> laneFor (const juce::ValueTree& project, const juce::String& target)
{
    std::vector<automation_curve::Point> points;
    for (const auto& lane : project.getChildWithName (ids::AUTOMATION))
        if (lane[ids::target].toString() == target)
            for (const auto& point : lane)
                points.push_back (
                    { static_cast<juce::int64> (point[ids::tick]), static_cast<double> (point[ids::value]) });
    return points;
}

TEST (DawProjectExportRoundTrip, ARichProjectValidatesAndImportsBack)
{
    RichProject rich;
    const auto original = rich.document.getTree();
    const auto run = testing::exportProject (original);
    ASSERT_TRUE (run.result.ok) << run.result.message;
    testing::expectSchemaValid (run);
    // Notes are counted as they play, with repeats and muted clips included: 4 + 2 on Kick and 2 +
    // 2 on Keys make 10.
    EXPECT_EQ (run.result.report.describe(),
               "Exported 4 tracks, 2 group buses, 4 note clips, 10 notes, 2 audio clips.");
    EXPECT_EQ (run.result.report.describeNotRepresented(), "Not represented: 1 device (EQ).");
    EXPECT_NE (run.byId ("arrangement-tempo"), nullptr);
    EXPECT_NE (run.byId ("arrangement-signature"), nullptr);

    const auto imported = testing::importFile (run.file);
    ASSERT_TRUE (imported.ok) << imported.error;
    const auto project = imported.project();

    // Tracks in arrangement order, nested ones named by their folders.
    const auto arrangement = imported.arrangement();
    ASSERT_EQ (arrangement.getNumChildren(), 4);
    // Entry i of names, sources and routes describes the same track, so the three lists must keep
    // one order.
    const juce::String names[] = { "Group / Drums / Kick", "Keys", "Group / Vox", "Pad" };
    const juce::ValueTree sources[] = { rich.kick, rich.keys, rich.vox, rich.pad };
    const auto masterId = ProjectDocument::findMasterStripId (project);
    // Buses are found by their path names and the master in the imported tree, so the routes hold
    // whatever ids the import gives its strips.
    const auto busNamed = [&] (const juce::String& name)
    { return imported.mixer().getChildWithProperty (ids::name, name); };
    const juce::String routes[] = { busNamed ("Group / Drums")[ids::id].toString(), masterId,
                                    busNamed ("Group")[ids::id].toString(), masterId };
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE (names[i]);
        const auto track = arrangement.getChild (i);
        EXPECT_EQ (track[ids::name].toString(), names[i]);
        const auto strip = imported.strip (track[ids::mixer].toString());
        const auto before = rich.strip (sources[i]);
        EXPECT_EQ (strip[ids::sendTo].toString(), routes[i]);
        // A missing gain or pan reads as 0.0, so a default left unwritten equals one written out.
        EXPECT_NEAR (static_cast<double> (strip.getProperty (ids::gain, 0.0)),
                     static_cast<double> (before.getProperty (ids::gain, 0.0)), 1e-6);
        EXPECT_NEAR (static_cast<double> (strip.getProperty (ids::pan, 0.0)),
                     static_cast<double> (before.getProperty (ids::pan, 0.0)), 1e-9);
        EXPECT_EQ (static_cast<bool> (strip[ids::mute]), static_cast<bool> (before[ids::mute]));
    }
    const auto drums = busNamed ("Group / Drums");
    const auto group = busNamed ("Group");
    EXPECT_EQ (drums[ids::sendTo].toString(), group[ids::id].toString());
    EXPECT_EQ (group[ids::sendTo].toString(), masterId);
    EXPECT_NEAR (static_cast<double> (group[ids::gain]), -3.0, 1e-6);
    EXPECT_NEAR (static_cast<double> (group[ids::pan]), 0.25, 1e-9);

    // Every note that sounds, looped repeats and wrapped clip starts unrolled, muted clips apart.
    const std::vector<SoundingNote> kickNotes = {
        { 0, 240, 36, 100, 9 }, { 480, 240, 38, 90, 9 }, { 960, 240, 36, 100, 9 }, { 1440, 240, 38, 90, 9 }
    };
    const std::vector<SoundingNote> mutedKickNotes = { { 3840, 240, 36, 100, 9 }, { 4320, 240, 38, 90, 9 } };
    // The offset clip gives ticks 1920 and 1920 + 960 = 2880, the unlooped one 7680 and 7680 + 960
    // = 8640.
    const std::vector<SoundingNote> keyNotes = { { 1920, 960, 64, 127, 1 },
                                                 { 2880, 960, 60, 80, 0 },
                                                 { 7680, 960, 60, 80, 0 },
                                                 { 8640, 960, 64, 127, 1 } };
    EXPECT_EQ (soundingNotes (project, arrangement.getChild (0), false), kickNotes);
    EXPECT_EQ (soundingNotes (project, arrangement.getChild (0), true), mutedKickNotes);
    EXPECT_EQ (soundingNotes (project, arrangement.getChild (1), false), keyNotes);
    EXPECT_TRUE (soundingNotes (project, arrangement.getChild (1), true).empty());

    // Audio at its ticks and frames, across the tempo change.
    std::vector<juce::ValueTree> clips;
    for (const auto& item : arrangement.getChild (2))
        clips.push_back (item);
    ASSERT_EQ (clips.size(), 2u);
    // Start tick, first frame and length in frames. The checks allow one unit of difference for
    // rounding on the way out and back, and only the second clip is muted.
    const std::array<juce::int64, 3> expectedAudio[] = { { 1920, 4800, 72000 }, { 15360, 0, 96000 } };
    for (size_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_NEAR (static_cast<double> (clips[i][ids::start]), static_cast<double> (expectedAudio[i][0]),
                     1.0);
        EXPECT_NEAR (static_cast<double> (clips[i][ids::clipStart]),
                     static_cast<double> (expectedAudio[i][1]), 1.0);
        EXPECT_NEAR (static_cast<double> (clips[i][ids::clipLength]),
                     static_cast<double> (expectedAudio[i][2]), 1.0);
        EXPECT_EQ (static_cast<bool> (clips[i][ids::mute]), i == 1);
    }

    // Lanes follow the original curves: gain within 0.1 dB, pan exactly.
    const auto gainBefore = laneFor (original, "mixer/" + rich.keys[ids::mixer].toString() + "/gain");
    // The target is rebuilt from the imported track, because its strip may have another id than in
    // the original.
    const auto gainAfter =
        laneFor (project, "mixer/" + arrangement.getChild (1)[ids::mixer].toString() + "/gain");
    // Gain is exported as linear values, and a straight line between those is not straight in dB.
    // Halfway from -24 to -6 dB lies -15 dB, about 0.178, but halfway between 0.063 and 0.501 lies
    // 0.282, about -11 dB. The extra points keep the two close.
    ASSERT_GT (gainAfter.size(), gainBefore.size()) << "the bend of each segment is refined";
    // Compares at 161 ticks, so errors between the points show as well as errors at them.
    for (juce::int64 tick = 0; tick <= 9600; tick += 60)
        EXPECT_NEAR (AutomationCurve::valueAt (gainAfter, static_cast<double> (tick), 0.0),
                     AutomationCurve::valueAt (gainBefore, static_cast<double> (tick), 0.0), 0.1)
            << tick;
    const auto panAfter =
        laneFor (project, "mixer/" + arrangement.getChild (3)[ids::mixer].toString() + "/pan");
    // Pan needs no extra points, so the opening value and the one given point are all that may
    // come back.
    const std::vector<std::pair<juce::int64, double>> expectedPan = { { 0, -1.0 }, { 1920, 1.0 } };
    ASSERT_EQ (panAfter.size(), expectedPan.size());
    for (size_t i = 0; i < panAfter.size(); ++i)
    {
        EXPECT_EQ (panAfter[i].tick, expectedPan[i].first);
        EXPECT_NEAR (panAfter[i].value, expectedPan[i].second, 1e-9);
    }

    // Compared without tolerance, positions and values alike. The report counts the two added
    // changes of each kind, not the opening tempo and meter.
    EXPECT_EQ (readTempoPoints (project), readTempoPoints (original));
    EXPECT_EQ (readMeterPoints (project), readMeterPoints (original));
    EXPECT_EQ (imported.batch.report.tempoChangeCount, 2);
    EXPECT_EQ (imported.batch.report.timeSignatureChangeCount, 2);
    EXPECT_EQ (imported.batch.report.applicationName, "Corvane");
    EXPECT_EQ (imported.batch.report.applicationVersion, "0.3.0");
}

/** Every strip as role and name in mixer order, then every arrangement track's name. */
juce::StringArray namesOf (const juce::ValueTree& project)
{
    juce::StringArray names;
    for (const auto& strip : project.getChildWithName (ids::MIXER))
        names.add (strip[ids::role].toString() + ": " + strip[ids::name].toString());
    for (const auto& track : project.getChildWithName (ids::ARRANGEMENT))
        names.add ("arrangement: " + track[ids::name].toString());
    return names;
}

/** The document with the attributes that hold or name ids taken out. */
std::unique_ptr<juce::XmlElement> withoutIds (const juce::XmlElement& element)
{
    // Works on a copy because the export run still owns the original. A stack takes the place of
    // recursion, and since only attributes are removed, the element pointers on it stay valid.
    auto copy = std::make_unique<juce::XmlElement> (element);
    std::vector<juce::XmlElement*> pending { copy.get() };
    while (!pending.empty())
    {
        auto* next = pending.back();
        pending.pop_back();
        // An element's own id and the references to ids go; names, times and values stay and are
        // compared.
        for (const auto* attribute : { "id", "destination", "parameter", "track" })
            next->removeAttribute (attribute);
        for (auto* child : next->getChildIterator())
            pending.push_back (child);
    }
    return copy;
}

TEST (DawProjectExportRoundTrip, NestedNamesSurviveRepeatedRoundTrips)
{
    ProjectDocument document ("Names");
    document.makeMixerStrip ("bus-1-a", "Group A", "bus", {});
    document.makeMixerStrip ("bus-2-b", "Group B", "bus", "bus-1-a");
    document.makeMixerStrip ("bus-3-fx", "FX", "bus", {});
    const auto keys = document.appendArrangeTrack ("Keys", "bus-2-b");
    const auto bass = document.appendArrangeTrack ("Bass", "bus-1-a");
    // The name looks like a path although the track sends to Group A, so it comes back as "Group A
    // / Group B / Lead", just as if it lay in Group B. AC / DC sends to the master and must keep
    // its slash as part of the name.
    const auto lead = document.appendArrangeTrack ("Group B / Lead", "bus-1-a");
    const auto band = document.appendArrangeTrack ("AC / DC", {});
    const auto vox = document.appendArrangeTrack ("Vox", "bus-2-b");

    int number = 0;
    // The increment comes first, so Keys gets pat-1 with keys 49 and 61 at tick 960. Each track
    // differs in pitch and start, so swapped content would show in the XML. Vox is left out
    // because it carries audio.
    for (const auto& track : { keys, bass, lead, band })
    {
        const auto id = "pat-" + juce::String (++number);
        juce::ValueTree part;
        testing::addPatternWithPart (document, id, 1920, part);
        document.addNote (part, 0, 480, 48 + number, 100);
        document.addNote (part, 960, 240, 60 + number, 64);
        document.addPatternClip (track, id, 960 * number, 1920, false);
    }
    const auto wav = testing::writeSoxWav (testing::scratchFolder ("names").getChildFile ("vox.wav"), 1.0);
    document.makeAudioAsset ("asset-vox", wav, "audio/asset-vox.wav", 48000.0, 1, 48000, "pcm16");
    document.addAudioClip (vox, "asset-vox", 1920, 0, 48000, 0.0);

    const auto first = testing::exportProject (document.getTree());
    ASSERT_TRUE (first.result.ok) << first.result.message;
    testing::expectSchemaValid (first);
    const auto once = testing::importFile (first.file);
    ASSERT_TRUE (once.ok) << once.error;
    // Strips come first in mixer order, then the arrangement. Keys gets both folders because
    // bus-2-b sends to bus-1-a.
    const juce::StringArray expected { "master: Master",
                                       "bus: Group A",
                                       "bus: Group A / Group B",
                                       "bus: FX",
                                       "track: Group A / Group B / Keys",
                                       "track: Group A / Bass",
                                       "track: Group A / Group B / Lead",
                                       "track: AC / DC",
                                       "track: Group A / Group B / Vox",
                                       "arrangement: Group A / Group B / Keys",
                                       "arrangement: Group A / Bass",
                                       "arrangement: Group A / Group B / Lead",
                                       "arrangement: AC / DC",
                                       "arrangement: Group A / Group B / Vox" };
    EXPECT_EQ (namesOf (once.project()), expected) << "the import names nested tracks by their path";

    // The input now has names that already hold their paths. Adding the folders once more would
    // give "Group A / Group B / Group A / Group B / Keys", which the comparison of names would
    // catch.
    const auto second = testing::exportProject (once.project());
    ASSERT_TRUE (second.result.ok) << second.result.message;
    testing::expectSchemaValid (second);
    const auto twice = testing::importFile (second.file);
    ASSERT_TRUE (twice.ok) << twice.error;
    EXPECT_EQ (namesOf (twice.project()), namesOf (once.project()));

    // Both roots are dereferenced below, so a null one has to end the test here.
    ASSERT_NE (first.root, nullptr);
    ASSERT_NE (second.root, nullptr);
    // Ids may change from one export to the next and are taken out first. The rest must match
    // character by character, so the second trip may not alter anything else.
    const auto firstText = withoutIds (*first.root)->toString();
    const auto secondText = withoutIds (*second.root)->toString();
    EXPECT_EQ (secondText, firstText);
    EXPECT_EQ (twice.batch.report.audioClipCount, 1);
    // Four patterns with two notes each, in clips exactly as long as their pattern, make 8.
    EXPECT_EQ (twice.batch.report.noteCount, 8);
}

TEST (DawProjectExportRoundTrip, GainLanesGetExtraPointsAndPanLanesNone)
{
    ProjectDocument document ("Lanes");
    const auto stripId = ProjectDocument::findMasterStripId (document.getTree());
    // Both lanes run in one segment from an opening value to a point at tick 3840, so a difference
    // in the number of points comes from how gain and pan are written.
    document.replaceLanePoints (
        document.addAutomationLane ("mixer/" + stripId + "/gain", "Volume", -60.0, {}), { { 3840, 0.0 } },
        {});
    document.replaceLanePoints (document.addAutomationLane ("mixer/" + stripId + "/pan", "Pan", -1.0, {}),
                                { { 3840, 1.0 } }, {});
    const auto run = testing::exportProject (document.getTree());
    ASSERT_TRUE (run.result.ok) << run.result.message;
    testing::expectSchemaValid (run);

    // Lane ids follow the order in which the lanes were added: gain first, then pan.
    const auto* gain = run.byId ("automation-1");
    const auto* pan = run.byId ("automation-2");
    ASSERT_NE (gain, nullptr);
    ASSERT_NE (pan, nullptr);
    EXPECT_EQ (gain->getStringAttribute ("unit"), "linear");
    EXPECT_EQ (gain->getChildByName ("Target")->getStringAttribute ("parameter"), "param-volume-mix-master");
    EXPECT_EQ (pan->getStringAttribute ("unit"), "normalized");
    EXPECT_EQ (pan->getChildByName ("Target")->getStringAttribute ("parameter"), "param-pan-mix-master");

    juce::Array<double> times;
    for (const auto* point : gain->getChildWithTagNameIterator ("RealPoint"))
    {
        times.add (point->getDoubleAttribute ("time"));
        EXPECT_EQ (point->getStringAttribute ("interpolation"), "linear");
    }
    // More than the two end points proves that the segment was refined, and at most 255 may be
    // inserted between them.
    ASSERT_GT (times.size(), 2);
    EXPECT_LE (times.size(), 2 + 255);
    EXPECT_EQ (times.getFirst(), 0.0);
    // Times are in beats: 3840 / 960 = 4.
    EXPECT_EQ (times.getLast(), 4.0);
    // Strictly rising, so no two points share a time.
    for (int i = 1; i < times.size(); ++i)
        EXPECT_LT (times[i - 1], times[i]);
    // The lane's floor of -60 dB is written as 0, not as the 0.001 that the plain conversion would
    // give.
    EXPECT_EQ (gain->getChildByName ("RealPoint")->getStringAttribute ("value"), "0");

    juce::StringArray panValues;
    for (const auto* point : pan->getChildWithTagNameIterator ("RealPoint"))
        panValues.add (point->getStringAttribute ("time") + "=" + point->getStringAttribute ("value"));
    // Pan from -1 to 1 becomes (pan + 1) / 2, so -1 turns into 0 and 1 stays 1. That scaling keeps
    // straight lines straight, and the two points are enough.
    EXPECT_EQ (panValues.joinIntoString (" "), "0=0 4=1");
    EXPECT_EQ (run.result.report.exportedLaneCount, 2);
}
} // namespace
} // namespace mirelo
