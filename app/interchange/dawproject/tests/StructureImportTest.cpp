/*
 * Feeds small DAWproject XML snippets to the importer and checks what comes out: the mixer strips,
 * the arrangement tracks, the report counters and the exact error text. Most tests build a
 * Structure string, wrap it with projectXml, import it and read the resulting trees through the
 * returned run. The unit conversions are the exception, calling readVolume and readPan directly on
 * parsed elements. Strips are looked up by id, so the generated ids such as mix-daw-group-1 are
 * part of what is pinned down here.
 */
#include "app/interchange/dawproject/Importer.h"
#include "app/interchange/dawproject/tests/DawProjectTestSupport.h"

namespace mirelo
{
namespace
{
using testing::importProject;
using testing::projectXml;
using testing::track;

// The index goes into each id, so the ids stay distinct and a long run of tracks hits the size
// limits instead of the duplicate-id error.
juce::String repeatTracks (int count, const juce::String& contentType)
{
    juce::String xml;
    for (int i = 0; i < count; ++i)
        xml << track ("t" + juce::String (i), "T" + juce::String (i), contentType);
    return xml;
}

TEST (DawProjectStructure, FoldersBecomeBusesAndContentTracksTheirOwnStrips)
{
    // The master track is made by swapping the literal text <Channel> in the helper's output. If
    // that helper ever wrote attributes on the tag, replace would match nothing and "Main" would
    // become an ordinary track.
    const auto run = importProject (projectXml (
        "<Track id=\"drums\" name=\"Drums\" contentType=\"tracks\" color=\"#112233\"><Channel><Volume "
        "unit=\"decibel\" value=\"-3\"/></Channel>" +
        track ("kick", "Kick", "notes", "<Pan unit=\"normalized\" value=\"0.25\"/><Mute value=\"true\"/>") +
        track ("snare", "Snare", "audio") + "</Track>" +
        track ("main", "Main", "", "").replace ("<Channel>", "<Channel role=\"master\">") +
        "<Track id=\"idle\" name=\"Idle\" contentType=\"notes\" loaded=\"false\"/>"));
    ASSERT_TRUE (run.ok) << run.error;

    const auto bus = run.strip ("mix-daw-group-1");
    // An invalid ValueTree answers property reads with empty values, so stopping here keeps a
    // missing bus from showing up as a row of misleading mismatches.
    ASSERT_TRUE (bus.isValid());
    EXPECT_EQ (bus[ids::name].toString(), "Drums");
    EXPECT_EQ (bus[ids::role].toString(), "bus");
    EXPECT_EQ (bus[ids::sendTo].toString(), "mix-master");
    EXPECT_DOUBLE_EQ (static_cast<double> (bus[ids::gain]), -3.0);
    EXPECT_EQ (bus[ids::color].toString(), "#112233");
    EXPECT_EQ (run.strip ("mix-master")[ids::name].toString(), "Main");

    const auto arrangement = run.arrangement();
    ASSERT_EQ (arrangement.getNumChildren(), 2) << "the unloaded track and the master get none";
    // A track inside a folder gets the folder name as a prefix, and its strip sends to the
    // folder's bus instead of the master.
    const juce::String names[] = { "Drums / Kick", "Drums / Snare" };
    for (int i = 0; i < 2; ++i)
    {
        const auto arrangeTrack = arrangement.getChild (i);
        EXPECT_EQ (arrangeTrack[ids::name].toString(), names[i]);
        const auto strip = run.strip (arrangeTrack[ids::mixer].toString());
        EXPECT_EQ (strip[ids::role].toString(), "track");
        EXPECT_EQ (strip[ids::sendTo].toString(), "mix-daw-group-1");
    }
    const auto kick = run.strip (arrangement.getChild (0)[ids::mixer].toString());
    // Normalized pan runs from 0 to 1 and is stored as -1 to 1: 0.25 * 2 - 1 = -0.5.
    EXPECT_DOUBLE_EQ (static_cast<double> (kick[ids::pan]), -0.5);
    EXPECT_TRUE (static_cast<bool> (kick[ids::mute]));
    // The four strips are the master, the Drums bus, Kick and Snare; the unloaded track adds none.
    EXPECT_EQ (run.mixer().getNumChildren(), 4);
    EXPECT_EQ (run.batch.report.trackCount, 2);
    EXPECT_EQ (run.batch.report.groupBusCount, 1);
    EXPECT_EQ (run.batch.report.formatVersion, "1.0");
    EXPECT_EQ (run.batch.report.applicationName, "Maker");
    EXPECT_EQ (run.batch.report.applicationVersion, "2.1");
}

TEST (DawProjectStructure, VolumeAndPanUnits)
{
    struct Case
    {
        const char* element;
        std::optional<double> value; ///< gain in dB or pan; none: the import fails
        juce::String error;
    };
    // Linear 0.5 is 20 * log10 (0.5) = -6.0206 dB, and 50 percent gives the same gain. Results are
    // clamped to -60..12 dB, so linear 0 becomes -60 and 20 dB becomes 12. The string literals are
    // split after \x93 because a hex escape takes in every hex digit that follows, including the
    // "1" of the message.
    const Case cases[] = {
        { "<Volume unit=\"linear\" value=\"0.5\"/>", -6.0206, {} },
        { "<Volume unit=\"linear\" value=\"0\"/>", -60.0, {} },
        { "<Volume unit=\"decibel\" value=\"20\"/>", 12.0, {} },
        { "<Volume unit=\"percent\" value=\"50\"/>", -6.0206, {} },
        { "<Volume unit=\"percent\" value=\"-1\"/>", {}, "A channel volume has a negative percent value." },
        { "<Volume unit=\"linear\" value=\"-1\"/>", {}, "A channel volume has a negative linear value." },
        { "<Volume value=\"1\"/>", {}, "A channel volume uses an unsupported unit." },
        { "<Volume unit=\"linear\" value=\"loud\"/>", {}, "<Volume> has an invalid value value." },
        { "<Pan unit=\"normalized\" value=\"0.25\"/>", -0.5, {} },
        { "<Pan unit=\"percent\" value=\"75\"/>", 0.5, {} },
        { "<Pan unit=\"percent\" value=\"120\"/>",
          {},
          juce::String::fromUTF8 ("A channel pan value is outside 0\xe2\x80\x93"
                                  "100%.") },
        { "<Pan unit=\"linear\" value=\"1.5\"/>",
          {},
          juce::String::fromUTF8 ("A channel pan value is outside 0\xe2\x80\x93"
                                  "1.") },
        { "<Pan unit=\"bipolar\" value=\"0\"/>", {}, "A channel pan uses an unsupported unit." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.element);
        const auto element = juce::parseXML (c.element);
        double value = 0.0;
        juce::String error;
        const auto ok = element->hasTagName ("Volume") ? dawproject::readVolume (element.get(), value, error)
                                                       : dawproject::readPan (element.get(), value, error);
        EXPECT_EQ (ok, c.value.has_value());
        if (c.value.has_value())
            EXPECT_NEAR (value, *c.value, 1e-4);
        else
            EXPECT_EQ (error, c.error);
    }
}

TEST (DawProjectStructure, LimitsAndIdsEndTheImport)
{
    // 63 buses plus one track and the master make 65 strips, one over the limit.
    juce::String buses;
    for (int i = 0; i < 63; ++i)
        buses << "<Channel id=\"bus" << i << "\"/>";
    // 128 tracks are refused by the track limit, although they would exceed the strip limit too.
    // 127 folders get past the track limit and then fail on strips, so the order of the two checks
    // matters for the message.
    const std::pair<juce::String, juce::String> cases[] = {
        { repeatTracks (128, "notes"), "The DAWproject exceeds the track safety limit." },
        { repeatTracks (127, "tracks"), "The DAWproject exceeds Corvane's 64-strip mixer safety limit." },
        { buses + track ("a", "A", "audio"),
          "The DAWproject exceeds Corvane's 64-strip mixer safety limit." },
        { track ("a", "A", "audio") + track ("a", "B", "audio"),
          "Every DAWproject Structure track must have a unique id." },
        { track ("a", "A", "audio", "<Volume id=\"v\"/>") + track ("b", "B", "audio", "<Volume id=\"v\"/>"),
          "DAWproject mixer parameters must have unique ids." },
        { "<Channel name=\"Fx\"/>", "A top-level mixer Channel has no unique id." },
    };
    for (const auto& [structure, error] : cases)
    {
        const auto run = importProject (projectXml (structure));
        EXPECT_EQ (run.error, error);
    }

    // Cutting at the last "<Channel" drops one bus, leaving 62 buses, the track and the master:
    // exactly 64, which is still accepted.
    const auto fits = importProject (
        projectXml (buses.substring (0, buses.lastIndexOf ("<Channel")) + track ("a", "A", "audio")));
    EXPECT_TRUE (fits.ok) << fits.error;
    EXPECT_EQ (fits.mixer().getNumChildren(), 64);
}

TEST (DawProjectStructure, RootChecksAndUncountedItems)
{
    EXPECT_EQ (importProject ("<Project version=\"2.0\"><Application name=\"x\"/></Project>").error,
               "Only DAWproject 1.0/0.1 Project XML is supported.");
    // Version 0.1 passes the version check, so the import gets as far as the application name,
    // where a blank counts as missing.
    EXPECT_EQ (importProject ("<Project version=\"0.1\"><Application name=\" \"/></Project>").error,
               "The DAWproject has no valid Application declaration.");

    const auto run = importProject (projectXml (
        "<Channel name=\"\" id=\"fx\"/>" +
            track (
                "a", "A", "audio",
                "<Devices><Vst3Plugin deviceName=\"Comp\"/><Vst3Plugin deviceName=\"Comp\"/><Eq/></Devices>"
                "<Sends><Send/></Sends>"),
        {}, "<Scenes><Scene/><Scene/><Scene/></Scenes>"));
    ASSERT_TRUE (run.ok) << run.error;
    EXPECT_EQ (run.strip ("mix-daw-group-1")[ids::name].toString(), "Master");
    // Every device is counted, but each name is listed once. Eq has no deviceName, so its element
    // name is used.
    EXPECT_EQ (run.batch.report.deviceCount, 3);
    EXPECT_EQ (run.batch.report.deviceNames, juce::StringArray ({ "Comp", "Eq" }));
    EXPECT_EQ (run.batch.report.otherUnsupportedCount, 4) << "one send and three scenes";
}
} // namespace
} // namespace mirelo
