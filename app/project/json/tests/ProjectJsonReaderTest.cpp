/*
 * Feeds short JSON texts through parseBoundedJson and projectFromJson and checks the value tree
 * that comes out. The read helper wraps a fragment in a valid root, so a test can spell out just
 * the member it is about, while the version test passes whole documents. Taken together the cases
 * fix how the reader treats wrong input: a few root faults refuse the document, while deeper ones
 * are clamped, replaced by a default, dropped or kept as an empty node. Which of these applies
 * differs from field to field, so the expected values are the rule to keep.
 */
#include "app/project/document/ProjectIds.h"
#include "app/project/json/BoundedJson.h"
#include "app/project/json/ProjectJson.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace mirelo
{
namespace
{
// Puts the members after format and formatVersion in one root object, adding the comma only when
// there are some, so that an empty argument leaves no trailing comma. EXPECT is used because
// ASSERT can't stand in a function that returns a value.
juce::ValueTree read (const juce::String& members)
{
    juce::var parsed;
    const auto result = parseBoundedJson (R"({"format": "krv", "formatVersion": "1.3.0")" +
                                              (members.isEmpty() ? juce::String() : ", " + members) + "}",
                                          parsed);
    EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
    return projectFromJson (parsed);
}

// Refusal comes from a root that isn't an object, a format other than the exact text krv, or a
// version above 1.3. Only major and minor count: 1.4.0 is refused while 1.3.9 passes and is stored
// unchanged. A missing or empty version is stored as 1.3.0, and members of the wrong type, as in
// the last row, don't refuse anything.
TEST (ProjectJsonReader, OnlyThreeThingsRejectADocument)
{
    const struct
    {
        const char* text;
        bool accepted;
        const char* storedVersion;
    } cases[] = {
        { R"([{"format": "krv"}])", false, "" },
        { R"({"formatVersion": "1.3.0"})", false, "" },
        { R"({"format": "KRV", "formatVersion": "1.3.0"})", false, "" },
        { R"({"format": "krv", "formatVersion": "1.4.0"})", false, "" },
        { R"({"format": "krv", "formatVersion": "2.0"})", false, "" },
        { R"({"format": "krv", "formatVersion": "99999999999999999999999.0"})", false, "" },
        { R"({"format": "krv", "formatVersion": "1.3.9"})", true, "1.3.9" },
        { R"({"format": "krv", "formatVersion": "1"})", true, "1" },
        { R"({"format": "krv", "formatVersion": "0.9"})", true, "0.9" },
        { R"({"format": "krv", "formatVersion": ""})", true, "1.3.0" },
        { R"({"format": "krv"})", true, "1.3.0" },
        { R"({"format": "krv", "formatVersion": 1.2})", true, "1.2" },
        { R"({"format": "krv", "formatVersion": "1.3.0", "meta": 7, "channels": [1], "patterns": "x",)"
          R"( "arrangement": {"tracks": {}}, "mixer": [], "timebase": [960]})",
          true, "1.3.0" },
    };
    for (const auto& c : cases)
    {
        const auto project = projectFromJson (parseBoundedJson (c.text));
        ASSERT_EQ (project.isValid(), c.accepted) << c.text;
        if (c.accepted)
        {
            EXPECT_EQ (project[ids::formatVersion].toString(), c.storedVersion) << c.text;
        }
    }
}

TEST (ProjectJsonReader, BuildsEveryContainerButAssetsInOrder)
{
    const auto project = read ({});
    juce::StringArray types;
    for (const auto& node : project)
        types.add (node.getType().toString());
    // ASSETS and MARKERS are left out, yet the rest are built even though the document names none
    // of them.
    EXPECT_EQ (types.joinIntoString (" "), "META TIMEBASE CHANNELS PATTERNS ARRANGEMENT MIXER AUTOMATION");

    const auto timebase = project.getChildWithName (ids::TIMEBASE);
    EXPECT_EQ (timebase[ids::key], juce::var ("C"));
    // Without a timebase member ppq stays unset, whereas an empty timebase object gives 960 in the
    // next test.
    EXPECT_FALSE (timebase.hasProperty (ids::ppq));
    EXPECT_EQ (timebase.getNumChildren(), 0);

    // An array is enough to create MARKERS, even when its single entry is dropped for a blank
    // name; an object in its place creates nothing.
    const auto withMarkers = read (R"("corvaneSectionMarkers": [{"name": " "}])");
    EXPECT_TRUE (withMarkers.getChildWithName (ids::MARKERS).isValid());
    EXPECT_EQ (withMarkers.getChildWithName (ids::MARKERS).getNumChildren(), 0);
    EXPECT_FALSE (read (R"("corvaneSectionMarkers": {})").getChildWithName (ids::MARKERS).isValid());
}

// ppq takes numbers and booleans but no text, not even "960". A fraction is cut, so 480.7 gives
// 480, and a number outside the int range gives 0 instead of the nearest limit. Nothing narrower
// is enforced here: 40000 is kept.
TEST (ProjectJsonReader, PpqIsReadStrictly)
{
    const struct
    {
        const char* timebase;
        int ppq;
    } cases[] = {
        { R"({})", 960 },
        { R"({"ppq": 480})", 480 },
        { R"({"ppq": "960"})", 0 },
        { R"({"ppq": null})", 0 },
        { R"({"ppq": 480.7})", 480 },
        { R"({"ppq": 5000000000})", 0 },
        { R"({"ppq": 1e300})", 0 },
        { R"({"ppq": true})", 1 },
        { R"({"ppq": [960]})", 0 },
        { R"({"ppq": 40000})", 40000 },
    };
    for (const auto& c : cases)
    {
        const auto timebase =
            read (juce::String ("\"timebase\": ") + c.timebase).getChildWithName (ids::TIMEBASE);
        EXPECT_EQ (timebase[ids::ppq], juce::var (c.ppq)) << c.timebase;
        // juce::var compares numbers by value across types, so the type needs a check of its own.
        EXPECT_TRUE (timebase[ids::ppq].isInt()) << c.timebase;
    }
}

TEST (ProjectJsonReader, TempoMetreAndKeyAreClampedOrDropped)
{
    const auto timebase =
        read (
            R"("timebase": {"key": "Bb", "tempoMap": [)"
            R"({"tick": 0, "bpm": 0}, {"bpm": -10}, {"tick": -1, "bpm": 100}, {"tick": 960, "bpm": 1500},)"
            R"( {"tick": 1920}, 5, {"tick": null, "bpm": 90.5}, {"bpm": "fast"}, {"tick": 1e300, "bpm": 10}],)"
            R"( "timeSignatures": [{"tick": -960, "num": 0, "den": 3}, {"tick": 0, "num": 33, "den": 16},)"
            R"( {"num": 7, "den": 8}, "x"]})")
            .getChildWithName (ids::TIMEBASE);
    EXPECT_EQ (timebase[ids::key], juce::var ("C"));

    juce::StringArray tempos, signatures;
    for (const auto& point : timebase)
    {
        EXPECT_TRUE (point[ids::tick].isInt64());
        if (point.hasType (ids::TEMPO))
            tempos.add (point[ids::tick].toString() + "@" + point[ids::bpm].toString());
        else
            signatures.add (point[ids::tick].toString() + ":" + point[ids::num].toString() + "/" +
                            point[ids::den].toString());
    }
    // Document order is kept, with no sort by tick. Points with bpm 0, -10 or "fast" and the one
    // at tick -1 are dropped; 1500 is cut to 999, 10 is raised to 20, a missing bpm becomes 120,
    // and the bare 5 becomes a default point at 0. The tick 1e300 is held at the int64 maximum.
    EXPECT_EQ (tempos.joinIntoString (" "), "960@999.0 1920@120.0 0@120.0 0@90.5 9223372036854775807@20.0");
    // Here a bad part is replaced by 4 on its own, so 33/16 becomes 4/16 and 0/3 becomes 4/4.
    // Unlike a tempo point, a signature at a negative tick stays.
    EXPECT_EQ (signatures.joinIntoString (" "), "-960:4/4 0:4/16 0:7/8 0:4/4");
    EXPECT_EQ (read (R"("timebase": {"key": "Am"})").getChildWithName (ids::TIMEBASE)[ids::key],
               juce::var ("Am"));
}

// A root note has to be a whole JSON number in range: 60 passes, while 60.0, 128 and "60" are
// dropped. The audio asset depends on the view, so it survives next to audio but not next to grid
// or step.
TEST (ProjectJsonReader, ChannelFieldsFollowTheirRules)
{
    const auto channels =
        read (
            R"("channels": {)"
            R"("a": {"corvaneRackRootNote": 60, "corvaneRackView": "audio", "corvaneRackAudioAsset": "asset-1"},)"
            R"("b": {"corvaneRackRootNote": 60.0, "corvaneRackView": "grid", "corvaneRackAudioAsset": "asset-1"},)"
            R"("c": {"corvaneRackRootNote": 128, "corvaneRackView": "step", "corvaneRackAudioAsset": "asset-1"},)"
            R"("d": {"corvaneRackRootNote": "60", "instrument": 3, "name": null},)"
            R"("e": 12,)"
            R"("f": {"instrument": {"kind": "plugin", "uid": "VST3-x-1-2", "params": {"level": 0.5}, "bogus": 1}}})")
            .getChildWithName (ids::CHANNELS);
    ASSERT_EQ (channels.getNumChildren(), 6);
    const auto a = channels.getChild (0), b = channels.getChild (1), c = channels.getChild (2),
               d = channels.getChild (3), e = channels.getChild (4), f = channels.getChild (5);

    EXPECT_EQ (a[ids::id], juce::var ("a"));
    EXPECT_EQ (a[ids::corvaneRackRootNote], juce::var (60));
    EXPECT_EQ (a[ids::corvaneRackView], juce::var ("audio"));
    EXPECT_EQ (a[ids::corvaneRackAudioAsset], juce::var ("asset-1"));

    EXPECT_FALSE (b.hasProperty (ids::corvaneRackRootNote));
    EXPECT_FALSE (b.hasProperty (ids::corvaneRackView));
    EXPECT_FALSE (b.hasProperty (ids::corvaneRackAudioAsset));

    EXPECT_FALSE (c.hasProperty (ids::corvaneRackRootNote));
    EXPECT_EQ (c[ids::corvaneRackView], juce::var ("step"));
    EXPECT_FALSE (c.hasProperty (ids::corvaneRackAudioAsset));

    EXPECT_FALSE (d.hasProperty (ids::corvaneRackRootNote));
    EXPECT_TRUE (d.hasProperty (ids::name));
    // An explicit null is stored as a void property, which hasProperty tells apart from a name
    // that is absent.
    EXPECT_TRUE (d[ids::name].isVoid());
    ASSERT_TRUE (d.getChildWithName (ids::INSTRUMENT).isValid());
    EXPECT_EQ (d.getChildWithName (ids::INSTRUMENT).getNumProperties(), 0);

    // The member name alone is enough for a channel, so the value 12 gives a node without other
    // content.
    EXPECT_EQ (e.getNumProperties(), 1);
    EXPECT_EQ (e.getNumChildren(), 0);

    const auto instrument = f.getChildWithName (ids::INSTRUMENT);
    // A nested object is flattened to JSON text in a single property. The unknown member bogus is
    // dropped, which leaves kind, uid and params.
    EXPECT_EQ (instrument[ids::params], juce::var (R"({"level": 0.5})"));
    EXPECT_EQ (instrument[ids::uid], juce::var ("VST3-x-1-2"));
    EXPECT_EQ (instrument.getNumProperties(), 3);
}

// Children are read by index, so the order of the JSON members and array entries has to survive
// reading; entries of the wrong type keep their place as default nodes instead of vanishing.
TEST (ProjectJsonReader, PatternsPartsNotesAndControllers)
{
    const auto patterns =
        read (R"("patterns": {)"
              R"("pat-1": {"swing": 80, "parts": [{"channel": "a", "source": {"kind": "inline", "notes": [)"
              R"({"t": 10, "d": 20, "n": 61}, {"t": 1e300, "v": null, "ch": 3}, "x"], "cc": []}},)"
              R"( {"source": {"notes": [], "cc": [{"t": 5, "num": 7}, {"val": 9, "ch": null}]}},)"
              R"( {"source": {"kind": "smf", "rel": "midi/a.mid", "notes": [{"t": 1}]}}, 7]},)"
              R"("pat-2": {"swing": 40},)"
              R"("pat-3": {"swing": null, "length": "3840"},)"
              R"("pat-4": []})")
            .getChildWithName (ids::PATTERNS);
    ASSERT_EQ (patterns.getNumChildren(), 4);
    const auto first = patterns.getChild (0);
    // Swing is held between 50 and 75: 80 comes down to 75, and 40 in pat-2 goes up to 50.
    EXPECT_EQ (first[ids::swing], juce::var (75.0));
    EXPECT_EQ (first[ids::length], juce::var (juce::int64 { 0 }));
    ASSERT_EQ (first.getNumChildren(), 4);

    const auto inlinePart = first.getChild (0);
    EXPECT_EQ (inlinePart[ids::sourceKind], juce::var ("inline"));
    ASSERT_EQ (inlinePart.getNumChildren(), 1) << "an empty cc array makes no CONTROLS";
    const auto notes = inlinePart.getChild (0);
    ASSERT_EQ (notes.getNumChildren(), 3);
    EXPECT_EQ (notes.getChild (0)[ids::v], juce::var (100));
    EXPECT_FALSE (notes.getChild (0).hasProperty (ids::ch));
    // A null v reads as 0, while a missing one takes 100, as in the first note and in the entry
    // that is just "x".
    EXPECT_EQ (notes.getChild (1)[ids::v], juce::var (0));
    EXPECT_EQ (notes.getChild (1)[ids::ch], juce::var (3));
    EXPECT_EQ (notes.getChild (1)[ids::t], juce::var (std::numeric_limits<juce::int64>::max()));
    EXPECT_EQ (notes.getChild (2)[ids::v], juce::var (100));

    const auto withControllers = first.getChild (1);
    EXPECT_FALSE (withControllers.hasProperty (ids::channel));
    EXPECT_EQ (withControllers[ids::sourceKind], juce::var ("inline"));
    const auto controls = withControllers.getChildWithName (ids::CONTROLS);
    ASSERT_EQ (controls.getNumChildren(), 2);
    EXPECT_EQ (controls.getChild (1)[ids::val], juce::var (9));
    EXPECT_EQ (controls.getChild (1)[ids::ch], juce::var (0));

    const auto smf = first.getChild (2);
    EXPECT_EQ (smf[ids::rel], juce::var ("midi/a.mid"));
    // Notes given next to an smf source are ignored, so the part has no children.
    EXPECT_EQ (smf.getNumChildren(), 0);

    const auto notAnObject = first.getChild (3);
    EXPECT_EQ (notAnObject[ids::sourceKind], juce::var ("inline"));
    EXPECT_EQ (notAnObject.getChildWithName (ids::NOTES).getNumChildren(), 0);

    EXPECT_EQ (patterns.getChild (1)[ids::swing], juce::var (50.0));
    EXPECT_EQ (patterns.getChild (2)[ids::swing], juce::var (50.0));
    EXPECT_EQ (patterns.getChild (2)[ids::length], juce::var (juce::int64 { 3840 }));
    EXPECT_EQ (patterns.getChild (3).getNumProperties(), 1);
}

// A marker needs a name that isn't blank, a start of 0 or more, a length of at least 1 and an end
// that fits in an int64. 9223372036854775000 plus 807 is exactly the maximum and is kept; plus 808
// is one too many and is dropped.
TEST (ProjectJsonReader, MarkersNeedAPlaceALengthAndAName)
{
    const struct
    {
        const char* marker;
        bool kept;
    } cases[] = {
        { R"({"name": "Verse", "start": 0, "length": 1})", true },
        { R"({"name": "  ", "start": 0, "length": 1})", false },
        { R"({"name": "Verse", "length": 1})", false },
        { R"({"name": "Verse", "start": -1, "length": 1})", false },
        { R"({"name": "Verse", "start": 0, "length": 0})", false },
        { R"({"name": "Verse", "start": 0})", false },
        { R"({"name": "Verse", "start": 9223372036854775000, "length": 808})", false },
        { R"({"name": "Verse", "start": 9223372036854775000, "length": 807})", true },
        { R"("Verse")", false },
    };
    for (const auto& c : cases)
    {
        const auto markers = read (juce::String (R"("corvaneSectionMarkers": [)") + c.marker + "]")
                                 .getChildWithName (ids::MARKERS);
        EXPECT_EQ (markers.getNumChildren(), c.kept ? 1 : 0) << c.marker;
    }

    const auto marker =
        read (R"("corvaneSectionMarkers": [{"name": " Chorus ", "start": "960", "length": 3840.9}])")
            .getChildWithName (ids::MARKERS)
            .getChild (0);
    EXPECT_EQ (marker[ids::name], juce::var (" Chorus "));
    EXPECT_EQ (marker[ids::start], juce::var (juce::int64 { 960 }));
    EXPECT_EQ (marker[ids::length], juce::var (juce::int64 { 3840 }));
    EXPECT_TRUE (marker.hasProperty (ids::color));
    // A marker without a colour still carries the property, holding a void value.
    EXPECT_TRUE (marker[ids::color].isVoid());
}

// Gain and clip length are kept only on items whose type is audio. A missing type isn't filled in
// and counts as not audio, so the first item loses both fields.
TEST (ProjectJsonReader, ItemTypeDecidesWhichAudioFieldsAreKept)
{
    const auto track =
        read (
            R"("arrangement": {"tracks": [{"name": "T", "mute": 1, "items": [)"
            R"({"ref": "pat-1", "gain": -3, "clipLength": 5, "start": "100"},)"
            R"( {"type": "audio", "ref": "asset-1", "gain": -3, "clipLength": 5, "fadeIn": 1, "fadeOut": 2},)"
            R"( {"type": "pattern", "gain": -3, "loop": 0}]}, 4]})")
            .getChildWithName (ids::ARRANGEMENT);
    ASSERT_EQ (track.getNumChildren(), 2);
    EXPECT_EQ (track.getChild (1).getNumProperties(), 0);
    const auto items = track.getChild (0);
    EXPECT_EQ (items[ids::mute], juce::var (true));

    const auto untyped = items.getChild (0);
    EXPECT_FALSE (untyped.hasProperty (ids::itemType));
    EXPECT_FALSE (untyped.hasProperty (ids::gain));
    EXPECT_FALSE (untyped.hasProperty (ids::clipLength));
    EXPECT_EQ (untyped[ids::start], juce::var (juce::int64 { 100 }));

    const auto audio = items.getChild (1);
    for (const auto* property : { &ids::gain, &ids::clipLength, &ids::fadeIn, &ids::fadeOut })
        EXPECT_TRUE (audio.hasProperty (*property)) << property->toString();

    const auto pattern = items.getChild (2);
    EXPECT_FALSE (pattern.hasProperty (ids::gain));
    EXPECT_EQ (pattern[ids::loop], juce::var (false));
    EXPECT_EQ (pattern[ids::start], juce::var (juce::int64 { 0 }));
}

// A file must not be able to drive the output far beyond what the faders and send knobs allow.
TEST (ProjectJsonReader, LevelsFromAFileStayWithinTheEditorRanges)
{
    // Gains run from -60 to 6 and pan from -1 to 1. Text that reads as a number is clamped like
    // one, so "900" becomes 6, while "loud", null and true are passed on as they are.
    const struct
    {
        const char* json;
        juce::var stripGain, stripPan, sendGain, clipGain;
    } cases[] = {
        { R"({"gain": -6.5, "pan": 0.5, "send": -12, "clip": -3})", -6.5, 0.5, -12, -3 },
        { R"({"gain": 400, "pan": 5, "send": 300, "clip": 500})", 6.0, 1.0, 6.0, 6.0 },
        { R"({"gain": -1e9, "pan": -2, "send": -1e300, "clip": -100})", -60.0, -1.0, -60.0, -60.0 },
        { R"({"gain": "loud", "pan": null, "send": "x", "clip": true})", "loud", {}, "x", true },
        { R"({"gain": "900", "pan": "-9", "send": "12", "clip": "7"})", 6.0, -1.0, 6.0, 6.0 },
    };
    for (const auto& c : cases)
    {
        const auto values = parseBoundedJson (c.json);
        auto* object = new juce::DynamicObject();
        juce::var strip (object);
        object->setProperty ("id", "mix-track-00000001");
        object->setProperty ("gain", values["gain"]);
        object->setProperty ("pan", values["pan"]);
        auto* send = new juce::DynamicObject();
        send->setProperty ("target", "mix-track-00000002");
        send->setProperty ("gainDb", values["send"]);
        object->setProperty ("sends", juce::Array<juce::var> { juce::var (send) });

        // Writing the values back with JSON::toString keeps their types: "900" stays in quotes and
        // a number stays bare, which is what separates the rows.
        const auto project =
            read ("\"mixer\": {\"tracks\": [" + juce::JSON::toString (strip, true) +
                  "]}, \"arrangement\": {\"tracks\": [{\"items\": [{\"type\": \"audio\", \"gain\": " +
                  juce::JSON::toString (values["clip"], true) + "}]}]}");
        const auto stripNode = project.getChildWithName (ids::MIXER).getChild (0);
        EXPECT_EQ (stripNode[ids::gain], c.stripGain) << c.json;
        EXPECT_EQ (stripNode[ids::pan], c.stripPan) << c.json;
        EXPECT_EQ (stripNode.getChildWithName (ids::SEND)[ids::gainDb], c.sendGain) << c.json;
        EXPECT_EQ (project.getChildWithName (ids::ARRANGEMENT).getChild (0).getChild (0)[ids::gain],
                   c.clipGain)
            << c.json;
    }
}

// Entries of the wrong type keep their place as empty nodes, so the two inserts and two sends give
// four children, inserts first.
TEST (ProjectJsonReader, MixerStripsInsertsAndSends)
{
    const auto mixer = read (R"("mixer": {"tracks": [{"id": 5, "role": "bus", "mute": "yes", "inserts": [)"
                             R"({"uid": "builtin:gain", "bypassed": 1, "wet": "half", "other": 1}, 3],)"
                             R"( "sends": [{"target": "b"}, {}]}, "strip"]})")
                           .getChildWithName (ids::MIXER);
    ASSERT_EQ (mixer.getNumChildren(), 2);
    const auto strip = mixer.getChild (0);
    EXPECT_EQ (strip[ids::id], juce::var (5));
    EXPECT_EQ (strip[ids::mute], juce::var (true));
    ASSERT_EQ (strip.getNumChildren(), 4);
    EXPECT_TRUE (strip.getChild (0).hasType (ids::INSERT));
    EXPECT_EQ (strip.getChild (0)[ids::bypassed], juce::var (true));
    // Text in wet is kept as written, and other is dropped, leaving uid, bypassed and wet.
    EXPECT_EQ (strip.getChild (0)[ids::wet], juce::var ("half"));
    EXPECT_EQ (strip.getChild (0).getNumProperties(), 3);
    EXPECT_EQ (strip.getChild (1).getNumProperties(), 0);
    EXPECT_TRUE (strip.getChild (2).hasType (ids::SEND));
    // A send without a level has no gainDb at all; no default is put in.
    EXPECT_FALSE (strip.getChild (2).hasProperty (ids::gainDb));
    EXPECT_EQ (mixer.getChild (1).getNumProperties(), 0);
}

TEST (ProjectJsonReader, ExtensionsAreKeptAsOneLineText)
{
    // Extensions aren't held to one shape: an object or an array alike becomes one string on the
    // root, and without the member there is no property.
    EXPECT_EQ (
        read (
            R"("extensions": {"com.corvane.app": {"playbackMode": "pattern"}, "z": [1.5]})")[ids::extensions],
        juce::var (R"({"com.corvane.app": {"playbackMode": "pattern"}, "z": [1.5]})"));
    EXPECT_EQ (read (R"("extensions": [1])")[ids::extensions], juce::var ("[1]"));
    EXPECT_FALSE (read ({}).hasProperty (ids::extensions));
}
} // namespace
} // namespace mirelo
