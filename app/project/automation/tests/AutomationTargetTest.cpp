/*
 * Pins down the text form of automation targets and the numeric limits that go with each kind. A
 * path string goes through parseAutomationTarget, and the resulting kind selects the lane range,
 * the touch range and the touch tolerance. The split, encode and decode helpers are also called
 * directly, so a failure can be traced to a helper or to the parser. The tests share no state and
 * can run in any order.
 */
#include "app/project/automation/AutomationTarget.h"

#include <gtest/gtest.h>

#include <cmath>

namespace mirelo
{
namespace
{
using Kind = AutomationTargetKind;

// One row of the path table. An index of -1 means that this kind of target has no such index. In
// rows of Kind::none the id and both indices are fillers, because the test returns before
// comparing them.
struct PathCase
{
    const char* path;
    Kind kind;
    const char* id;
    int insertIndex;
    int paramIndex;
};

class TargetPathTest : public ::testing::TestWithParam<PathCase>
{
};

TEST_P (TargetPathTest, ParsesToExpectedTarget)
{
    const auto& c = GetParam();
    const auto target = parseAutomationTarget (c.path);
    EXPECT_EQ (target.targetKind, c.kind) << c.path;
    if (c.kind == Kind::none)
        return;
    // The id is compared in decoded form: "mixer/Bus%201%2f2/gain" must give "Bus 1/2", so the
    // encoded slash belongs to the id and does not separate segments.
    EXPECT_EQ (target.targetId, c.id);
    EXPECT_EQ (target.insertIndex, c.insertIndex);
    EXPECT_EQ (target.paramIndex, c.paramIndex);
}

// The two large insert indices mark the limit of a signed 32-bit int: 2147483647 is accepted and
// 2147483648 is refused rather than wrapped. By default GoogleTest names these cases by position,
// so a row inserted in the middle renumbers the ones after it.
INSTANTIATE_TEST_SUITE_P (
    GoodAndBadPaths, TargetPathTest,
    ::testing::Values (
        PathCase { "mixer/mix-track-1a2b3c4d/gain", Kind::mixerGain, "mix-track-1a2b3c4d", -1, -1 },
        PathCase { "mixer/Bus%201/pan", Kind::mixerPan, "Bus 1", -1, -1 },
        PathCase { "mixer/Bus%201%2f2/gain", Kind::mixerGain, "Bus 1/2", -1, -1 },
        PathCase { "mixer/x/insert/0/param/12", Kind::insertParam, "x", 0, 12 },
        PathCase { "mixer/x/insert/2147483647/param/0", Kind::insertParam, "x", 2147483647, 0 },
        PathCase { "channel/ch-1/param/3", Kind::channelParam, "ch-1", -1, 3 },
        PathCase { "channel/%C3%A9/param/0", Kind::channelParam, "\xC3\xA9", -1, 0 },
        // Keywords are lower-case, compared byte for byte.
        PathCase { "Mixer/x/gain", Kind::none, "", -1, -1 },
        PathCase { "mixer/x/Gain", Kind::none, "", -1, -1 },
        PathCase { "mixer/x/volume", Kind::none, "", -1, -1 },
        PathCase { "CHANNEL/ch-1/param/3", Kind::none, "", -1, -1 },
        // Empty ids and wrong segment counts.
        PathCase { "mixer//gain", Kind::none, "", -1, -1 },
        PathCase { "mixer/x/gain/", Kind::none, "", -1, -1 },
        PathCase { "/mixer/x/gain", Kind::none, "", -1, -1 }, PathCase { "", Kind::none, "", -1, -1 },
        PathCase { "channel//param/3", Kind::none, "", -1, -1 },
        PathCase { "channel/ch-1/param", Kind::none, "", -1, -1 },
        PathCase { "mixer/x/insert/0/param", Kind::none, "", -1, -1 },
        // Raw reserved bytes must arrive encoded.
        PathCase { "mixer/Bus 1/gain", Kind::none, "", -1, -1 },
        PathCase { "mixer/a+b/gain", Kind::none, "", -1, -1 },
        PathCase { "channel/\xC3\xA9/param/0", Kind::none, "", -1, -1 },
        // Indices: no sign, no leading zeros, within 32 bits.
        PathCase { "mixer/x/insert/01/param/12", Kind::none, "", -1, -1 },
        PathCase { "mixer/x/insert/-1/param/12", Kind::none, "", -1, -1 },
        PathCase { "mixer/x/insert/+1/param/12", Kind::none, "", -1, -1 },
        PathCase { "mixer/x/insert/2147483648/param/12", Kind::none, "", -1, -1 },
        PathCase { "mixer/x/insert/0/param/99999999999999999999", Kind::none, "", -1, -1 },
        PathCase { "mixer/x/insert//param/12", Kind::none, "", -1, -1 },
        PathCase { "channel/ch-1/param/3x", Kind::none, "", -1, -1 },
        PathCase { "channel/ch-1/param/00", Kind::none, "", -1, -1 }));

// 1 << 26 is 67,108,864 slashes, so at 32 bytes each a full split would take about 2 GiB. The
// assertion sees only the result; the cost would show as a slow or failing run.
TEST (TargetPathHostileTest, ARunOfSlashesIsNoTarget)
{
    // A target from a file; splitting it whole would take some 32 bytes per slash.
    const auto path = "mixer/x/insert/0/param/1" + std::string (std::size_t { 1 } << 26, '/');
    EXPECT_EQ (parseAutomationTarget (path).targetKind, Kind::none);
    // The same path without the slashes parses, so the refusal above is due to the run and not to
    // the prefix.
    EXPECT_EQ (parseAutomationTarget ("mixer/x/insert/0/param/1").targetKind, Kind::insertParam);
}

TEST (PathSegmentTest, DecodesOnlyWellFormedEscapes)
{
    struct Case
    {
        const char* segment;
        bool ok;
        const char* decoded;
    };
    // Hex digits may be in either case, but "%00" is refused although its digits are valid. "%%41"
    // fails at its first percent sign, since the two characters after it are "%4" and not two hex
    // digits.
    const Case cases[] = {
        { "%2f", true, "/" }, { "%2F", true, "/" }, { "a%41z", true, "aAz" }, { "~._-", true, "~._-" },
        { "", false, "" },    { "%00", false, "" }, { "%4", false, "" },      { "%zz", false, "" },
        { "a b", false, "" }, { "a/b", false, "" }, { "%", false, "" },       { "%%41", false, "" },
    };
    for (const auto& c : cases)
    {
        // The marker text shows that a failed decode leaves the output string as it was, with no
        // partial result in it.
        std::string decoded = "untouched";
        EXPECT_EQ (decodePathSegment (c.segment, decoded), c.ok) << c.segment;
        EXPECT_EQ (decoded, c.ok ? std::string (c.decoded) : std::string ("untouched")) << c.segment;
    }
}

TEST (PathSegmentTest, EncodingRoundTripsEveryNonEmptyId)
{
    EXPECT_EQ (percentEncodePathSegment ("Bus 1/2"), "Bus%201%2F2");
    EXPECT_EQ (percentEncodePathSegment ("100%"), "100%25");
    EXPECT_EQ (percentEncodePathSegment (""), "");

    std::string everyByte;
    // Starts at 1 because the decoder refuses "%00", so a zero byte could not make the round trip.
    for (int b = 1; b < 256; ++b)
        everyByte.push_back (static_cast<char> (b));
    // The third id contains a literal "%41". Its percent sign must itself be encoded, giving
    // "%2541", or decoding would turn the text into "A".
    for (const auto& id : { std::string ("mix-track-1a2b3c4d"), std::string ("Bus 1/2"),
                            std::string ("\xC3\xA9t\xC3\xA9 %41"), everyByte })
    {
        std::string decoded;
        ASSERT_TRUE (decodePathSegment (percentEncodePathSegment (id), decoded));
        EXPECT_EQ (decoded, id);

        const auto parsed = parseAutomationTarget ("mixer/" + percentEncodePathSegment (id) + "/pan");
        EXPECT_EQ (parsed.targetKind, Kind::mixerPan);
        EXPECT_EQ (parsed.targetId, id);
    }
}

TEST (PathSegmentTest, SplitKeepsEmptySegments)
{
    // A path with n slashes gives n + 1 segments, so even the empty string gives one empty segment
    // rather than none.
    EXPECT_EQ (splitTargetPath ("a//b"), (std::vector<std::string> { "a", "", "b" }));
    EXPECT_EQ (splitTargetPath ("a/"), (std::vector<std::string> { "a", "" }));
    EXPECT_EQ (splitTargetPath (""), (std::vector<std::string> { "" }));
}

TEST (AutomationValueRangeTest, LaneAndTouchRangesPerKind)
{
    struct Case
    {
        Kind kind;
        double laneMin, laneMax, touchMin, touchMax, tolerance;
    };
    const Case cases[] = {
        { Kind::mixerGain, -60.0, 12.0, -60.0, 6.0, 0.1 },
        { Kind::mixerPan, -1.0, 1.0, -1.0, 1.0, 0.01 },
        { Kind::insertParam, 0.0, 1.0, 0.0, 1.0, 0.002 },
        { Kind::channelParam, 0.0, 1.0, 0.0, 1.0, 0.002 },
    };
    for (const auto& c : cases)
    {
        const auto lane = automationLaneRange (c.kind);
        const auto touch = automationTouchRange (c.kind);
        EXPECT_EQ (lane.minimum, c.laneMin);
        EXPECT_EQ (lane.maximum, c.laneMax);
        EXPECT_TRUE (lane.contains (c.laneMin) && lane.contains (c.laneMax));
        // nextafter gives the closest double above the maximum, which shows that the upper bound
        // is inclusive and has no slack.
        EXPECT_FALSE (lane.contains (std::nextafter (c.laneMax, 100.0)));
        EXPECT_FALSE (lane.contains (std::nan ("")));
        EXPECT_EQ (touch.minimum, c.touchMin);
        EXPECT_EQ (touch.maximum, c.touchMax);
        EXPECT_EQ (automationTouchTolerance (c.kind), c.tolerance);
    }
}

// Gain shows which range applies: 12.0 is a legal lane value, yet it is clamped to the touch
// maximum of 6.0. A path that names no target has no range to apply, so 42.0 comes back unchanged.
TEST (AutomationValueRangeTest, ClampUsesTouchRange)
{
    EXPECT_EQ (clampAutomationValue (parseAutomationTarget ("mixer/m/gain"), 12.0), 6.0);
    EXPECT_EQ (clampAutomationValue (parseAutomationTarget ("mixer/m/gain"), -100.0), -60.0);
    EXPECT_EQ (clampAutomationValue (parseAutomationTarget ("mixer/m/pan"), -3.0), -1.0);
    EXPECT_EQ (clampAutomationValue (parseAutomationTarget ("channel/c/param/0"), 1.5), 1.0);
    EXPECT_EQ (clampAutomationValue (parseAutomationTarget ("nonsense"), 42.0), 42.0);
}
} // namespace
} // namespace mirelo
