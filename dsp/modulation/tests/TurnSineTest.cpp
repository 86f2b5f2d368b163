#include "dsp/modulation/TurnSine.h"
#include "dsp/simd/WideKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

namespace corvane::dsp
{
namespace
{
TEST (TurnSine, FollowsTheSineOverTheCycleAndEveryFormGivesTheSameBits)
{
    // An odd count, so that the phases left over after the groups of four are covered too, with the
    // fold points and the ends of the cycle.
    std::vector<double> phases;
    for (int i = 0; i <= 4001; ++i)
        phases.push_back (i / 4001.0);
    for (const double p :
         { 0.0, 0.125, 0.25, 0.375, 0.5, 0.625, 0.75, 0.875, 1.0, 0.9999999999999999, 1e-300 })
        phases.push_back (p);
    for (const double p : phases)
        ASSERT_NEAR (sineOfTurns (p), std::sin (6.283185307179586 * p), 1e-15) << p;
    EXPECT_EQ (sineOfTurns (0.5), 0.0);
    EXPECT_EQ (sineOfTurns (0.25), 1.0);
    EXPECT_EQ (sineOfTurns (0.75), -1.0);

    for (const bool baseline : { false, true })
    {
        std::optional<simd::ScopedBaselineKernels> forced;
        if (baseline)
            forced.emplace();
        auto values = phases;
        sinesOfTurns (values.data(), (int) values.size());
        for (size_t i = 0; i < values.size(); ++i)
        {
            const double scalar = sineOfTurns (phases[i]);
            ASSERT_EQ (std::memcmp (&values[i], &scalar, sizeof scalar), 0)
                << phases[i] << " baseline " << baseline << ": " << values[i] << " against " << scalar;
        }
    }
}
} // namespace
} // namespace corvane::dsp
