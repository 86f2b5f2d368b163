#include "dsp/modulation/RaisedCosine.h"
#include "dsp/simd/WideKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace corvane::dsp
{
namespace
{
TEST (RaisedCosine, EachFormFollowsTheCosineOverTheCycle)
{
    for (const bool baseline : { false, true })
    {
        std::optional<simd::ScopedBaselineKernels> forced;
        if (baseline)
            forced.emplace();
        // An odd count, so that the values left over after the groups of four are covered too.
        std::vector<double> values;
        for (int i = 0; i <= 4001; ++i)
            values.push_back (i / 4001.0);
        const auto phases = values;
        raisedCosines (values.data(), (int) values.size());
        for (size_t i = 0; i < values.size(); ++i)
        {
            ASSERT_NEAR (values[i], 0.5 - 0.5 * std::cos (6.283185307179586 * phases[i]), 1e-15)
                << phases[i] << " baseline " << baseline;
            ASSERT_NEAR (values[i], raisedCosine (phases[i]), 4e-16) << phases[i] << " baseline " << baseline;
        }
    }
}
} // namespace
} // namespace corvane::dsp
