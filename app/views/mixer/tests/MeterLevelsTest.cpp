#include "app/views/mixer/MeterLevels.h"

#include <gtest/gtest.h>

namespace mirelo
{
namespace
{
TEST (MeterLevels, APeakShowsAtOnceAndFallsBackByFifteenPercent)
{
    struct Case
    {
        float shown;
        float taken;
        float expected;
    };
    const Case cases[] = {
        { 0.0f, 0.5f, 0.5f },  // a new peak shows whole
        { 1.0f, 0.0f, 0.85f }, // nothing new: the meter falls
        { 1.0f, 0.9f, 0.9f },  // a peak above the fall wins
        { 1.0f, 0.8f, 0.85f }, // one below it does not
        { 0.0f, 0.0f, 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (nextMeterLevel (c.shown, c.taken), c.expected) << c.shown << " " << c.taken;
}

TEST (MeterLevels, TakingEmptiesTheCellAndStripsBeyondTheCellsOnlyFall)
{
    StripMeters meters;
    meters.raise (5, 0.6f);
    EXPECT_FLOAT_EQ (takeMeterLevel (meters, 5, 0.2f), 0.6f);
    EXPECT_FLOAT_EQ (takeMeterLevel (meters, 5, 0.6f), 0.6f * 0.85f);
    EXPECT_FLOAT_EQ (takeMeterLevel (meters, 64, 1.0f), 0.85f);
}
} // namespace
} // namespace mirelo
