/*
 * Pins the JSON that projectToJson and its per-part functions produce for small hand-built trees,
 * mostly as exact one-line text. A case builds a bare juce::ValueTree with appended(), leaves out
 * or spoils some properties, converts it and compares, so the expected strings double as a record
 * of defaults, limits and omitted members. The last two cases deal with ids that are repeated or
 * missing: the JSON gets fresh ones while the tree stays as it was.
 */
#include "app/project/document/ProjectIds.h"
#include "app/project/document/ProjectTree.h"
#include "app/project/json/BoundedJson.h"
#include "app/project/json/ProjectJson.h"

#include <gtest/gtest.h>

#include <limits>

namespace mirelo
{
namespace
{
// Doubles print with a decimal point, 120.0, and whole numbers without, so comparing this text
// also catches a double written as an int. It cannot tell int from int64; the default-project case
// asks the juce::var for that.
juce::String oneLine (const juce::var& value)
{
    return juce::JSON::toString (value, true, 15);
}

// Taking parent by value still changes the caller's tree, since the copy is a handle to the same
// node. Returning the child lets calls nest: appended (appended (project, ids::PATTERNS),
// ids::PATTERN) adds both levels and hands back the inner one.
juce::ValueTree appended (juce::ValueTree parent, const juce::Identifier& type)
{
    juce::ValueTree child (type);
    parent.appendChild (child, nullptr);
    return child;
}

// Names come out in the order the writer added them, so joining them checks order as well as
// presence. A value that is not an object gives an empty list.
juce::StringArray keysOf (const juce::var& object)
{
    juce::StringArray keys;
    if (auto* dynamic = object.getDynamicObject())
        for (const auto& member : dynamic->getProperties())
            keys.add (member.name.toString());
    return keys;
}

TEST (ProjectJsonWriter, DefaultProjectWritesEverySectionInOrderWithFixedTypes)
{
    const auto root = projectToJson (makeDefaultProjectTree ("Untitled"));
    EXPECT_EQ (keysOf (root).joinIntoString (" "),
               "format formatVersion meta timebase channels patterns arrangement mixer extensions");
    EXPECT_EQ (oneLine (root["timebase"]),
               R"({"ppq": 960, "key": "C", "tempoMap": [{"tick": 0, "bpm": 120.0}], )"
               R"("timeSignatures": [{"tick": 0, "num": 4, "den": 4}]})");
    EXPECT_TRUE (root["timebase"]["ppq"].isInt());
    EXPECT_TRUE (root["timebase"]["tempoMap"][0]["tick"].isInt64());
    EXPECT_TRUE (root["timebase"]["tempoMap"][0]["bpm"].isDouble());
    EXPECT_EQ (oneLine (root["mixer"]),
               R"({"tracks": [{"id": "mix-master", "name": "Master", "role": "master"}]})");
    EXPECT_EQ (oneLine (root["extensions"]), R"({"com.corvane.app": {"hostedRowGain": 1}})");
}

TEST (ProjectJsonWriter, TimebaseReadWithoutEntriesIsWrittenWithDefaults)
{
    // ppq and formatVersion are not set here and come out as 960 and 1.3.0, while missing tempo
    // and signature entries stay missing: the arrays are empty, with no 120 bpm or 4/4 entry
    // filled in.
    juce::ValueTree project (ids::PROJECT);
    appended (project, ids::TIMEBASE).setProperty (ids::key, "C", nullptr);
    EXPECT_EQ (oneLine (projectToJson (project)["timebase"]),
               R"({"ppq": 960, "key": "C", "tempoMap": [], "timeSignatures": []})");
    EXPECT_EQ (projectToJson (project)["formatVersion"], juce::var ("1.3.0"));
}

TEST (ProjectJsonWriter, OutOfRangeTreeValuesAreWrittenInRange)
{
    juce::ValueTree project (ids::PROJECT);
    auto timebase = appended (project, ids::TIMEBASE);
    timebase.setProperty (ids::key, "H", nullptr);
    // A tempo above the range is held at its upper end, 1500 to 999.0, but NaN has no nearest
    // limit and becomes 120.0. Neither entry has a tick, so both are written at 0.
    appended (timebase, ids::TEMPO).setProperty (ids::bpm, 1500.0, nullptr);
    appended (timebase, ids::TEMPO).setProperty (ids::bpm, std::numeric_limits<double>::quiet_NaN(), nullptr);
    auto sig = appended (timebase, ids::TIMESIG);
    sig.setProperty (ids::num, 0, nullptr);
    // The signature 0/12 comes out as 4/4 and the key H as C, while swing 80 below is held at 75.0
    // and printed as a double although it is stored as an int.
    sig.setProperty (ids::den, 12, nullptr);
    auto pattern = appended (appended (project, ids::PATTERNS), ids::PATTERN);
    pattern.setProperty (ids::id, "pat-1", nullptr);
    pattern.setProperty (ids::swing, 80, nullptr);

    const auto root = projectToJson (project);
    EXPECT_EQ (
        oneLine (root["timebase"]),
        R"({"ppq": 960, "key": "C", "tempoMap": [{"tick": 0, "bpm": 999.0}, {"tick": 0, "bpm": 120.0}], )"
        R"("timeSignatures": [{"tick": 0, "num": 4, "den": 4}]})");
    EXPECT_EQ (oneLine (root["patterns"]), R"({"pat-1": {"length": 0, "swing": 75.0, "parts": []}})");
}

TEST (ProjectJsonWriter, KindDecidesWhichInstrumentKeysAreWritten)
{
    const struct
    {
        const char* kind;
        const char* expected;
    } cases[] = {
        { "sampler", R"({"kind": "sampler", "asset": "asset-1", "rootNote": 48})" },
        { "plugin", R"({"kind": "plugin", "uid": "VST3-x-1-2", "state": "4.abcd", "params": {"level": 1}})" },
        { "external", R"({"kind": "external", "uid": "VST3-x-1-2"})" },
        { "none", R"({"kind": "none"})" },
        { "theremin", R"({"kind": "theremin"})" },
    };
    for (const auto& c : cases)
    {
        // Each instrument holds the full set of properties, so a key missing from the output is
        // due to kind alone. External keeps the uid but drops state and params, and the unknown
        // kind theremin is written by name with nothing else. The params string is parsed and
        // nested as an object.
        juce::ValueTree instrument (ids::INSTRUMENT);
        instrument.setProperty (ids::kind, c.kind, nullptr);
        instrument.setProperty (ids::asset, "asset-1", nullptr);
        instrument.setProperty (ids::rootNote, 48, nullptr);
        instrument.setProperty (ids::uid, "VST3-x-1-2", nullptr);
        instrument.setProperty (ids::state, "4.abcd", nullptr);
        instrument.setProperty (ids::params, R"({"level": 1})", nullptr);
        EXPECT_EQ (oneLine (instrumentToJson (instrument)), c.expected) << c.kind;
    }

    juce::ValueTree broken (ids::INSTRUMENT);
    broken.setProperty (ids::kind, "plugin", nullptr);
    // Text that does not parse is written as null and its key stays, while the unset uid and state
    // are left out.
    broken.setProperty (ids::params, "{level", nullptr);
    EXPECT_EQ (oneLine (instrumentToJson (broken)), R"({"kind": "plugin", "params": null})");
    EXPECT_EQ (oneLine (instrumentToJson (juce::ValueTree (ids::INSTRUMENT))), R"({"kind": "none"})");
}

TEST (ProjectJsonWriter, PartsItemsAndStripsWriteOnlyWhatTheyHold)
{
    juce::ValueTree part (ids::PART);
    auto notes = appended (part, ids::NOTES);
    // With just d set, t, n and v are filled in as 0, 60 and 100. The empty CONTROLS node added
    // next leaves no trace in the output.
    appended (notes, ids::NOTE).setProperty (ids::d, 240, nullptr);
    appended (part, ids::CONTROLS);
    EXPECT_EQ (
        oneLine (patternPartToJson (part)),
        R"({"channel": null, "source": {"kind": "inline", "notes": [{"t": 0, "d": 240, "n": 60, "v": 100}]}})");

    juce::ValueTree smf (ids::PART);
    smf.setProperty (ids::sourceKind, "smf", nullptr);
    smf.setProperty (ids::rel, "midi/a.mid", nullptr);
    appended (appended (smf, ids::NOTES), ids::NOTE);
    EXPECT_EQ (oneLine (patternPartToJson (smf)),
               R"({"channel": null, "source": {"kind": "smf", "rel": "midi/a.mid"}})");

    juce::ValueTree item (ids::ITEM);
    item.setProperty (ids::gain, -3.0, nullptr);
    // Stored types are converted on the way out: the string 960 becomes a number and loop 1
    // becomes true. The gain is missing from the first result because an item without itemType
    // counts as a pattern; the same node written as audio below includes it.
    item.setProperty (ids::clipStart, "960", nullptr);
    item.setProperty (ids::loop, 1, nullptr);
    EXPECT_EQ (oneLine (arrangementItemToJson (item)),
               R"({"type": "pattern", "ref": null, "start": 0, "loop": true, "clipStart": 960})");
    item.setProperty (ids::itemType, "audio", nullptr);
    EXPECT_EQ (oneLine (arrangementItemToJson (item)),
               R"({"type": "audio", "ref": null, "start": 0, "loop": true, "clipStart": 960, "gain": -3.0})");

    juce::ValueTree strip (ids::MIXTRACK);
    strip.setProperty (ids::role, "bus", nullptr);
    EXPECT_EQ (oneLine (mixerStripToJson (strip)), R"({"id": null, "role": "bus"})");
    // The send is appended before the insert, yet inserts come first in the output, so the order
    // of the sections does not follow the tree. An unset uid, target or gainDb becomes null
    // instead of being dropped.
    appended (strip, ids::SEND);
    appended (strip, ids::INSERT).setProperty (ids::bypassed, 0, nullptr);
    EXPECT_EQ (oneLine (mixerStripToJson (strip)),
               R"({"id": null, "role": "bus", "inserts": [{"uid": null, "bypassed": false}], )"
               R"("sends": [{"target": null, "gainDb": null}]})");
}

TEST (ProjectJsonWriter, MarkersAndAutomationReference)
{
    juce::ValueTree project (ids::PROJECT);
    auto marker = appended (appended (project, ids::MARKERS), ids::MARKER);
    marker.setProperty (ids::name, "Intro", nullptr);
    marker.setProperty (ids::start, juce::int64 { 0 }, nullptr);
    marker.setProperty (ids::length, juce::int64 { 960 }, nullptr);
    // An AUTOMATION node without lanes gives no automation member, unlike an empty MARKERS node,
    // which is written as an empty array. One lane is enough for the reference, which holds a path
    // and none of the lane's content.
    auto automation = appended (project, ids::AUTOMATION);
    EXPECT_EQ (oneLine (projectToJson (project)["corvaneSectionMarkers"]),
               R"([{"id": null, "name": "Intro", "start": 0, "length": 960, "color": null}])");
    EXPECT_FALSE (projectToJson (project).hasProperty ("automation"));

    appended (automation, ids::LANE);
    EXPECT_EQ (oneLine (projectToJson (project)["automation"]), R"({"rel": "automation/lanes.json"})");

    juce::ValueTree noMarkers (ids::PROJECT);
    appended (noMarkers, ids::MARKERS);
    EXPECT_EQ (oneLine (projectToJson (noMarkers)["corvaneSectionMarkers"]), "[]");
}

TEST (ProjectJsonWriter, ExtensionsKeepOtherMembersAndMarkHostedRowGain)
{
    // A null stored value stands for a project without the property. An array or unparsable text
    // gives way to a new object, and a com.corvane.app that is no object is replaced in its place
    // between a and b. In the last case the old playback is dropped, as the project has no
    // channels, while playbackMode is kept and hostedRowGain goes from 0 to 1.
    const struct
    {
        const char* stored;
        const char* written;
    } cases[] = {
        { nullptr, R"({"com.corvane.app": {"hostedRowGain": 1}})" },
        { "[1, 2]", R"({"com.corvane.app": {"hostedRowGain": 1}})" },
        { "not json", R"({"com.corvane.app": {"hostedRowGain": 1}})" },
        { R"({"a": 1, "com.corvane.app": 5, "b": 2})",
          R"({"a": 1, "com.corvane.app": {"hostedRowGain": 1}, "b": 2})" },
        { R"({"com.corvane.app": {"playback": {"version": 1}, "playbackMode": "song", "hostedRowGain": 0}})",
          R"({"com.corvane.app": {"playbackMode": "song", "hostedRowGain": 1}})" },
    };
    for (const auto& c : cases)
    {
        juce::ValueTree project (ids::PROJECT);
        if (c.stored != nullptr)
            project.setProperty (ids::extensions, c.stored, nullptr);
        EXPECT_EQ (oneLine (projectToJson (project)["extensions"]), c.written)
            << (c.stored ? c.stored : "absent");
    }
}

// Channels and patterns are keyed by id; folding two nodes with one id would drop one of them.
TEST (ProjectJsonWriter, RepeatedIdsAreWrittenUnderFreshIdsInsteadOfFolded)
{
    juce::ValueTree project (ids::PROJECT);
    auto channels = appended (project, ids::CHANNELS);
    auto patterns = appended (project, ids::PATTERNS);
    for (const char* name : { "First", "Second", "Third" })
    {
        auto channel = appended (channels, ids::CHANNEL);
        channel.setProperty (ids::id, "ch-1", nullptr);
        channel.setProperty (ids::name, name, nullptr);
        auto pattern = appended (patterns, ids::PATTERN);
        // The patterns get the ids pat-1, pat-1 and pat-2. The second needs a new one, but pat-2
        // belongs to the third, so pat-3 is expected; handing out pat-2 would just move the clash.
        pattern.setProperty (ids::id, juce::String (name) == "Third" ? "pat-2" : "pat-1", nullptr);
        pattern.setProperty (ids::name, name, nullptr);
    }
    const auto before = project.createCopy();

    const auto root = projectToJson (project);
    const auto channelKeys = keysOf (root["channels"]);
    ASSERT_EQ (channelKeys.size(), 3);
    EXPECT_EQ (channelKeys[0], "ch-1");
    EXPECT_EQ (root["channels"]["ch-1"]["name"], juce::var ("First"));
    for (int i = 1; i < 3; ++i)
        EXPECT_TRUE (channelKeys[i].startsWith ("ch-") && channelKeys[i] != "ch-1") << channelKeys[i];
    EXPECT_EQ (root["channels"][juce::Identifier (channelKeys[2])]["name"], juce::var ("Third"));

    EXPECT_EQ (keysOf (root["patterns"]).joinIntoString (" "), "pat-1 pat-3 pat-2");
    EXPECT_EQ (root["patterns"]["pat-3"]["name"], juce::var ("Second"));
    EXPECT_TRUE (project.isEquivalentTo (before));

    EXPECT_EQ (projectFromJson (root).getChildWithName (ids::CHANNELS).getNumChildren(), 3);
}

// JSON has no empty keys: a channel or pattern without an id would make a file that never opens.
TEST (ProjectJsonWriter, NodesWithoutIdsAreWrittenUnderFreshIdsThatReadBack)
{
    juce::ValueTree project (ids::PROJECT);
    auto channels = appended (project, ids::CHANNELS);
    appended (channels, ids::CHANNEL).setProperty (ids::name, "No id", nullptr);
    appended (channels, ids::CHANNEL).setProperty (ids::id, "", nullptr);
    auto pattern = appended (appended (project, ids::PATTERNS), ids::PATTERN);
    pattern.setProperty (ids::id, "", nullptr);
    appended (pattern, ids::PART).setProperty (ids::channel, "", nullptr);
    auto item = appended (appended (appended (project, ids::ARRANGEMENT), ids::ARRTRACK), ids::ITEM);
    item.setProperty (ids::ref, "", nullptr);
    const auto before = project.createCopy();

    const auto text = juce::JSON::toString (projectToJson (project), false, 15);
    EXPECT_TRUE (project.isEquivalentTo (before));
    juce::var parsed;
    ASSERT_TRUE (parseBoundedJson (text, parsed).wasOk()) << text;
    const auto read = projectFromJson (parsed);

    const auto readChannels = read.getChildWithName (ids::CHANNELS);
    ASSERT_EQ (readChannels.getNumChildren(), 2);
    const auto firstChannel = readChannels.getChild (0)[ids::id].toString();
    EXPECT_TRUE (firstChannel.startsWith ("ch-")) << firstChannel;
    EXPECT_EQ (readChannels.getChild (0)[ids::name], juce::var ("No id"));
    EXPECT_NE (readChannels.getChild (1)[ids::id].toString(), firstChannel);

    const auto readPattern = read.getChildWithName (ids::PATTERNS).getChild (0);
    EXPECT_TRUE (readPattern[ids::id].toString().startsWith ("pat-"));
    // References follow the new ids: the part's channel reads back as the id given to the first
    // channel, and the item's ref as the id given to the pattern. Fresh ids alone would leave both
    // pointing at nothing.
    EXPECT_EQ (readPattern.getChild (0)[ids::channel].toString(), firstChannel);
    EXPECT_EQ (read.getChildWithName (ids::ARRANGEMENT).getChild (0).getChild (0)[ids::ref],
               readPattern[ids::id]);
}
} // namespace
} // namespace mirelo
