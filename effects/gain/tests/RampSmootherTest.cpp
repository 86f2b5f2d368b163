/*
 * Checks that the ramp smoother follows the same straight line to its target however many values
 * are fetched at a time, and that a new target partway begins a full ramp from the value reached.
 * One helper sets up a ramp and the other collects its values in runs.
 */
#include "effects/gain/RampSmoother.h"

#include <gtest/gtest.h>

#include <vector>

namespace corvane::gain
{
namespace
{
/** Takes `total` values from a smoother in runs of `run` values. */
std::vector<float> take (RampSmoother& smoother, int total, int run)
{
    std::vector<float> values ((size_t) total);
    // The last run is cut to what is left: 1200 values in runs of 441 come as 441, 441 and 318.
    for (int start = 0; start < total; start += run)
        smoother.takeNext (values.data() + start, std::min (run, total - start));
    return values;
}

RampSmoother rampFrom (float start, float target, int steps)
{
    RampSmoother smoother;
    // The order counts: first the ramp length, then the start value without a ramp, and last the
    // target, which begins the ramp.
    smoother.reset (steps);
    smoother.setCurrentAndTargetValue (start);
    smoother.setTargetValue (target);
    return smoother;
}

TEST (RampSmoother, StraightLineToTheTargetWhateverTheRuns)
{
    auto reference = rampFrom (1.0f, 0.1f, 960);
    const auto whole = take (reference, 1200, 1200);
    EXPECT_NEAR (whole[0], 1.0f - 0.9f / 960.0f, 1e-7f);
    // Index 479 is step 480 of 960, halfway: 1 - 0.45 = 0.55.
    EXPECT_NEAR (whole[479], 0.55f, 1e-6f);
    EXPECT_EQ (whole[959], 0.1f); // the last step lands on the target
    EXPECT_EQ (whole[1199], 0.1f);
    EXPECT_FALSE (reference.isSmoothing());

    for (int run : { 1, 7, 64, 441, 959, 960 })
    {
        auto smoother = rampFrom (1.0f, 0.1f, 960);
        // Compared exactly, so splitting a ramp into runs may not change even its rounding.
        EXPECT_EQ (take (smoother, 1200, run), whole) << "runs of " << run;
        EXPECT_EQ (smoother.getCurrentValue(), 0.1f);
    }
}

TEST (RampSmoother, NewTargetMidRampStartsFromWhereItIs)
{
    auto smoother = rampFrom (0.0f, 1.0f, 100);
    const auto first = take (smoother, 40, 16);
    EXPECT_NEAR (first.back(), 0.4f, 1e-6f);

    smoother.setTargetValue (-1.0f); // a full new ramp of 100 steps from 0.4
    const auto second = take (smoother, 100, 30);
    EXPECT_NEAR (second[0], 0.4f - 1.4f / 100.0f, 1e-6f);
    EXPECT_NEAR (second[49], 0.4f - 0.7f, 1e-6f);
    EXPECT_EQ (second[99], -1.0f);

    smoother.setTargetValue (-1.0f); // the same target again changes nothing
    EXPECT_FALSE (smoother.isSmoothing());
}
} // namespace
} // namespace corvane::gain
