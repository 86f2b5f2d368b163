/*
 * Checks TempoMap and the number helpers it depends on. The first tests fix the cleaning rules and
 * versions, then worked examples compare conversions with exact results. A map with one segment
 * and a map with several take different code paths, so both kinds are tested, including at the
 * limits of int64. A randomised test checks that ticks, seconds and samples convert back to where
 * they started, and the remaining tests cover reading the project tree and the rounding and range
 * helpers.
 */
#include "app/project/timebase/TempoMap.h"
#include "app/project/document/ProjectDocument.h"
#include "app/project/timebase/TimeBaseMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace mirelo
{
namespace
{
using Segment = TempoMap::Segment;

void expectSegments (const TempoMap& map, const std::vector<Segment>& expected)
{
    // ASSERT leaves the helper on a size mismatch, so the loop cannot index past the end of the
    // map's segments.
    ASSERT_EQ (map.getSegments().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (map.getSegments()[i].tick, expected[i].tick) << i;
        EXPECT_EQ (map.getSegments()[i].bpm, expected[i].bpm) << i;
        // Ticks and tempos are copied and can be compared exactly; start times are sums of
        // quotients, so a difference in the last bits is allowed.
        EXPECT_DOUBLE_EQ (map.getSegments()[i].secondsAtStart, expected[i].secondsAtStart) << i;
    }
}

TEST (TempoMapTest, DefaultsAndCleaning)
{
    const TempoMap empty (0, {});
    EXPECT_EQ (empty.getPpq(), 960);
    expectSegments (empty, { { 0, 120.0, 0.0 } });
    EXPECT_DOUBLE_EQ (empty.ticksToSeconds (960), 0.5);
    expectSegments (TempoMap(), { { 0, 120.0, 0.0 } });

    // Out of order, with the segment in front of a late first point.
    expectSegments (TempoMap (960, { { 960, 60.0 }, { 0, 120.0 } }),
                    { { 0, 120.0, 0.0 }, { 960, 60.0, 0.5 } });
    const TempoMap late (960, { { 960, 90.0 } });
    // The tempo of the late point also fills the stretch before it, so 960 ticks at 90 bpm take 60
    // / 90 seconds.
    expectSegments (late, { { 0, 90.0, 0.0 }, { 960, 90.0, 60.0 / 90.0 } });
    EXPECT_DOUBLE_EQ (late.ticksToSeconds (960), 60.0 / 90.0);

    // Bad tempos and negative ticks go; of two points on one tick the first stays; no upper limit.
    const TempoMap cleaned (480, { { 0, 0.0 },
                                   { 10, -5.0 },
                                   { 20, std::nan ("") },
                                   { 30, std::numeric_limits<double>::infinity() },
                                   { -480, 60.0 },
                                   { 480, 100.0 },
                                   { 480, 200.0 },
                                   { 960, 5000.0 } });
    // Only {480, 100} and {960, 5000} survive, and the first is copied to tick 0. At 480 ppq each
    // stretch of 480 ticks at 100 bpm takes 0.6 seconds, which gives the starts 0.6 and 1.2.
    expectSegments (cleaned, { { 0, 100.0, 0.0 }, { 480, 100.0, 0.6 }, { 960, 5000.0, 1.2 } });
    EXPECT_EQ (cleaned.changes(),
               (std::vector<TempoPoint> { { 0, 100.0 }, { 480, 100.0 }, { 960, 5000.0 } }));
}

TEST (TempoMapTest, VersionsAreNewPerMapAndKeptByCopies)
{
    const TempoMap a, b (960, { { 0, 90.0 } });
    EXPECT_NE (a.getVersion(), b.getVersion());
    // Declarators in one declaration are initialised from left to right, so a takes its version
    // before b.
    EXPECT_GT (b.getVersion(), a.getVersion());
    const TempoMap copy = b;
    EXPECT_EQ (copy.getVersion(), b.getVersion());
}

TEST (TempoMapTest, WorkedExamplesHoldToTheSample)
{
    const TempoMap constant;
    // At 120 bpm and 960 ppq one tick is 48000 * 60 / (960 * 120) = 25 samples, so 960 ticks make
    // 24000.
    EXPECT_EQ (constant.ticksToSamples (960, 48000.0), 24000);
    EXPECT_EQ (constant.ticksToSamples (960, 0.0), 0);
    EXPECT_EQ (constant.ticksToSamples (960, -48000.0), 0);
    EXPECT_EQ (constant.ticksToSamples (960, std::nan ("")), 0);
    // 44100 Hz gives 22.96875 samples per tick, and 480.5 ticks make about 11036.48, which rounds
    // down.
    EXPECT_EQ (constant.fractionalTicksToSamples (480.5, 44100.0), 11036);
    EXPECT_EQ (constant.fractionalTicksToSamples (std::nan (""), 44100.0), 0);
    EXPECT_EQ (constant.fractionalTicksToSamples (480.5, std::numeric_limits<double>::infinity()), 0);
    EXPECT_DOUBLE_EQ (constant.samplesToTicks (-24000, 48000.0), -960.0);
    EXPECT_EQ (constant.samplesToTicks (24000, 0.0), 0.0);

    const TempoMap slower (960, { { 0, 120.0 }, { 960, 60.0 } });
    // The first 960 ticks take 0.5 seconds at 120 bpm, the next 960 take 1.0 at 60 bpm.
    EXPECT_DOUBLE_EQ (slower.ticksToSeconds (1920), 1.5);
    EXPECT_DOUBLE_EQ (slower.secondsToTicks (1.5), 1920.0);
    EXPECT_EQ (slower.ticksToSamples (1920, 48000.0), 72000);
    EXPECT_DOUBLE_EQ (slower.samplesToTicks (72000, 48000.0), 1920.0);
    // The position is 480.5 ticks into the slower segment at 50 samples per tick, so 24025 samples
    // are added to the 24000 before it.
    EXPECT_EQ (slower.fractionalTicksToSamples (1440.5, 48000.0), 48025);
    // Negative positions extrapolate from the first segment in the general path too.
    EXPECT_DOUBLE_EQ (slower.samplesToTicks (-24000, 48000.0), -960.0);
    EXPECT_EQ (slower.ticksToSamples (-960, 48000.0), -24000);

    const TempoMap three (960, { { 0, 120.0 }, { 960, 60.0 }, { 2880, 240.0 } });
    // The three stretches take 0.5, 2.0 and 0.25 seconds: 960 ticks at 120 bpm, 1920 at 60 and 960
    // at 240.
    EXPECT_DOUBLE_EQ (three.ticksToSeconds (3840), 2.75);
    EXPECT_EQ (three.ticksToSamples (3840, 48000.0), 132000);
    EXPECT_DOUBLE_EQ (three.bpmAtTick (2879), 60.0);
    EXPECT_DOUBLE_EQ (three.bpmAtTick (2880), 240.0);
    EXPECT_EQ (three.segmentIndexAt (-1), 0);
    EXPECT_EQ (three.segmentIndexAt (959), 0);
    EXPECT_EQ (three.segmentIndexAt (960), 1);
    EXPECT_EQ (three.segmentIndexAt (std::numeric_limits<juce::int64>::max()), 2);
}

TEST (TempoMapTest, ExtremePositionsSaturate)
{
    const TempoMap constant, slower (960, { { 0, 120.0 }, { 960, 60.0 } });
    // The constant map takes the single-segment path and the other the path through seconds; both
    // must saturate instead of casting a value that does not fit.
    for (const auto* map : { &constant, &slower })
    {
        EXPECT_EQ (map->ticksToSamples (std::numeric_limits<juce::int64>::max(), 192000.0),
                   std::numeric_limits<juce::int64>::max());
        EXPECT_EQ (map->fractionalTicksToSamples (-1.0e300, 48000.0),
                   std::numeric_limits<juce::int64>::min());
        EXPECT_EQ (map->fractionalTicksToSamples (1.0e300, 48000.0), std::numeric_limits<juce::int64>::max());
    }
}

TEST (TempoMapTest, ConversionsRoundTripOverManyTempos)
{
    // The fixed seed repeats the engine's sequence on each run, so a failure can be reproduced.
    std::mt19937_64 random (7);
    std::uniform_real_distribution<double> tempo (20.0, 999.0);
    std::vector<TempoPoint> points;
    // Steps run from 1 to 20000 ticks, about 10000 on average, so some 200 points are expected.
    // The step is at least 1, which keeps the ticks distinct and in order.
    for (juce::int64 tick = 0; tick < 2000000; tick += 1 + static_cast<juce::int64> (random() % 20000))
        points.push_back ({ tick, tempo (random) });
    const TempoMap map (960, points);
    ASSERT_GT (map.getSegments().size(), 100u);

    // The range reaches below tick 0 and past the last point, so extrapolation at both ends is
    // covered too.
    std::uniform_int_distribution<juce::int64> anyTick (-10000, 2100000);
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        // The index also serves as an offset to the sample position further down, so that check is
        // not limited to samples that a whole tick rounds to.
        for (int i = 0; i < 2000; ++i)
        {
            const auto tick = anyTick (random);
            EXPECT_NEAR (map.secondsToTicks (map.ticksToSeconds (tick)), static_cast<double> (tick), 1.0e-6);

            // A tick lands on the nearest sample, so going back is off by at most half a
            // sample's worth of ticks.
            const auto samples = map.ticksToSamples (tick, rate);
            // Uses the tempo at the tick because the tolerance depends on it: at 120 bpm and 48000
            // Hz a tick is 25 samples, so half a sample is 0.02 ticks.
            const double samplesPerTick = rate * 60.0 / (960.0 * map.bpmAtTick (tick));
            EXPECT_NEAR (map.samplesToTicks (samples, rate), static_cast<double> (tick),
                         0.5 / samplesPerTick + 1.0e-6);

            // And a sample position survives the trip through fractional ticks exactly.
            EXPECT_EQ (map.fractionalTicksToSamples (map.samplesToTicks (samples + i, rate), rate),
                       samples + i);
        }
    }
}

TEST (TempoMapTest, BuildsFromTheProjectTree)
{
    ProjectDocument doc { juce::String ("Untitled") };
    auto timebase = doc.getTree().getChildWithName (ids::TIMEBASE);
    timebase.setProperty (ids::ppq, 480, nullptr);
    juce::ValueTree late (ids::TEMPO);
    // The tick is stored as text on purpose of the check: the reader has to convert it to the
    // number 960.
    late.setProperty (ids::tick, "960", nullptr);
    late.setProperty (ids::bpm, 60.0, nullptr);
    // Inserted in front of the document's own tempo, so child order differs from tick order.
    timebase.addChild (late, 0, nullptr);
    timebase.appendChild (juce::ValueTree (ids::TEMPO), nullptr); // reads as {0, 120}

    // The reader neither sorts nor removes the duplicate at tick 0; that happens when the map is
    // built.
    EXPECT_EQ (readTempoPoints (doc.getTree()),
               (std::vector<TempoPoint> { { 960, 60.0 }, { 0, 120.0 }, { 0, 120.0 } }));
    const auto map = buildTempoMap (doc.getTree());
    EXPECT_EQ (map.getPpq(), 480);
    // At 480 ppq, 960 ticks at 120 bpm take 1 second and the remaining 480 at 60 bpm take another.
    EXPECT_DOUBLE_EQ (map.ticksToSeconds (1440), 1.0 + 1.0);
}

TEST (TimeBaseMathTest, SaturatingRoundingAndRanges)
{
    const double inf = std::numeric_limits<double>::infinity();
    const auto max = std::numeric_limits<juce::int64>::max(), min = std::numeric_limits<juce::int64>::min();
    struct Case
    {
        double value;
        juce::int64 rounded;
    };
    // Halves round away from zero in both directions. 2^63 is one above the int64 maximum and
    // saturates, -2^63 is exactly the minimum, and the last value, 2^63 - 1024, is the largest
    // double below the limit and must pass unchanged.
    const Case cases[] = { { 2.5, 3 },
                           { -2.5, -3 },
                           { 2.4999, 2 },
                           { -0.4, 0 },
                           { std::nan (""), 0 },
                           { inf, max },
                           { -inf, min },
                           { 9223372036854775808.0, max },
                           { -9223372036854775808.0, min },
                           { 9223372036854774784.0, 9223372036854774784 } };
    for (const auto& c : cases)
        EXPECT_EQ (roundToInt64Saturating (c.value), c.rounded) << c.value;

    // Both ends of the tempo range are inclusive.
    EXPECT_TRUE (isValidTempoBpm (20.0));
    EXPECT_TRUE (isValidTempoBpm (999.0));
    EXPECT_FALSE (isValidTempoBpm (19.9));
    EXPECT_FALSE (isValidTempoBpm (999.1));
    EXPECT_FALSE (isValidTempoBpm (std::nan ("")));

    EXPECT_EQ (clampSwingPercent (std::nan ("")), 50.0);
    EXPECT_EQ (clampSwingPercent (-inf), 50.0);
    EXPECT_EQ (clampSwingPercent (49.0), 50.0);
    EXPECT_EQ (clampSwingPercent (62.5), 62.5);
    EXPECT_EQ (clampSwingPercent (80.0), 75.0);
}
} // namespace
} // namespace mirelo
