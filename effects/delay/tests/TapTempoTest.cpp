/*
 * Feeds a tap-tempo averager and a tap-pattern recorder sample positions made from seconds, and
 * checks what each tap returns and the values it leaves. The first test runs a table of sequences,
 * each on a fresh object. The other two lead one object through edge cases, so their lines depend
 * on the taps before them.
 */
#include "effects/delay/TapTempo.h"

#include <gtest/gtest.h>

#include <vector>

namespace corvane::delay
{
namespace
{
constexpr double rate = 48000.0;

std::uint64_t at (double seconds)
{
    // Adding 0.5 rounds to the nearest sample; a product just under a whole number would otherwise
    // lose one.
    return (std::uint64_t) (seconds * rate + 0.5);
}

TEST (TapTempo, AveragesTheLastFourIntervals)
{
    struct Tap
    {
        double seconds;
        bool gives;
        double tempo; // expected when it gives one
    };
    struct Case
    {
        const char* what;
        std::vector<Tap> taps;
    };
    // In the second case 1.0, 0.5 and 0.5 s average to 0.667 s, or 90 BPM, and the fifth interval
    // pushes out the 1.0. Had the quick tap at 0.1 s moved the reference, the next would give 150.
    // In the last case 0.2 and 2.0 s average to 1.1 s.
    const Case cases[] = {
        { "half a second apart", { { 0.0, false, 0 }, { 0.5, true, 120 }, { 1.0, true, 120 } } },
        { "a fifth interval replaces the oldest",
          { { 0, false, 0 },
            { 1.0, true, 60 },
            { 1.5, true, 80 },
            { 2.0, true, 90 },
            { 2.5, true, 96 },
            { 3.0, true, 120 } } },
        { "a quick tap is ignored and keeps the reference",
          { { 0, false, 0 }, { 0.1, false, 0 }, { 0.5, true, 120 } } },
        { "a long pause restarts",
          { { 0, false, 0 }, { 0.5, true, 120 }, { 3.0, false, 0 }, { 3.4, true, 150 } } },
        { "the ends of the range", { { 0, false, 0 }, { 0.2, true, 300 }, { 2.2, true, 120.0 / 2.2 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TapTempo tempo;
        tempo.prepare (rate);
        for (const auto& tap : c.taps)
        {
            EXPECT_EQ (tempo.tap (at (tap.seconds)), tap.gives) << tap.seconds;
            if (tap.gives)
            {
                EXPECT_NEAR (tempo.tempo, tap.tempo, 1e-6) << tap.seconds;
            }
        }
    }
}

TEST (TapTempo, ATapAtOrBeforeTheLastStartsOver)
{
    TapTempo tempo;
    tempo.prepare (rate);
    tempo.tap (at (1.0));
    EXPECT_FALSE (tempo.tap (at (1.0)));
    // This tap becomes the new start, so the next is measured 0.5 s from it.
    EXPECT_FALSE (tempo.tap (at (0.5)));
    EXPECT_TRUE (tempo.tap (at (1.0)));
    EXPECT_NEAR (tempo.tempo, 120.0, 1e-9);
}

TEST (PatternRecorder, StoresUpToFourTapsWithinEightSeconds)
{
    PatternRecorder recorder;
    recorder.prepare (rate);
    EXPECT_EQ (recorder.lengthMs(), 0.0);
    EXPECT_FALSE (recorder.tap (at (2.0))); // the start
    EXPECT_TRUE (recorder.tap (at (2.25)));
    EXPECT_FALSE (recorder.tap (at (2.27))); // within 30 ms
    EXPECT_TRUE (recorder.tap (at (2.5)));
    EXPECT_TRUE (recorder.tap (at (3.0)));
    EXPECT_NEAR (recorder.lengthMs(), 1000.0, 1e-9);
    const auto positions = recorder.positions();
    EXPECT_NEAR (positions[0], 0.25, 1e-9);
    EXPECT_NEAR (positions[1], 0.5, 1e-9);
    // Positions are fractions of the last stored offset; the unused fourth entry also reads 1.0.
    EXPECT_EQ (positions[2], 1.0);
    EXPECT_EQ (positions[3], 1.0);

    EXPECT_FALSE (recorder.tap (at (10.5))); // beyond 8 s after the start
    EXPECT_TRUE (recorder.tap (at (9.9)));
    // At 50 ms after the last tap it clears the 30 ms gap, so the full store is what refuses it.
    EXPECT_FALSE (recorder.tap (at (9.95))); // a fifth
    EXPECT_EQ (recorder.storedTaps(), 4);
    EXPECT_NEAR (recorder.lengthMs(), 7900.0, 1e-9);

    recorder.clear();
    EXPECT_EQ (recorder.storedTaps(), 0);
    EXPECT_FALSE (recorder.tap (at (20.0)));
    EXPECT_TRUE (recorder.tap (at (20.5)));
    EXPECT_EQ (recorder.positions()[0], 1.0);
}
} // namespace
} // namespace corvane::delay
