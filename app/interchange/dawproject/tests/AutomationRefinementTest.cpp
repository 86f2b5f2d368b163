/*
 * Runs refineSegment on single segments with a curve function that logs each tick it is asked for,
 * then compares those ticks, in order, with the expected quarter points.
 */
#include "app/interchange/dawproject/AutomationRefinement.h"

#include <gtest/gtest.h>

namespace mirelo
{
namespace
{
TEST (DawProjectRefinement, ProbesTheQuarterPointsOfTheWidestSegments)
{
    // Points may lie up to 2^63 ticks apart; three quarters of such a span must not overflow.
    struct Case
    {
        juce::int64 a, b;
        std::vector<juce::int64> probes;
    };
    // Quarter points round down: 4001 gives 1000.25, 2000.5 and 3000.75, hence 1000, 2000 and
    // 3000. For 8e18, multiplying by 3 before dividing by 4 would pass the int64 limit.
    const Case cases[] = {
        { 0, 4001, { 1000, 2000, 3000 } },
        { 0, 8000000000000000000LL, { 2000000000000000000LL, 4000000000000000000LL, 6000000000000000000LL } },
        { 1000000000000000000LL,
          9223372036854775807LL,
          { 3055843009213693951LL, 5111686018427387903LL, 7167529027641081855LL } },
    };
    for (const auto& c : cases)
    {
        std::vector<juce::int64> probed;
        // The constant 0.0 equals both end values, so the segment is already exact and no point
        // may be added.
        const dawproject::ExactValue exact = [&] (juce::int64 t)
        {
            probed.push_back (t);
            return 0.0;
        };
        std::vector<automation_curve::Point> out;
        int added = 0;
        dawproject::refineSegment (c.a, c.b, 0, 10, exact, 0.0, 0.0, out, added);
        EXPECT_EQ (probed, c.probes) << c.a << " to " << c.b;
        EXPECT_TRUE (out.empty());
    }
}
} // namespace
} // namespace mirelo
