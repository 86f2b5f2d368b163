/*
 * Pins down two kinds of adjustment to project data: ticks in parsed JSON move from one timebase
 * to another, and Level and Pan leave the stored params of hosted instruments. The single-tick
 * tests fix the rounding and the values left alone, then the whole-document tests fix which fields
 * count as ticks. These work on juce::var objects changed in place, while the last test works on a
 * ValueTree.
 */
#include "app/project/archive/ArchiveAdjustments.h"
#include "app/project/document/ProjectIds.h"

#include <gtest/gtest.h>

namespace mirelo
{
namespace
{
juce::var parse (const char* text)
{
    return juce::JSON::parse (juce::String (text));
}

// A tick scales by 32767 / 96000 here. Lengths differ from positions in one way: a positive length
// that would round to 0 becomes 1, so a very short one does not vanish, while a length of 0 stays
// 0.
TEST (RescaleJsonTick, RoundsToTheNearestTickOfTheNewGrid)
{
    struct Case
    {
        juce::var value;
        bool isLength;
        juce::var expected;
    };
    // Negative numbers and strings come back as they were; scaled, -5 would have become -2. The
    // last value times 32767 does not fit in 64 bits, so the scaling must not form that product in
    // a juce::int64.
    const Case cases[] = {
        { 96000, false, juce::int64 (32767) },
        { 48000, false, juce::int64 (16384) }, // 16383.5 rounds upward
        { 1, false, juce::int64 (0) },
        { 1, true, juce::int64 (1) },
        { 0, true, juce::int64 (0) },
        { 960.9, false, juce::int64 (328) }, // a double is truncated first
        { -5, false, -5 },
        { "480", false, "480" },
        { juce::int64 (9000000000000000000LL), false, juce::int64 (3071906250000000000LL) },
    };
    for (const auto& c : cases)
    {
        auto object = parse ("{}");
        object.getDynamicObject()->setProperty (ids::t, c.value);
        rescaleJsonTick (object, ids::t, 96000, 32767, c.isLength);
        EXPECT_EQ (object[ids::t], c.expected) << c.value.toString();
        // var compares a string with a number by their text, so the line above alone would not pin
        // the type.
        EXPECT_EQ (object[ids::t].isString(), c.expected.isString());
    }
}

// An absent key stays absent rather than turning up as 0.
TEST (RescaleJsonTick, LeavesMissingKeysAndNonObjectsAlone)
{
    auto object = parse (R"({"x": 5})");
    rescaleJsonTick (object, ids::t, 96000, 32767, false);
    EXPECT_FALSE (object.hasProperty (ids::t));

    auto array = parse ("[1, 2]");
    rescaleJsonTick (array, ids::t, 96000, 32767, false);
    EXPECT_EQ (juce::JSON::toString (array, true), "[1, 2]");
}

TEST (RescaleProjectTicks, ConvertsEveryTickButAudioFrames)
{
    const auto document = parse (R"({
        "timebase": {"ppq": 96000, "tempoMap": [{"tick": 96000, "bpm": 120}], "timeSignatures": [{"tick": 192000}]},
        "patterns": {"pat-1": {"length": 384000, "swing": 60,
            "parts": [{"source": {"notes": [{"t": 48000, "d": 1, "n": 60}], "cc": [{"t": 96000, "val": 7}]}}]}},
        "arrangement": {"tracks": [{"items": [
            {"type": "pattern", "start": 96000, "length": 96000, "clipStart": 48000},
            {"type": "audio", "start": 96000, "length": 96000, "clipStart": 44100, "clipLength": 88200, "gain": -3}]}]},
        "corvaneSectionMarkers": [{"start": 96000, "length": 1}],
        "mixer": {"tracks": [{"gain": 96000}]}
    })");
    // document is const, yet its contents change: a var that holds an object is a counted
    // reference to it, and the rescaling writes through that reference.
    rescaleProjectTicks (document, 96000, 32767);

    const auto timebase = document["timebase"];
    EXPECT_EQ (static_cast<juce::int64> (timebase["ppq"]), 32767);
    EXPECT_EQ (static_cast<juce::int64> (timebase["tempoMap"][0]["tick"]), 32767);
    EXPECT_EQ (static_cast<double> (timebase["tempoMap"][0]["bpm"]), 120.0);
    EXPECT_EQ (static_cast<juce::int64> (timebase["timeSignatures"][0]["tick"]), 65534);

