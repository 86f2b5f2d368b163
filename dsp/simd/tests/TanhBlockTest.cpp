/*
 * Holds tanhBlock and softCeiling to curves worked out one value at a time with std::tanh, first
 * with the kernels the processor selects and then with the baseline forced. Both work in place, so
 * a copy of the inputs is kept to compute the expected values from.
 */
#include "dsp/simd/TanhBlock.h"
#include "dsp/simd/WideKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace corvane::dsp::simd
{
namespace
{
/** Values across both curves' ranges, with the edges and infinities, an odd count so the tails run. */
std::vector<double> spread()
{
    std::vector<double> values { 0.0,
                                 -0.0,
                                 1e-300,
                                 1.0 / 32.0,
                                 -1.0 / 32.0,
                                 0.9,
                                 0.9000001,
                                 -0.95,
                                 9.0,
                                 20.0,
                                 -25.0,
                                 std::numeric_limits<double>::infinity(),
                                 -std::numeric_limits<double>::infinity() };
    // These 801 steps reach ±6.92 and bring the list to 814 values: two are left over after
    // vectors of four, six after vectors of eight.
    for (int i = -400; i <= 400; ++i)
        values.push_back (i * 0.0173);
    return values;
}

void checkBoth (bool baseline)
{
    std::unique_ptr<ScopedBaselineKernels> forced;
    // Held until the function returns, so it covers the tanhBlock and softCeiling calls alike.
    if (baseline)
        forced = std::make_unique<ScopedBaselineKernels>();
    auto values = spread();
    const auto inputs = values;
    tanhBlock (values.data(), (int) values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_NEAR (values[i], std::tanh (inputs[i]), 1e-14 * std::abs (std::tanh (inputs[i])) + 1e-300)
            << inputs[i];

    std::vector<float> samples;
    for (const double v : inputs)
        samples.push_back ((float) (v * 0.6));
    const auto before = samples;
    softCeiling (samples.data(), (int) samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i)
    {
        const float x = before[i], magnitude = std::abs (x);
        // The curve leaves the knee with slope 0.1 * 10 = 1, so it joins the straight part
        // smoothly; a magnitude of 1.0 gives 0.9 + 0.1 tanh (1), about 0.976, and infinity gives
        // 1.
        const float want =
            magnitude > 0.9f ? std::copysign (0.9f + 0.1f * std::tanh (10.0f * (magnitude - 0.9f)), x) : x;
        if (magnitude <= 0.9f)
            EXPECT_EQ (samples[i], x) << "below the knee samples stay untouched";
        else
            EXPECT_NEAR (samples[i], want, 1e-7) << x;
    }
}

TEST (TanhBlock, FollowsTheScalarCurvesInEveryForm)
{
    checkBoth (false);
    checkBoth (true);
}
} // namespace
} // namespace corvane::dsp::simd
