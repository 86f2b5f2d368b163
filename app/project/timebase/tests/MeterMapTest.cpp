/*
 * Checks how MeterMap splits ticks into bars and beats under changing time signatures. Most tests
 * build a map from literal points and compare bar positions, beat lines or display positions with
 * values worked out by hand. One test walks bars in both directions to check that barStart and
 * positionAt agree, another drives the arithmetic to the integer limits, and the last builds a map
 * from a project tree. Bar indices count from 0, whereas BarBeatTick counts bars and beats from 1.
 */
#include "app/project/timebase/MeterMap.h"
#include "app/project/document/ProjectDocument.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace mirelo
{
namespace
{
// Uses EXPECT throughout, so one call reports every field that differs. The length is that of the
// actual bar, which is shorter than the signature's when a change cuts it.
void expectBar (const BarInfo& bar, juce::int64 index, juce::int64 start, juce::int64 length, int num,
                int den)
{
    EXPECT_EQ (bar.bar, index);
    EXPECT_EQ (bar.barStartTick, start);
    EXPECT_EQ (bar.barLengthTicks, length);
    EXPECT_EQ (bar.num, num);
    EXPECT_EQ (bar.den, den);
}

TEST (MeterMapTest, DefaultsCleaningAndVersions)
{
    const MeterMap defaults, empty (0, {});
    EXPECT_EQ (empty.getPpq(), 960);
    ASSERT_EQ (empty.getEntries().size(), 1u);
    EXPECT_EQ (empty.getEntries()[0].ticksPerBar, 3840);
    EXPECT_EQ (empty.getEntries()[0].ticksPerBeat, 960);
    EXPECT_NE (defaults.getVersion(), empty.getVersion());
    EXPECT_EQ (MeterMap (empty).getVersion(), empty.getVersion());

    // Bad points go; the first of a tick stays; a late first point is copied to tick 0; a
    // denominator the document would refuse is still kept.
    const MeterMap cleaned (960,
                            { { 960, 3, 3 }, { -1, 2, 4 }, { 100, 0, 4 }, { 200, 4, 0 }, { 960, 7, 8 } });
    // Only the two points at 960 are usable, and 3/3 comes first, so it wins over 7/8 and is also
    // copied to tick 0.
    EXPECT_EQ (cleaned.changes(), (std::vector<MeterPoint> { { 0, 3, 3 }, { 960, 3, 3 } }));
    // A beat is four quarters divided by the denominator: 960 * 4 / 3 = 1280, and three of them
    // make a bar of 3840.
    EXPECT_EQ (cleaned.getEntries()[0].ticksPerBeat, 1280);
    EXPECT_EQ (cleaned.getEntries()[0].ticksPerBar, 3840);
}

TEST (MeterMapTest, AChangeInsideABarStartsANewBar)
{
    // The change at 1000 cuts the first 3/4 bar, so bar 0 is 1000 ticks long instead of 2880. Two
    // 4/4 bars follow at 1000 and 4840, and 6/8 begins at 8680 as bar 3.
    const MeterMap map (960, { { 0, 3, 4 }, { 1000, 4, 4 }, { 1000 + 3840 * 2, 6, 8 } });
    ASSERT_EQ (map.getEntries().size(), 3u);
    EXPECT_EQ (map.getEntries()[0].ticksPerBar, 2880);
    EXPECT_EQ (map.getEntries()[1].firstBar, 1);
    EXPECT_EQ (map.getEntries()[2].firstBar, 3);

    expectBar (map.positionAt (500), 0, 0, 1000, 3, 4);
    expectBar (map.positionAt (-5), 0, 0, 1000, 3, 4);
    expectBar (map.positionAt (1000), 1, 1000, 3840, 4, 4);
    // 8679 is the last tick of bar 2, one before the 6/8 change.
    expectBar (map.positionAt (8679), 2, 4840, 3840, 4, 4);
    // Ten full 6/8 bars of 2880 ticks lie between 8680 and this bar, so its index is 3 + 10 = 13.
    expectBar (map.positionAt (8680 + 2880 * 10 + 1), 13, 8680 + 2880 * 10, 2880, 6, 8);

    expectBar (map.barStart (-3), 0, 0, 1000, 3, 4);
    expectBar (map.barStart (1), 1, 1000, 3840, 4, 4);
    expectBar (map.barStart (2), 2, 4840, 3840, 4, 4);
    expectBar (map.barStart (3), 3, 8680, 2880, 6, 8);
    expectBar (map.barStart (13), 13, 8680 + 2880 * 10, 2880, 6, 8);

    EXPECT_EQ (map.signatureAt (999), (MeterPoint { 0, 3, 4 }));
    EXPECT_EQ (map.signatureAt (1000), (MeterPoint { 1000, 4, 4 }));
    EXPECT_EQ (map.entryIndexAt (-1), 0);
    EXPECT_EQ (map.entryIndexAt (std::numeric_limits<juce::int64>::max()), 2);
}

TEST (MeterMapTest, BarStartAndPositionAgreeOnEveryBar)
{
    // At 96 ppq the bars are 240, 168, 384 and 384 ticks long. None of the changes falls on a bar
    // line, so bars 2, 6 and 16 are cut to 220, 30 and 310 ticks. The last entry starts at bar 17,
    // so 40 bars reach all four entries.
    const MeterMap map (96, { { 0, 5, 8 }, { 700, 7, 16 }, { 1234, 2, 2 }, { 5000, 1, 1 } });
    for (int bar = 0; bar < 40; ++bar)
    {
        const auto start = map.barStart (bar);
        // The last tick of a bar must still map to it, and the tick after that to the next bar;
        // together they pin both edges.
        const auto found = map.positionAt (start.barStartTick + start.barLengthTicks - 1);
        EXPECT_EQ (found.bar, bar);
        EXPECT_EQ (found.barStartTick, start.barStartTick);
        EXPECT_EQ (map.positionAt (start.barStartTick + start.barLengthTicks).bar, bar + 1);
    }
}

TEST (MeterMapTest, BeatLines)
{
    const MeterMap fourFour;
    struct Case
    {
        juce::int64 tick;
        bool after;
        juce::int64 expectedTick;
        bool barStart;
    };
    // Beat lines lie at multiples of 960. A tick on a line is its own result for beatAtOrAfter,
    // while beatAfter moves on to the next one. Negative ticks lead to the line at 0.
    const Case cases[] = { { 0, false, 0, true },       { 0, true, 960, false },
                           { 2880, true, 3840, true },  { 1, false, 960, false },
                           { -500, false, 0, true },    { -1, true, 0, true },
                           { 3839, false, 3840, true }, { 3840, false, 3840, true } };
    for (const auto& c : cases)
    {
        const auto line = c.after ? fourFour.beatAfter (c.tick) : fourFour.beatAtOrAfter (c.tick);
        EXPECT_EQ (line.tick, c.expectedTick) << c.tick << (c.after ? " after" : " at or after");
        EXPECT_EQ (line.isBarStart, c.barStart) << c.tick;
    }

    // A change is a bar line, even when it cuts a beat short.
    const MeterMap changing (960, { { 0, 3, 4 }, { 1000, 4, 4 } });
    const auto line = changing.beatAfter (960);
    EXPECT_EQ (line.tick, 1000);
    EXPECT_TRUE (line.isBarStart);
    // Beats count from the change, so the next line is 1000 + 960 and not 1920.
    EXPECT_EQ (changing.beatAfter (1000).tick, 1960);
    EXPECT_FALSE (changing.beatAfter (1000).isBarStart);
}

TEST (MeterMapTest, BarBeatTickForDisplay)
{
    const MeterMap fourFour;
    EXPECT_EQ (fourFour.barBeatTickAt (-1.0), (BarBeatTick { 1, 1, 0 }));
    EXPECT_EQ (fourFour.barBeatTickAt (std::nan ("")), (BarBeatTick { 1, 1, 0 }));
    EXPECT_EQ (fourFour.barBeatTickAt (4000.0), (BarBeatTick { 2, 1, 160 }));
    // The fraction is dropped here, unlike in barBeatTickForSignature, which rounds.
    EXPECT_EQ (fourFour.barBeatTickAt (4000.9), (BarBeatTick { 2, 1, 160 }));
    EXPECT_EQ (fourFour.barBeatTickAt (3839.0), (BarBeatTick { 1, 4, 959 }));

    // A bar cut short by a change ends in a short beat.
    const MeterMap cut (960, { { 0, 3, 4 }, { 2000, 4, 4 } });
    // Beat 3 starts at 1920, so tick 1999 is 79 into it, and the beat ends at the change after 80
    // ticks.
    EXPECT_EQ (cut.barBeatTickAt (1999.0), (BarBeatTick { 1, 3, 79 }));
    EXPECT_EQ (cut.barBeatTickAt (2000.0), (BarBeatTick { 2, 1, 0 }));

    // Where beats do not divide the bar, the last beat absorbs the remainder: 3/16 at ppq 10
    // has beats of 2 ticks in bars of 7.
    const MeterMap odd (10, { { 0, 3, 16 } });
    // Dividing 6 by the beat length of 2 would give a fourth beat. The beat stays at 3, which
    // starts at tick 4, so the remainder is 2.
    EXPECT_EQ (odd.barBeatTickAt (6.0), (BarBeatTick { 1, 3, 2 }));
    EXPECT_EQ (odd.barBeatTickAt (7.0), (BarBeatTick { 2, 1, 0 }));
}

TEST (MeterMapTest, BarBeatTickUnderOneSignature)
{
    struct Case
    {
        double tick;
        int num, den, ppq;
        BarBeatTick expected;
    };
    // In 3/8 at 960 ppq a beat is 480 ticks and a bar 1440, so 1440.25 and 1440.75 fall just
    // inside bar 2 and round to ticks 0 and 1. Negative, NaN and zero inputs all give the first
    // position.
    const Case cases[] = {
        { 4000.0, 4, 4, 960, { 2, 1, 160 } }, { 0.0, 4, 4, 960, { 1, 1, 0 } },
        { 959.6, 4, 4, 960, { 1, 1, 959 } }, // rounds up to the beat's length, so it stays inside
        { 1440.25, 3, 8, 960, { 2, 1, 0 } },  { 1440.75, 3, 8, 960, { 2, 1, 1 } },
        { -0.5, 4, 4, 960, { 1, 1, 0 } },     { std::nan (""), 4, 4, 960, { 1, 1, 0 } },
        { 100.0, 0, 4, 960, { 1, 1, 0 } },    { 100.0, 4, 0, 960, { 1, 1, 0 } },
        { 100.0, 4, 4, 0, { 1, 1, 0 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (barBeatTickForSignature (c.tick, c.num, c.den, c.ppq), c.expected) << c.tick;
}

TEST (MeterMapTest, HostileSignaturesDoNotOverflow)
{
    const int big = std::numeric_limits<int>::max();
    const auto longest = std::numeric_limits<juce::int64>::max();
    // A bar would take big * 4 * big ticks, close to 2^64, so its length saturates at the int64
    // maximum. Later bar starts and beat lines stay at that maximum instead of wrapping to
    // negative ticks.
    const MeterMap huge (big, { { 0, big, 1 } });
    EXPECT_EQ (huge.getEntries()[0].ticksPerBar, longest);
    EXPECT_EQ (huge.barStart (2).barStartTick, longest);
    EXPECT_EQ (huge.beatAtOrAfter (longest - 1).tick, longest);
    EXPECT_EQ (huge.beatAfter (longest).tick, longest);

    const MeterMap map (big, { { 0, big, 1 }, { 10, 1, big } });
    // The huge denominator cancels the huge ppq: big * 4 / big = 4 ticks per beat.
    EXPECT_EQ (map.getEntries()[1].ticksPerBeat, 4);
    EXPECT_EQ (map.getEntries()[1].firstBar, 1);
    expectBar (map.positionAt (5), 0, 0, 10, big, 1);
    // Bars of 4 ticks reach far more bars than an int can count, so the displayed bar number stops
    // at the int maximum.
    EXPECT_EQ (map.barBeatTickAt (1.0e30).bar, big);
}

TEST (MeterMapTest, ReadsTheProjectTree)
{
    ProjectDocument doc { juce::String ("Untitled") };
    auto timebase = doc.getTree().getChildWithName (ids::TIMEBASE);
    juce::ValueTree sig (ids::TIMESIG);
    // No denominator is set on this node, so the reader has to fill in 4 and the point becomes
    // 7/4.
    sig.setProperty (ids::tick, juce::int64 { 7680 }, nullptr);
    sig.setProperty (ids::num, 7, nullptr);
    timebase.appendChild (sig, nullptr);
    EXPECT_EQ (readMeterPoints (doc.getTree()), (std::vector<MeterPoint> { { 0, 4, 4 }, { 7680, 7, 4 } }));

    timebase.setProperty (ids::ppq, 480, nullptr);
    const auto map = buildMeterMap (doc.getTree());
    EXPECT_EQ (map.getPpq(), 480);
    EXPECT_EQ (map.changes(), (std::vector<MeterPoint> { { 0, 4, 4 }, { 7680, 7, 4 } }));
    // Stored ticks are not rescaled when ppq changes. At 480 ppq a 4/4 bar has 1920 ticks, so 7680
    // is the start of bar 4; at 960 it would be bar 2.
    EXPECT_EQ (map.positionAt (7680).bar, 4);
}
} // namespace
} // namespace mirelo
