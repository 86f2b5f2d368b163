/*
 * Imports DAWproject arrangements, tempo maps and time signatures from inline XML and checks the
 * ticks, values, report counts and error messages they produce. Positions are expected at 960
 * ticks per beat, and times given in seconds are first turned into beats through the tempo map.
 * Clip tests follow notes into patterns, arrangement items and channels; automation tests follow
 * points into mixer lanes addressed by strip id. Tables of refusals compare the full error text,
 * so rewording a message in the importer means changing it here as well.
 */
#include "app/interchange/dawproject/ImportValues.h"
#include "app/interchange/dawproject/tests/DawProjectTestSupport.h"

namespace mirelo
{
namespace
{
using testing::importProject;
using testing::projectXml;
using testing::track;

juce::String lanes (const juce::String& content, const juce::String& attributes = {})
{
    return "<Lanes" + attributes + ">" + content + "</Lanes>";
}

juce::ValueTree firstChild (const juce::ValueTree& parent, const juce::Identifier& type)
{
    return parent.getChildWithName (type);
}

TEST (DawProjectTimeline, ClipsNarrowTheirNotesToTheVisibleWindow)
{
    // The clip shows content beats 1 to 3. The first note covers 0.5 to 1.0 and falls outside; the
    // second starts at 1.5, which is 0.5 beats into the window, or tick 480. The track reference
    // sits on the enclosing Lanes element and applies to the clip inside it.
    const auto run = importProject (
        projectXml (track ("k", "Keys", "notes"),
                    lanes ("<Clips><Clip time=\"4\" duration=\"2\" playStart=\"1\" name=\" \"><Notes>"
                           "<Note time=\"0.5\" duration=\"0.5\" key=\"60\" vel=\"0.5\"/>"
                           "<Note time=\"1.5\" duration=\"0.5\" key=\"62\" vel=\"0.5\" "
                           "channel=\"3\"/></Notes></Clip></Clips>",
                           " track=\"k\"")));
    ASSERT_TRUE (run.ok) << run.error;

    const auto pattern = firstChild (run.project().getChildWithName (ids::PATTERNS), ids::PATTERN);
    EXPECT_EQ (pattern[ids::id].toString(), "pat-daw-1");
    // The clip name is a single space, which counts as no name, so the name is built from the
    // track.
    EXPECT_EQ (pattern[ids::name].toString(), "Keys Clip");
    EXPECT_EQ (static_cast<juce::int64> (pattern[ids::length]), 1920);
    const auto notes = pattern.getChildWithName (ids::PART).getChildWithName (ids::NOTES);
    ASSERT_EQ (notes.getNumChildren(), 1) << "the first note ends where the window starts";
    const auto note = notes.getChild (0);
    EXPECT_EQ (static_cast<int> (note[ids::t]), 480);
    EXPECT_EQ (static_cast<int> (note[ids::d]), 480);
    EXPECT_EQ (static_cast<int> (note[ids::n]), 62);
    // Velocity 0.5 scales to 63.5 of 127 and rounds up to 64.
    EXPECT_EQ (static_cast<int> (note[ids::v]), 64);
    EXPECT_EQ (static_cast<int> (note[ids::ch]), 3);

    const auto item = run.arrangement().getChild (0).getChildWithName (ids::ITEM);
    EXPECT_EQ (item[ids::itemType].toString(), "pattern");
    // The item sits at the clip's own time, 4 * 960 = 3840, while note ticks are relative to the
    // start of the visible window.
    EXPECT_EQ (static_cast<juce::int64> (item[ids::start]), 3840);
    EXPECT_EQ (static_cast<juce::int64> (item[ids::length]), 1920);
    const auto channel = firstChild (run.project().getChildWithName (ids::CHANNELS), ids::CHANNEL);
    EXPECT_EQ (channel[ids::id].toString(), "ch-daw-1");
    EXPECT_EQ (channel[ids::mixer].toString(), run.arrangement().getChild (0)[ids::mixer].toString());
}

TEST (DawProjectTimeline, LanesCountsAndRefusals)
{
    // The track reference is placed on the Notes element here, not on the Lanes around it as in
    // the previous test.
    const auto notesIn = [] (const juce::String& notes)
    { return "<Notes track=\"b\">" + notes + "</Notes>"; };
    const auto lane = [&] (const juce::String& notes) { return lanes (notesIn (notes)); };
    const auto note = [] (const juce::String& attributes)
    { return "<Note time=\"0\" duration=\"1\" key=\"60\" " + attributes + "/>"; };

    // Two lanes on the same track give two patterns that share one channel. The second pattern
    // gets a lane suffix so that the names differ.
    const auto two = importProject (projectXml (
        track ("b", "Bass", "notes"), lanes (lane (note ("vel=\"0\"")) + lane (note ("vel=\"1\"")))));
    ASSERT_TRUE (two.ok) << two.error;
    const auto patterns = two.project().getChildWithName (ids::PATTERNS);
    ASSERT_EQ (patterns.getNumChildren(), 2);
    EXPECT_EQ (patterns.getChild (0)[ids::name].toString(), "Bass Clip");
    EXPECT_EQ (patterns.getChild (1)[ids::name].toString(), "Bass Clip (Lane 2)");
    EXPECT_EQ (two.project().getChildWithName (ids::CHANNELS).getNumChildren(), 1);
    // The chain goes from pattern to part to notes to note. A velocity of 0 is raised to 1, since
    // a MIDI note-on with velocity 0 means note-off.
    EXPECT_EQ (static_cast<int> (patterns.getChild (0).getChild (0).getChild (0).getChild (0)[ids::v]), 1);

    // Notes outside any clip get an item that runs from the first note's start to the last note's
    // end: 1.2 * 960 = 1152 up to (3.7 + 0.3) * 960 = 3840.
    const auto free = importProject (projectXml (
        track ("b", "Bass", "notes"), lane ("<Note time=\"1.2\" duration=\"0.3\" key=\"40\"/><Note "
                                            "time=\"3.7\" duration=\"0.3\" key=\"41\"/>")));
    ASSERT_TRUE (free.ok) << free.error;
    const auto item = free.arrangement().getChild (0).getChild (0);
    EXPECT_EQ (static_cast<juce::int64> (item[ids::start]), 1152);
    EXPECT_EQ (static_cast<juce::int64> (item[ids::length]), 3840 - 1152);

    // Each clip carries one feature to be counted. The looped clip and the one warped from 4 beats
    // to 2 are left out. The faded, disabled and identity-warped ones are imported, the last
    // because its warp points map every time to itself and change nothing. Markers and Video make
    // up the two unsupported items.
    const auto counted = importProject (
        projectXml (track ("b", "Bass", "notes"),
                    lanes ("<Clip time=\"0\" duration=\"4\" loopStart=\"0\"><Notes>" + note ({}) +
                               "</Notes></Clip>"
                               "<Clip time=\"0\" duration=\"4\" fadeInTime=\"0.1\"><Notes>" +
                               note ({}) +
                               "</Notes></Clip>"
                               "<Clip time=\"4\" duration=\"4\" enable=\"false\"><Notes>" +
                               note ({}) +
                               "</Notes></Clip>"
                               "<Clip time=\"8\" duration=\"4\"><Warps contentTimeUnit=\"beats\"><Warp "
                               "time=\"0\" contentTime=\"0\"/>"
                               "<Warp time=\"4\" contentTime=\"4\"/><Notes>" +
                               note ({}) +
                               "</Notes></Warps></Clip>"
                               "<Clip time=\"12\" duration=\"4\" name=\"Verse\"><Warps "
                               "contentTimeUnit=\"beats\"><Warp time=\"0\" contentTime=\"0\"/>"
                               "<Warp time=\"4\" contentTime=\"2\"/><Notes>" +
                               note ({}) +
                               "</Notes></Warps></Clip>"
                               "<Markers/><Video/>",
                           " track=\"b\"")));
    ASSERT_TRUE (counted.ok) << counted.error;
    const auto& report = counted.batch.report;
    EXPECT_EQ (report.loopedClipCount, 1);
    EXPECT_EQ (report.clipFadeCount, 1);
    EXPECT_EQ (report.disabledClipCount, 1);
    EXPECT_EQ (report.warpedTimelineCount, 1);
    EXPECT_EQ (report.warpedClipNames, juce::StringArray ({ "Verse" }));
    EXPECT_EQ (report.otherUnsupportedCount, 2);
    EXPECT_EQ (report.noteClipCount, 3) << "faded, disabled and identity-warped clips come in";
    // The looped clip leaves no item, so index 0 is the faded clip at beat 0 and index 1 is the
    // disabled clip at beat 4, which comes in muted.
    const auto muted = counted.arrangement().getChild (0).getChild (1);
    EXPECT_TRUE (static_cast<bool> (muted[ids::mute]));

    // These clips are looped and would not be imported, yet they still count towards the 4,096
    // limit.
    juce::String clips;
    for (int i = 0; i < 4097; ++i)
        clips << "<Clip time=\"0\" duration=\"1\" loopStart=\"0\"/>";
    // Some entries rely on the order of checks: the two clips with a bad duration name no track,
    // yet the duration error is the one reported. Beat 3000000 is 2,880,000,000 ticks, past the
    // 32-bit maximum of 2,147,483,647. In the last entry the note itself is short, and it is the
    // clip's length that goes over, reported with the same message.
    const std::pair<juce::String, juce::String> refusals[] = {
        { lane (note ("vel=\"1.2\"")),
          juce::String::fromUTF8 ("A DAWproject note velocity is outside 0\xe2\x80\x93"
                                  "1.") },
        { lane ("<Note time=\"0\" duration=\"1\" key=\"128\"/>"),
          "A DAWproject note is outside MIDI or duration bounds." },
        { lane ("<Note time=\"x\" duration=\"1\" key=\"1\"/>"), "<Note> has an invalid time value." },
        { lanes ("<Notes>" + note ({}) + "</Notes>"), "A Notes timeline has no Structure track reference." },
        { lanes ("<Notes track=\"zz\">" + note ({}) + "</Notes>"),
          "An Arrangement lane references unknown Structure track zz." },
        { lanes ("<Clip time=\"0\" duration=\"0\"><Notes/></Clip>"), "A Clip duration must be positive." },
        { lanes ("<Clip time=\"0\"><Notes/></Clip>"), "A Clip without duration needs a valid playStop." },
        { lanes ("<Clip time=\"0\" duration=\"1\"><Warps contentTimeUnit=\"beats\"><Warp time=\"0\" "
                 "contentTime=\"0\"/><Notes/></Warps></Clip>",
                 " track=\"b\""),
          "A Warps timeline is incomplete." },
        { lanes (clips, " track=\"b\""), "The DAWproject exceeds the 4,096-clip safety limit." },
        { lane ("<Note time=\"3000000\" duration=\"1\" key=\"1\"/>"),
          "A DAWproject note lies beyond the longest position Corvane stores (2147483647 ticks)." },
        { lanes ("<Clip time=\"0\" duration=\"1e300\"><Notes>" + note ({}) + "</Notes></Clip>",
                 " track=\"b\""),
          "A DAWproject note lies beyond the longest position Corvane stores (2147483647 ticks)." },
    };
    for (const auto& [arrangement, error] : refusals)
        EXPECT_EQ (importProject (projectXml (track ("b", "Bass", "notes"), arrangement)).error, error);
}

TEST (DawProjectTimeline, AutomationBecomesMixerLanes)
{
    // The unit belongs to the lane and need not match the unit of the parameter it targets; the
    // pan lane below is in percent for a normalized Pan.
    const auto points = [] (const juce::String& parameter, const juce::String& unit, const juce::String& body)
    {
        return "<Points unit=\"" + unit + "\"><Target parameter=\"" + parameter + "\"/>" + body + "</Points>";
    };
    const auto run = importProject (projectXml (
        track ("a", "A", "audio",
               "<Volume id=\"vol\" unit=\"linear\" value=\"1\"/><Pan id=\"pan\" unit=\"normalized\" "
               "value=\"0.5\"/>") +
            "<Channel id=\"m\" role=\"master\"><Volume id=\"mvol\" unit=\"decibel\" value=\"0\"/></Channel>",
        lanes (points ("vol", "linear",
                       "<RealPoint time=\"0\" value=\"1\"/><RealPoint time=\"4\" value=\"0\"/>") +
               points ("pan", "percent", "<RealPoint time=\"0\" value=\"100\"/>") +
               points ("mvol", "decibel",
                       "<RealPoint time=\"1\" value=\"30\"/><RealPoint time=\"0\" value=\"-3\"/>") +
               points ("mvol", "linear", "<RealPoint time=\"0\" value=\"1\" interpolation=\"hold\"/>") +
               points ("device-1", "normalized", "<RealPoint time=\"0\" value=\"1\"/>"))));
    ASSERT_TRUE (run.ok) << run.error;
    // Three lanes reach the mixer: volume, pan and the first one for the master. The second lane
    // for mvol and the one for device-1, which matches no mixer parameter, are counted as not
    // imported.
    EXPECT_EQ (run.batch.report.mixerLaneCount, 3);
    EXPECT_EQ (run.batch.report.automationLaneCount, 2);

    const auto automation = run.project().getChildWithName (ids::AUTOMATION);
    const auto stripId = run.arrangement().getChild (0)[ids::mixer].toString();
    const auto volume = automation.getChildWithProperty (ids::target, "mixer/" + stripId + "/gain");
    ASSERT_TRUE (volume.isValid());
    // A straight line in linear gain is a curve in decibels, so extra points are inserted between
    // the two given ones. The test bounds their number at 255 and leaves the exact count open.
    const auto count = volume.getNumChildren();
    EXPECT_GE (count, 3);
    EXPECT_LE (count, 2 + 255);
    EXPECT_EQ (static_cast<juce::int64> (volume.getChild (0)[ids::tick]), 0);
    EXPECT_DOUBLE_EQ (static_cast<double> (volume.getChild (0)[ids::value]), 0.0);
    EXPECT_EQ (static_cast<juce::int64> (volume.getChild (count - 1)[ids::tick]), 3840);
    EXPECT_DOUBLE_EQ (static_cast<double> (volume.getChild (count - 1)[ids::value]), -60.0);
    // Inserted points must move forward in time and lie on the true curve. At tick 1920, for
    // example, the gain is 1 - 1920 / 3840 = 0.5, or about -6.02 dB. The two end points are
    // checked above.
    for (int i = 1; i < count - 1; ++i)
    {
        const auto tick = static_cast<juce::int64> (volume.getChild (i)[ids::tick]);
        EXPECT_GT (tick, static_cast<juce::int64> (volume.getChild (i - 1)[ids::tick]));
        const auto exact =
            dawproject::linearToDecibelsClamped (1.0 - static_cast<double> (tick) / 3840.0, -60.0, 12.0);
        EXPECT_NEAR (static_cast<double> (volume.getChild (i)[ids::value]), exact, 1e-9);
    }

    const auto pan = automation.getChildWithProperty (ids::target, "mixer/" + stripId + "/pan");
    EXPECT_DOUBLE_EQ (static_cast<double> (pan.getChild (0)[ids::value]), 1.0);
    // The points were given in reverse order, so this also checks that they are sorted by time.
    // The 30 dB point is clamped to 12, and a lane already in decibels gets no extra points.
    const auto master = automation.getChildWithProperty (ids::target, "mixer/mix-master/gain");
    ASSERT_EQ (master.getNumChildren(), 2);
    EXPECT_DOUBLE_EQ (static_cast<double> (master.getChild (0)[ids::value]), -3.0);
    EXPECT_DOUBLE_EQ (static_cast<double> (master.getChild (1)[ids::value]), 12.0);

    // Gain points are clamped, but a pan point outside its range ends the import.
    const auto refused = importProject (
        projectXml (track ("a", "A", "audio", "<Pan id=\"pan\" unit=\"normalized\" value=\"0.5\"/>"),
                    lanes (points ("pan", "percent", "<RealPoint time=\"0\" value=\"150\"/>"))));
    EXPECT_EQ (refused.error, "A pan automation point is outside its declared range.");
}

TEST (DawProjectTempo, RampsBecomeStepsAndSecondsFollowTheRamp)
{
    // The transport sets 120 BPM, which governs everything before the first automation point.
    const auto tempo = [] (const juce::String& unit, const juce::String& body)
    {
        return projectXml ({}, "<TempoAutomation timeUnit=\"" + unit + "\">" + body + "</TempoAutomation>",
                           "<Transport><Tempo unit=\"bpm\" value=\"120\"/></Transport>");
    };
    // The timebase node holds time signatures as well, so other node types are skipped. The first
    // entry is the initial tempo.
    const auto ticksOf = [] (const testing::ImportRun& run)
    {
        std::vector<std::pair<juce::int64, double>> list;
        for (const auto& node : run.project().getChildWithName (ids::TIMEBASE))
            if (node.hasType (ids::TEMPO))
                list.emplace_back (static_cast<juce::int64> (node[ids::tick]),
                                   static_cast<double> (node[ids::bpm]));
        return list;
    };

    // The ramp is cut into four steps per beat, 16 in all, each 240 ticks long and 20 / 16 = 1.25
    // BPM higher. The list has 17 entries because it includes the initial tempo, which
    // tempoChangeCount leaves out.
    const auto ramp = importProject (
        tempo ("beats", "<RealPoint time=\"0\" value=\"120\"/><RealPoint time=\"4\" value=\"140\"/>"));
    ASSERT_TRUE (ramp.ok) << ramp.error;
    auto list = ticksOf (ramp);
    ASSERT_EQ (list.size(), 17u);
    EXPECT_EQ (ramp.batch.report.tempoChangeCount, 16);
    EXPECT_TRUE (ramp.batch.report.tempoRampsConverted);
    EXPECT_EQ (list[1], std::make_pair (juce::int64 { 240 }, 121.25));
    EXPECT_EQ (list[15], std::make_pair (juce::int64 { 3600 }, 138.75));
    EXPECT_EQ (list[16], std::make_pair (juce::int64 { 3840 }, 140.0));

    // At four steps per beat, 20 beats would need 80 steps, but one ramp is held to 64.
    const auto long20 = importProject (
        tempo ("beats", "<RealPoint time=\"0\" value=\"120\"/><RealPoint time=\"20\" value=\"140\"/>"));
    EXPECT_EQ (long20.batch.report.tempoChangeCount, 64);

    // A held point keeps its tempo until the next one, so there is a single jump at beat 4 and
    // nothing to convert.
    const auto held = importProject (tempo (
        "beats",
        "<RealPoint time=\"0\" value=\"120\" interpolation=\"hold\"/><RealPoint time=\"4\" value=\"140\"/>"));
    EXPECT_EQ (held.batch.report.tempoChangeCount, 1);
    EXPECT_FALSE (held.batch.report.tempoRampsConverted);

    // A linear ramp from 60 to 180 over 10 s covers 20 beats; 2 s held at 180 add 6 more.
    const auto seconds = importProject (tempo (
        "seconds",
        "<RealPoint time=\"0\" value=\"60\"/><RealPoint time=\"10\" value=\"180\" interpolation=\"hold\"/>"
        "<RealPoint time=\"12\" value=\"120\"/>"));
    ASSERT_TRUE (seconds.ok) << seconds.error;
    list = ticksOf (seconds);
    // Using the start tempo for the whole ramp would give 10 + 6 = 16 beats instead of 26, so this
    // tick shows that the conversion follows the rising tempo.
    EXPECT_EQ (list.back(), std::make_pair (juce::int64 { 26 * 960 }, 120.0));
    EXPECT_EQ (list.front().second, 60.0);

    // The two seconds before the only point run at the transport's 120 BPM, which is 4 beats or
    // 3840 ticks.
    const auto change =
        importProject (tempo ("seconds", "<RealPoint time=\"2\" value=\"90\" interpolation=\"hold\"/>"));
    EXPECT_EQ (ticksOf (change).back(), std::make_pair (juce::int64 { 3840 }, 90.0));

    juce::MemoryOutputStream points;
    // The inclusive bound yields 20,001 points, one too many; cutting off the last element below
    // leaves 20,000, which is accepted. Alternating values make every point a real change, and
    // hold keeps ramp steps out of the picture.
    for (int i = 0; i <= 20000; ++i)
        points << "<RealPoint time=\"" << i << "\" value=\"" << (i % 2 == 0 ? 100 : 101)
               << "\" interpolation=\"hold\"/>";
    const auto many = points.toString();
    EXPECT_EQ (importProject (tempo ("beats", many)).error, "Tempo automation has too many points.");
    EXPECT_TRUE (importProject (tempo ("beats", many.substring (0, many.lastIndexOf ("<RealPoint")))).ok);

    // Units are matched by case, so "BPM" fails with the range message even though 120 is in
    // range. A denominator of 6 is not a power of two, and "4.0" is refused because the numerator
    // must be written as a whole number.
    const std::pair<const char*, const char*> refusals[] = {
        { "<Transport><Tempo unit=\"BPM\" value=\"120\"/></Transport>",
          "The initial DAWproject tempo is outside Corvane's 20\xe2\x80\x93"
          "999 BPM range." },
        { "<Transport><Tempo unit=\"bpm\" value=\"19.99\"/></Transport>",
          "The initial DAWproject tempo is outside Corvane's 20\xe2\x80\x93"
          "999 BPM range." },
        { "<Transport><TimeSignature numerator=\"7\" denominator=\"6\"/></Transport>",
          "The initial DAWproject time signature is not supported by Corvane." },
        { "<Transport><TimeSignature numerator=\"4.0\" denominator=\"4\"/></Transport>",
          "<TimeSignature> has an invalid numerator value." },
    };
    // The messages are UTF-8 bytes in plain char literals and must be decoded with fromUTF8, or
    // the en dash would not compare equal.
    for (const auto& [transport, error] : refusals)
        EXPECT_EQ (importProject (projectXml ({}, {}, transport)).error, juce::String::fromUTF8 (error));
}

TEST (DawProjectTempo, PointsBeyondTheLongestTickAreRefused)
{
    // Such times overflow the tick and ramp-step conversions instead of landing somewhere.
    const std::pair<juce::String, juce::String> cases[] = {
        { "<TempoAutomation><RealPoint time=\"0\" value=\"120\"/><RealPoint time=\"1e12\" "
          "value=\"140\"/></TempoAutomation>",
          "Tempo automation contains an invalid point." },
        { "<TempoAutomation timeUnit=\"seconds\"><RealPoint time=\"1e300\" value=\"140\" "
          "interpolation=\"hold\"/></TempoAutomation>",
          "Tempo automation contains an invalid point." },
        { "<TimeSignatureAutomation><TimeSignaturePoint time=\"1e300\" numerator=\"3\" "
          "denominator=\"4\"/></TimeSignatureAutomation>",
          "Time-signature automation contains an invalid point." },
        { "<TimeSignatureAutomation timeUnit=\"seconds\"><TimeSignaturePoint time=\"1e300\" "
          "numerator=\"3\" denominator=\"4\"/></TimeSignatureAutomation>",
          "Time-signature automation contains an invalid point." },
    };
    // Both beats and seconds are covered, because seconds pass through the tempo map before they
    // become ticks.
    for (const auto& [automation, error] : cases)
        EXPECT_EQ (importProject (projectXml ({}, automation)).error, error) << automation;
}

TEST (DawProjectTempo, TimeSignatureChangesLandOnTheirTicks)
{
    // The point at time 0 replaces the initial signature and is not counted as a change. The one
    // at 3 seconds repeats 3/4, so it adds no node, leaving one change.
    const auto run = importProject (projectXml (
        {}, "<TimeSignatureAutomation timeUnit=\"seconds\"><TimeSignaturePoint time=\"0\" numerator=\"6\" "
            "denominator=\"8\"/>"
            "<TimeSignaturePoint time=\"2\" numerator=\"3\" denominator=\"4\"/>"
            "<TimeSignaturePoint time=\"3\" numerator=\"3\" denominator=\"4\"/></TimeSignatureAutomation>"));
    ASSERT_TRUE (run.ok) << run.error;
    const auto timebase = run.project().getChildWithName (ids::TIMEBASE);
    const auto first = timebase.getChildWithName (ids::TIMESIG);
    EXPECT_EQ (static_cast<int> (first[ids::num]), 6);
    EXPECT_EQ (run.batch.report.timeSignatureChangeCount, 1);
    // The last child is the 3/4 node at 2 seconds, which is 3840 ticks at 120 BPM. Had the
    // repeated signature been kept, the last node would sit at 5760 instead.
    const auto second = timebase.getChild (timebase.getNumChildren() - 1);
    EXPECT_EQ (static_cast<juce::int64> (second[ids::tick]), 3840);
    EXPECT_EQ (static_cast<int> (second[ids::num]), 3);
}
} // namespace
} // namespace mirelo
