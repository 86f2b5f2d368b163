/*
 * Builds whole projects, exports them and inspects the resulting XML: track nesting, channel
 * settings, sends, ids, transport and metadata, plus the report texts and the refusals. Most tests
 * go through exportProject and look elements up by the ids the exporter assigns, such as track-1
 * or channel-bus-2, so those ids are part of what is checked. Successful exports are also run
 * against the schemas with xmllint. Mixer strips and arrangement tracks are separate nodes joined
 * by the strip id in the track's mixer property, and many cases work by editing that link or the
 * strip behind it.
 */
#include "app/interchange/dawproject/tests/ExportTestSupport.h"

namespace mirelo
{
namespace
{
using testing::exportProject;

// Condenses the direct children into one line of tag:id words, leaving out the id where there is
// none. Grandchildren are not shown, so nested tracks need a call on their own parent.
juce::String childSummary (const juce::XmlElement& element)
{
    juce::StringArray parts;
    for (const auto* child : element.getChildIterator())
        parts.add (child->getTagName() +
                   (child->hasAttribute ("id") ? ":" + child->getStringAttribute ("id") : ""));
    return parts.joinIntoString (" ");
}

// Strip ids of appended tracks are chosen by the document, so tests read them back here instead of
// spelling them out.
juce::String stripIdOf (const juce::ValueTree& arrangeTrack)
{
    return arrangeTrack[ids::mixer].toString();
}

TEST (DawProjectStructureExport, BusesNestByRoutingAndTheMasterComesLast)
{
    ProjectDocument document ("Routing");
    // Drums is created first, so it becomes bus 1 although its strip id sorts after that of Group.
    document.makeMixerStrip ("bus-b", "Drums", "bus", {});
    document.makeMixerStrip ("bus-a", "Group", "bus", {});
    auto drums = document.getTree().getChildWithName (ids::MIXER).getChildWithProperty (ids::id, "bus-b");
    // Routing one bus into another is what nests it: Drums has to appear inside Group, and its
    // channel has to point at channel-bus-2.
    drums.setProperty (ids::sendTo, "bus-a", nullptr);
    auto direct = document.appendArrangeTrack ("Direct", {});
    auto kick = document.appendArrangeTrack ("Kick", "bus-b");
    auto bass = document.appendArrangeTrack ("Bass", "bus-a");
    direct.setProperty (ids::color, "#aa3300", nullptr);
    document.addPattern ("pat-1", "Beat", 960, {});
    // Kick is the one track with a clip. That narrows its content type to notes, while the tracks
    // without clips keep "audio notes".
    document.addPatternClip (kick, "pat-1", 0, 960, true);

    const auto run = exportProject (document.getTree());
    ASSERT_TRUE (run.result.ok) << run.result.message;
    testing::expectSchemaValid (run);

    const auto* structure = run.root->getChildByName ("Structure");
    ASSERT_NE (structure, nullptr);
    // Buses are numbered in mixer order but written in the order of their strip ids.
    EXPECT_EQ (childSummary (*structure), "Track:track-bus-2 Track:track-1 Track:track-master");
    // Inside a group the channel comes first, then nested buses, then the tracks routed there.
    // Kick is missing from this list because it sits one level down, in Drums.
    EXPECT_EQ (childSummary (*run.byId ("track-bus-2")),
               "Channel:channel-bus-2 Track:track-bus-1 Track:track-3");
    EXPECT_EQ (childSummary (*run.byId ("track-bus-1")), "Channel:channel-bus-1 Track:track-2");

    struct Expected
    {
        const char* track;
        const char* name;
        const char* contentType;
        const char* channel;
        const char* role;
        const char* destination;
    };
    // Track numbers follow the arrangement, not the nesting, so Kick stays track-2 inside its bus.
    // The master's empty destination also matches an absent attribute, since getStringAttribute
    // returns an empty string for both.
    const Expected expected[] = {
        { "track-bus-1", "Drums", "tracks", "channel-bus-1", "submix", "channel-bus-2" },
        { "track-bus-2", "Group", "tracks", "channel-bus-2", "submix", "channel-master" },
        { "track-1", "Direct", "audio notes", "channel-1", "regular", "channel-master" },
        { "track-2", "Kick", "notes", "channel-2", "regular", "channel-bus-1" },
        { "track-3", "Bass", "audio notes", "channel-3", "regular", "channel-bus-2" },
        { "track-master", "Master", "audio notes", "channel-master", "master", "" },
    };
    for (const auto& e : expected)
    {
        SCOPED_TRACE (e.track);
        const auto* track = run.byId (e.track);
        ASSERT_NE (track, nullptr);
        EXPECT_EQ (track->getStringAttribute ("name"), e.name);
        EXPECT_EQ (track->getStringAttribute ("contentType"), e.contentType);
        EXPECT_EQ (track->getStringAttribute ("loaded"), "1");
        const auto* channel = track->getChildByName ("Channel");
        ASSERT_NE (channel, nullptr);
        EXPECT_EQ (channel->getStringAttribute ("id"), e.channel);
        EXPECT_EQ (channel->getStringAttribute ("role"), e.role);
        EXPECT_EQ (channel->getStringAttribute ("destination"), e.destination);
        juce::StringArray tags;
        for (const auto* child : channel->getChildIterator())
            tags.add (child->getTagName());
        // Checks the order of the children as well as their presence, and that a strip without
        // sends adds nothing further.
        EXPECT_EQ (tags.joinIntoString (" "), "Mute Pan Volume");
    }
    EXPECT_EQ (run.byId ("track-1")->getStringAttribute ("color"), "#aa3300");

    // Every track's Clips are written, items or not, in arrangement order.
    const auto clips = run.all ("Clips");
    // Buses and the master get no Clips element, so the count equals the number of arrangement
    // tracks.
    ASSERT_EQ (clips.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (clips[i]->getStringAttribute ("track"), "track-" + juce::String (i + 1));
}

TEST (DawProjectStructureExport, ChannelValues)
{
    ProjectDocument document ("Values");
    document.makeMixerStrip ("bus-1", "Verb", "bus", {});
    // Pairs of gain in dB and pan from -1 to 1. Gain becomes 10^(dB / 20), so -6 gives
    // 0.501187233627, but -60 and below are written as plain 0, not 0.001. Pan becomes (pan + 1) /
    // 2, so 0.25 gives 0.625.
    const std::array<double, 2> settings[] = {
        { 0.0, -1.0 }, { -6.0, 0.0 }, { -60.0, 1.0 }, { -70.0, 0.25 }
    };
    const char* volumes[] = { "1", "0.501187233627", "0", "0" };
    const char* pans[] = { "0", "0.5", "1", "0.625" };
    for (const auto& [gain, pan] : settings)
    {
        // Tracks are appended in table order, which makes row i the channel with number i + 1
        // further down.
        auto strip = testing::stripOf (document, document.appendArrangeTrack ("T", {}));
        strip.setProperty (ids::gain, gain, nullptr);
        strip.setProperty (ids::pan, pan, nullptr);
    }
    auto first =
        testing::stripOf (document, document.getTree().getChildWithName (ids::ARRANGEMENT).getChild (0));
    juce::ValueTree send (ids::SEND);
    send.setProperty (ids::target, "bus-1", nullptr);
    send.setProperty (ids::gainDb, -6.0, nullptr);
    first.appendChild (send, nullptr);
    // A tree node can have just one parent, and send already belongs to the first strip. The copy
    // also lets the target change without touching the valid send.
    auto missing = send.createCopy();
    missing.setProperty (ids::target, "bus-gone", nullptr);
    first.appendChild (missing, nullptr);
    auto second =
        testing::stripOf (document, document.getTree().getChildWithName (ids::ARRANGEMENT).getChild (1));
    // The second strip gets a dangling send and no valid one, which shows that a channel whose
    // sends are all dropped has no Sends element.
    second.appendChild (missing.createCopy(), nullptr);
    // The two mute sources are set on different tracks, the strip of track 2 and the arrangement
    // entry of track 3, so each must mute its channel alone.
    second.setProperty (ids::mute, true, nullptr);
    document.getTree()
        .getChildWithName (ids::ARRANGEMENT)
        .getChild (2)
        .setProperty (ids::mute, true, nullptr);

    const auto run = exportProject (document.getTree());
    ASSERT_TRUE (run.result.ok) << run.result.message;
    testing::expectSchemaValid (run);
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE (i);
        const auto* channel = run.byId ("channel-" + juce::String (i + 1));
        ASSERT_NE (channel, nullptr);
        EXPECT_EQ (channel->getChildByName ("Volume")->getStringAttribute ("value"), volumes[i]);
        EXPECT_EQ (channel->getChildByName ("Volume")->getStringAttribute ("unit"), "linear");
        EXPECT_EQ (channel->getChildByName ("Pan")->getStringAttribute ("value"), pans[i]);
        EXPECT_EQ (channel->getChildByName ("Pan")->getStringAttribute ("unit"), "normalized");
        EXPECT_EQ (channel->getChildByName ("Mute")->getStringAttribute ("value"),
                   i == 1 || i == 2 ? "1" : "0")
            << "a muted strip and a muted arrangement track both mute the channel";
        EXPECT_EQ (channel->getChildByName ("Sends") != nullptr, i == 0)
            << "a Sends left empty is not written";
    }
    const auto* sends = run.byId ("channel-1")->getChildByName ("Sends");
    ASSERT_NE (sends, nullptr);
    // The first strip held two sends. One child is left because the send to the missing strip is
    // dropped and counted as an adjustment.
    ASSERT_EQ (sends->getNumChildElements(), 1);
    const auto* written = sends->getFirstChildElement();
    EXPECT_EQ (written->getStringAttribute ("destination"), "channel-bus-1");
    EXPECT_EQ (written->getStringAttribute ("type"), "post");
    // The prefix alone is checked, so the rest of the id may change without breaking this test.
    EXPECT_TRUE (written->getStringAttribute ("id").startsWith ("send-"));
    EXPECT_EQ (written->getChildByName ("Volume")->getStringAttribute ("value"), "0.501187233627");
    EXPECT_EQ (run.result.report.adjustmentCount, 2) << "each send to a missing strip";
}

TEST (DawProjectStructureExport, ParameterIdsStayUniqueForLookAlikeStripIds)
{
    // The four strip ids differ only in case, spacing and punctuation, so turning them into
    // parameter ids can make them collide.
    ProjectDocument document ("Ids");
    document.makeMixerStrip ("Bus A", "One", "bus", {});
    document.makeMixerStrip ("bus_a", "Two", "bus", {});
    document.makeMixerStrip ("bus-a", "Three", "bus", {});
    document.makeMixerStrip ("BUS-A", "Four", "bus", {});
    const auto run = exportProject (document.getTree());
    ASSERT_TRUE (run.result.ok) << run.result.message;
    testing::expectSchemaValid (run);
    juce::StringArray volumeIds;
    for (const auto* volume : run.all ("Volume"))
        volumeIds.add (volume->getStringAttribute ("id"));
    // Strips are written in case-sensitive id order: BUS-A, Bus A, bus-a, bus_a. Lowercasing and
    // dropping the space gives bus-a, busa, bus-a again and bus_a, so the third takes the suffix
    // -2. The suffix depends on this order, not on the order of creation.
    EXPECT_EQ (volumeIds.joinIntoString (" "), "param-volume-bus-a param-volume-busa param-volume-bus-a-2 "
                                               "param-volume-bus_a param-volume-mix-master");
}

TEST (DawProjectStructureExport, Reports)
{
    {
        ProjectDocument empty ("Empty");
        const auto run = exportProject (empty.getTree());
        ASSERT_TRUE (run.result.ok) << run.result.message;
        testing::expectSchemaValid (run);
        // A zero bus count is left out of the sentence, while the other counts are printed even at
        // zero.
        EXPECT_EQ (run.result.report.describe(), "Exported 0 tracks, 0 note clips, 0 notes, 0 audio clips.");
        EXPECT_EQ (run.result.report.describeNotRepresented(), "");
        EXPECT_EQ (childSummary (*run.root->getChildByName ("Structure")), "Track:track-master");
        // The lanes element is still written for a project without tracks; it is just empty.
        EXPECT_EQ (run.byId ("arrangement-lanes")->getNumChildElements(), 0);
        EXPECT_EQ (childSummary (*run.root),
                   "Application Transport Structure Arrangement:arrangement Scenes");
    }

    ProjectDocument document ("Report");
    document.makeMixerStrip ("bus-1", "Bus", "bus", {});
    auto first = document.appendArrangeTrack ("One", {});
    auto second = document.appendArrangeTrack ("Two", "bus-1");
    // Two clips play this pattern, yet the report names one swing setting: patterns are counted,
    // not placements. The pattern has no notes, but its clips still count as note clips.
    auto swung = document.addPattern ("pat-swing", "Swing", 960, {});
    swung.setProperty (ids::swing, 62.0, nullptr);
    auto played = document.addPattern ("pat-note", "Note", 960, {});
    document.addNote (document.findOrAddPart (played, "ch-1"), 0, 240, 60, 100);
    document.addPatternClip (first, "pat-swing", 0, 960, true);
    document.addPatternClip (first, "pat-note", 960, 960, false);
    document.addPatternClip (second, "pat-swing", 0, 960, true);

    auto channel = document.addChannel ("ch-1", "Keys", {}, 60, stripIdOf (first));
    // The padded name has to appear trimmed in the report. The instrument of ch-2 is left as
    // created and accounts for Sampler.
    channel.getChildWithName (ids::INSTRUMENT).setProperty (ids::name, " Piano ", nullptr);
    document.addChannel ("ch-2", "Keys 2", {}, 60, stripIdOf (second));
    auto strip = testing::stripOf (document, first);
    juce::ValueTree insert (ids::INSERT);
    insert.setProperty (ids::name, "EQ", nullptr);
    strip.appendChild (insert, nullptr);
    // Two inserts with the same name count as two devices but are listed once, so 2 EQ, Piano and
    // Sampler make 4 devices with three names.
    strip.appendChild (insert.createCopy(), nullptr);
    // Three different reasons for a lane to be left out: it drives an insert parameter, its strip
    // does not exist, or it is disabled. The report lists them together by path, and none adds to
    // exportedLaneCount.
    document.addAutomationLane ("mixer/" + stripIdOf (first) + "/insert/0/param/1", "Cutoff", 0.5, {});
    document.addAutomationLane ("mixer/ghost/gain", "Gone", 0.0, {});
    auto disabled = document.addAutomationLane ("mixer/mix-master/pan", "Pan", 0.0, {});
    disabled.setProperty (ids::enabled, false, nullptr);

    const auto run = exportProject (document.getTree());
    ASSERT_TRUE (run.result.ok) << run.result.message;
    testing::expectSchemaValid (run);
    EXPECT_EQ (run.result.report.describe(),
               "Exported 2 tracks, 1 group bus, 3 note clips, 1 note, 0 audio clips.");
    EXPECT_EQ (run.result.report.describeNotRepresented(),
               "Not represented: 4 devices (EQ, Piano, Sampler), 3 unsupported automation lanes (mixer/" +
                   stripIdOf (first) +
                   "/insert/0/param/1, mixer/ghost/gain, mixer/mix-master/pan), 1 pattern swing setting.");
    EXPECT_EQ (run.result.report.exportedLaneCount, 0);
}

TEST (DawProjectStructureExport, ApplicationTransportAndMetadata)
{
    ProjectDocument document ("Song");
    auto meta = document.getTree().getChildWithName (ids::META);
    meta.setProperty (ids::artist, "  The Band ", nullptr);
    // A value of blanks counts as missing, so no License element may appear among the metadata
    // children below, while the artist is written trimmed.
    meta.setProperty (ids::license, " ", nullptr);
    auto timebase = document.getTree().getChildWithName (ids::TIMEBASE);
    // These lines edit the tempo and signature the new document already has. Adding second ones
    // would put changes into the arrangement, which the child count below rules out.
    timebase.getChildWithName (ids::TEMPO).setProperty (ids::bpm, 97.5, nullptr);
    timebase.getChildWithName (ids::TIMESIG).setProperty (ids::num, 6, nullptr);
    timebase.getChildWithName (ids::TIMESIG).setProperty (ids::den, 8, nullptr);

    juce::ValueTree project = document.getTree();
    DawProjectExportResult result;
    const auto target = testing::scratchFolder ("meta").getChildFile ("song.DAWPROJECT");
    // Called directly because exportProject passes a fixed version text, and an empty one is
    // needed here to reach the fallback version.
    dawproject::exportToFile (result, project, {}, target, {});
    ASSERT_TRUE (result.ok) << result.message << " (the extension is compared ignoring case)";
    const auto root = juce::parseXML (testing::memberText (target, "project.xml"));
    ASSERT_NE (root, nullptr);
    const auto* application = root->getChildByName ("Application");
    EXPECT_EQ (application->getStringAttribute ("name"), "Corvane");
    EXPECT_EQ (application->getStringAttribute ("version"), "0.1.0") << "an empty version text";
    const auto* tempo = root->getChildByName ("Transport")->getChildByName ("Tempo");
    EXPECT_EQ (tempo->getStringAttribute ("value"), "97.5");
    EXPECT_EQ (tempo->getStringAttribute ("unit"), "bpm");
    const auto* signature = root->getChildByName ("Transport")->getChildByName ("TimeSignature");
    EXPECT_EQ (signature->getStringAttribute ("numerator"), "6");
    EXPECT_EQ (signature->getStringAttribute ("denominator"), "8");
    EXPECT_EQ (root->getChildByName ("Arrangement")->getNumChildElements(), 1)
        << "one tempo and one signature live in the Transport alone";

    const auto metadata = testing::memberText (target, "metadata.xml");
    EXPECT_TRUE (testing::validatesAgainst (metadata, "MetaData.xsd"));
    const auto parsed = juce::parseXML (metadata);
    EXPECT_EQ (childSummary (*parsed), "Title Artist");
    EXPECT_EQ (parsed->getChildByName ("Title")->getAllSubText(), "Song");
    EXPECT_EQ (parsed->getChildByName ("Artist")->getAllSubText(), "The Band");
}

TEST (DawProjectStructureExport, RefusesProjectsWithoutAUsableMixer)
{
    struct Case
    {
        const char* label;
        std::function<void (ProjectDocument&)> spoil;
        juce::String message;
    };
    // Each row damages the link between tracks, strips and buses in one way and expects its own
    // message. The first relies on the master being the first child of a new document's mixer;
    // changing its role leaves the project without one. The duplicate bus is a copy, so it carries
    // the same id, and the shared strip comes from pointing U at the strip of T.
    const Case cases[] = {
        { "no master",
          [] (auto& d)
          { d.getTree().getChildWithName (ids::MIXER).getChild (0).setProperty (ids::role, "bus", nullptr); },
          "The project has no Master mixer strip." },
        { "a bus without an id",
          [] (auto& d) { d.makeMixerStrip ("bus-1", "Bus", "bus", {}).removeProperty (ids::id, nullptr); },
          "The project has an invalid or duplicate mixer bus." },
        { "two buses with one id",
          [] (auto& d)
          {
              auto bus = d.makeMixerStrip ("bus-1", "Bus", "bus", {});
              d.getTree().getChildWithName (ids::MIXER).appendChild (bus.createCopy(), nullptr);
          },
          "The project has an invalid or duplicate mixer bus." },
        { "a track on a bus strip",
          [] (auto& d)
          {
              d.makeMixerStrip ("bus-1", "Bus", "bus", {});
              d.appendArrangeTrack ("T", {}).setProperty (ids::mixer, "bus-1", nullptr);
          },
          "An arrangement track has no valid mixer strip." },
        { "two tracks on one strip",
          [] (auto& d)
          {
              auto track = d.appendArrangeTrack ("T", {});
              d.appendArrangeTrack ("U", {}).setProperty (ids::mixer, track[ids::mixer], nullptr);
          },
          "Arrangement tracks share a mixer strip unexpectedly." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // A new document for each row keeps one row's damage out of the next.
        ProjectDocument document ("Broken");
        c.spoil (document);
        const auto run = exportProject (document.getTree());
        EXPECT_FALSE (run.result.ok);
        EXPECT_EQ (run.result.message, c.message);
    }
}
} // namespace
} // namespace mirelo