    const auto pattern = document["patterns"]["pat-1"];
    EXPECT_EQ (static_cast<juce::int64> (pattern["length"]), 131068);
    EXPECT_EQ (static_cast<int> (pattern["swing"]), 60);
    const auto source = pattern["parts"][0]["source"];
    EXPECT_EQ (static_cast<juce::int64> (source["notes"][0]["t"]), 16384);
    // 1 * 32767 / 96000 is 0.34, which rounds to 0; d is treated as a length and so is held at 1.
    EXPECT_EQ (static_cast<juce::int64> (source["notes"][0]["d"]), 1);
    EXPECT_EQ (static_cast<int> (source["notes"][0]["n"]), 60);
    EXPECT_EQ (static_cast<juce::int64> (source["cc"][0]["t"]), 32767);

    const auto items = document["arrangement"]["tracks"][0]["items"];
    EXPECT_EQ (static_cast<juce::int64> (items[0]["start"]), 32767);
    EXPECT_EQ (static_cast<juce::int64> (items[0]["clipStart"]), 16384);
    // An audio item mixes two units. Its start and length are ticks and convert as for a pattern
    // item, but a clipStart of 44100 would turn into 15052 if it were scaled with them.
    EXPECT_EQ (static_cast<juce::int64> (items[1]["start"]), 32767);
    EXPECT_EQ (static_cast<juce::int64> (items[1]["length"]), 32767);
    // Audio offsets and lengths are sample frames of the asset.
    EXPECT_EQ (static_cast<juce::int64> (items[1]["clipStart"]), 44100);
    EXPECT_EQ (static_cast<juce::int64> (items[1]["clipLength"]), 88200);

    EXPECT_EQ (static_cast<juce::int64> (document["corvaneSectionMarkers"][0]["start"]), 32767);
    EXPECT_EQ (static_cast<juce::int64> (document["corvaneSectionMarkers"][0]["length"]), 1);
    // Fields are chosen by where they stand, not by their value, so a gain of 96000 is left alone.
    EXPECT_EQ (static_cast<int> (document["mixer"]["tracks"][0]["gain"]), 96000);
}

// The old resolution comes from the argument, so ticks convert even when the document does not
// state one.
TEST (RescaleProjectTicks, ADocumentWithoutTimebaseGetsNoPpq)
{
    const auto document = parse (R"({"patterns": {"p": {"length": 96000}}})");
    rescaleProjectTicks (document, 96000, 32767);
    EXPECT_FALSE (document.hasProperty ("timebase"));
    EXPECT_EQ (static_cast<juce::int64> (document["patterns"]["p"]["length"]), 32767);
}

// Level 1 and Pan 0 are the defaults. If either differs, both keys go and other params stay: in
// the third row level goes although it is 1. Params at their defaults, text that does not parse
// and the sampler keep their exact text.
TEST (ResetHostedRowLevelAndPan, RemovesOnlyNonDefaultRowSettings)
{
    struct Case
    {
        const char* kind;
        const char* params;
        const char* expected; ///< params afterwards
    };
    const Case cases[] = {
        { "plugin", R"({"level": 1, "pan": 0, "x": 2})", R"({"level": 1, "pan": 0, "x": 2})" },
        { "plugin", R"({"level": 0.5, "x": 2})", R"({"x": 2})" },
        { "plugin", R"({"level": 1, "pan": -0.25})", R"({})" },
        { "plugin", "not json", "not json" },
        { "sampler", R"({"level": 0.5})", R"({"level": 0.5})" },
    };

    juce::ValueTree project (ids::PROJECT);
    juce::ValueTree channels (ids::CHANNELS);
    project.appendChild (channels, nullptr);
    for (const auto& c : cases)
    {
        juce::ValueTree channel (ids::CHANNEL);
        juce::ValueTree instrument (ids::INSTRUMENT);
        instrument.setProperty (ids::kind, c.kind, nullptr);
        instrument.setProperty (ids::params, c.params, nullptr);
        channel.appendChild (instrument, nullptr);
        channels.appendChild (channel, nullptr);
    }
    juce::ValueTree withoutParams (ids::CHANNEL);
    withoutParams.appendChild (juce::ValueTree (ids::INSTRUMENT).setProperty (ids::kind, "plugin", nullptr),
                               nullptr);
    channels.appendChild (withoutParams, nullptr);

    // The second and third rows count. The channel without params does not, and must not be given
    // a params property either.
    EXPECT_EQ (resetHostedRowLevelAndPan (project), 2);
    for (int i = 0; i < static_cast<int> (std::size (cases)); ++i)
    {
        const auto params = channels.getChild (i).getChildWithName (ids::INSTRUMENT)[ids::params].toString();
        EXPECT_EQ (params, cases[i].expected) << i;
    }
    EXPECT_FALSE (withoutParams.getChildWithName (ids::INSTRUMENT).hasProperty (ids::params));
}
} // namespace
} // namespace mirelo
