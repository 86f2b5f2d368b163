/*
 * Checks the snapping arithmetic in tables: the length of a division in ticks, its display name,
 * and the rounding of a tick to a multiple of a step. Many rows sit at the limits, with zero or
 * negative input, values outside the enum and results near the ends of the 64-bit range.
 */
#include "app/views/common/SnapDivision.h"

#include <gtest/gtest.h>

#include <limits>

namespace mirelo
{
namespace
{
constexpr auto largest = std::numeric_limits<juce::int64>::max();
constexpr auto smallest = std::numeric_limits<juce::int64>::min();

TEST (SnapDivision, TicksAt960AndAtTheEdges)
{
    struct Case
    {
        SnapDivision division;
        int ppq, numerator, denominator;
        juce::int64 ticks;
    };
    // A bar is ppq * 4 * numerator / denominator, so 7/8 at 960 gives 3360. Results below one tick
    // become 1, as for an eighth at ppq 1. The row with the largest ints exceeds 64 bits and stops
    // at the largest value. An unknown division gives 1, like Off.
    const Case cases[] = {
        { SnapDivision::Bar, 960, 4, 4, 3840 },
        { SnapDivision::Bar, 960, 3, 4, 2880 },
        { SnapDivision::Bar, 960, 6, 8, 2880 },
        { SnapDivision::Bar, 960, 7, 8, 3360 },
        { SnapDivision::Bar, 960, 0, 0, 3840 }, // meter read as 4/4
        { SnapDivision::Bar, 1, 1, 16, 1 },     // a quarter of a tick becomes one
        { SnapDivision::Bar, std::numeric_limits<int>::max(), std::numeric_limits<int>::max(), 1, largest },
        { SnapDivision::Half, 960, 4, 4, 1920 },
        { SnapDivision::Quarter, 960, 4, 4, 960 },
        { SnapDivision::Eighth, 960, 4, 4, 480 },
        { SnapDivision::Sixteenth, 960, 4, 4, 240 },
        { SnapDivision::ThirtySecond, 960, 4, 4, 120 },
        { SnapDivision::ThirtySecond, 4, 4, 4, 1 },
        { SnapDivision::Eighth, 1, 4, 4, 1 },
        { SnapDivision::Off, 960, 4, 4, 1 },
        { SnapDivision::Quarter, 0, 4, 4, 1 }, // ppq 0 counts as 1
        { SnapDivision::Half, -5, 4, 4, 2 },
        { SnapDivision::Bar, 0, 4, 4, 4 },
        { (SnapDivision) 42, 960, 4, 4, 1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (snapDivisionTicks (c.division, c.ppq, c.numerator, c.denominator), c.ticks)
            << (int) c.division << " " << c.ppq << " " << c.numerator << "/" << c.denominator;
}

TEST (SnapDivision, NamesFallBackToSixteenth)
{
    const std::pair<int, const char*> cases[] = { { 0, "Bar" }, { 1, "1/2" },  { 2, "1/4" },
                                                  { 3, "1/8" }, { 4, "1/16" }, { 5, "1/32" },
                                                  { 6, "Off" }, { 7, "1/16" }, { -1, "1/16" } };
    for (const auto& [value, name] : cases)
        EXPECT_EQ (snapDivisionName ((SnapDivision) value), name) << value;
}

TEST (SnapDivision, RoundsHalvesAwayFromZeroWithoutOverflow)
{
    struct Case
    {
        juce::int64 value, step, expected;
    };
    // Steps of 1, 0 or less return the value unchanged. The largest value ends in 7, so rounding
    // to 10 would normally go up, but that multiple does not fit and the one below is expected;
    // the smallest value mirrors this at the other end.
    const Case cases[] = {
        { -5, 10, -10 },
        { 5, 10, 10 },
        { 4, 10, 0 },
        { -4, 10, 0 },
        { 7, 1, 7 },
        { 7, 0, 7 },
        { 7, -10, 7 },
        { 14, 3, 15 },
        { largest, 10, largest - (largest % 10) }, // rounds down near the top
        { largest - 1, 2, largest - 1 },
        { smallest, 10, smallest - (smallest % 10) },
        { -largest, 10, -(largest - (largest % 10)) },
    };
    for (const auto& c : cases)
        EXPECT_EQ (roundToNearestMultiple (c.value, c.step), c.expected) << c.value << " " << c.step;
}
} // namespace
} // namespace mirelo
