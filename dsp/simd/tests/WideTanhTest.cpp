/*
 * Compares tanhFour and tanhEightOver with std::tanh under relative error bounds, with the sign
 * checked apart. The helper loops take whole vectors in place, so the input lists are mirrored and
 * padded to a multiple of the lane count first. Each test asks hasAvx2Fma before it reaches those
 * loops, because their instructions fault on a processor that lacks them.
 */
#include "dsp/simd/WideTanh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#if CORVANE_DSP_WIDE
namespace corvane::dsp::simd
{
namespace
{
// The target attribute has to match tanhFour's: compilers refuse to inline an always_inline
// function into a caller without its instruction sets.
CORVANE_DSP_TARGET_AVX2_FMA void tanhOfEach (std::vector<double>& values)
{
    // Stops at the last whole vector: of six values, the last two would keep their inputs and fail
    // the comparison, hence the padding.
    for (std::size_t i = 0; i + 4 <= values.size(); i += 4)
        _mm256_storeu_pd (values.data() + i, tanhFour (_mm256_loadu_pd (values.data() + i)));
}

/** Adds each input's negative, then pads to whole vectors of lanes. */
template <typename Value>
void withNegativesInWholeVectors (std::vector<Value>& inputs, std::size_t lanes)
{
    // n is taken before the loop, as push_back grows the list it walks.
    for (std::size_t i = 0, n = inputs.size(); i < n; ++i)
        inputs.push_back (-inputs[i]);
    while (inputs.size() % lanes != 0)
        inputs.push_back ((Value) 0.5);
}

TEST (WideTanh, AgreesWithTheLibraryFromTheSmallestToTheSaturatedAndKeepsTheSign)
{
    if (!hasAvx2Fma())
        GTEST_SKIP() << "no AVX2 with FMA here";
    // 1/32 itself takes the exponential branch and its lower neighbour the series, so both sides
    // of the switch are tried. For the smallest denormal the bound below rounds to 0, which
    // demands an exact result.
    std::vector<double> inputs { 0.0,
                                 -0.0,
                                 1.0 / 32.0,
                                 std::nextafter (1.0 / 32.0, 0.0),
                                 20.0,
                                 30.0,
                                 700.0,
                                 std::numeric_limits<double>::denorm_min(),
                                 std::numeric_limits<double>::min() };
    // Every binade from 1e-300 to 40, at a few offsets each, both signs.
    for (double x = 1e-300; x < 40.0; x *= 1.37)
        inputs.push_back (x);
    withNegativesInWholeVectors (inputs, 4);

    auto values = inputs;
    tanhOfEach (values);
    for (std::size_t i = 0; i < inputs.size(); ++i)
    {
        const double expected = std::tanh (inputs[i]);
        EXPECT_LE (std::abs (values[i] - expected), 4e-15 * std::abs (expected)) << inputs[i];
        // -0.0 equals 0.0, so a lost sign on zero would pass the bound above.
        EXPECT_EQ (std::signbit (values[i]), std::signbit (expected)) << inputs[i];
    }
}

CORVANE_DSP_TARGET_AVX2_FMA void tanhOfEachOver (std::vector<float>& values, float divisor)
{
    for (std::size_t i = 0; i + 8 <= values.size(); i += 8)
        _mm256_storeu_ps (values.data() + i,
                          tanhEightOver (_mm256_loadu_ps (values.data() + i), _mm256_set1_ps (divisor)));
}

TEST (WideTanh, TheSinglePrecisionFormAgreesWithinAFewUnitsInTheLastPlaceAndKeepsTheSign)
{
    if (!hasAvx2Fma())
        GTEST_SKIP() << "no AVX2 with FMA here";
    constexpr float inf = std::numeric_limits<float>::infinity();
    std::vector<float> inputs { 0.0f, -0.0f, 9.0f, 30.0f, 1e30f, inf, std::numeric_limits<float>::min() };
    // A ratio of 1.01 puts about 70 points in each doubling.
    for (float x = 1e-38f; x < 40.0f; x *= 1.01f)
        inputs.push_back (x);
    withNegativesInWholeVectors (inputs, 8);
    for (const float divisor : { 1.0f, 0.95f })
    {
        auto values = inputs;
        tanhOfEachOver (values, divisor);
        for (std::size_t i = 0; i < inputs.size(); ++i)
        {
            // Worked out in double, so the reference's own rounding takes almost nothing from the
            // 3e-7. The float divisor widens exactly, so this divides by the same value as the
            // kernel.
            const double expected = std::tanh ((double) inputs[i]) / divisor;
            EXPECT_LE (std::abs (values[i] - expected), 3e-7 * std::abs (expected)) << inputs[i];
            EXPECT_EQ (std::signbit (values[i]), std::signbit (expected)) << inputs[i];
        }
    }
}

TEST (WideTanh, InfinitiesSaturate)
{
    if (!hasAvx2Fma())
        GTEST_SKIP() << "no AVX2 with FMA here";
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> values { inf, -inf, 1e308, -1e308 };
    tanhOfEach (values);
    // Exact equality holds because the clamp at 20 leaves e = exp (-40), about 4e-18, too small to
    // move 1 − e or 1 + e off 1.
    EXPECT_EQ (values, (std::vector<double> { 1.0, -1.0, 1.0, -1.0 }));
}
} // namespace
} // namespace corvane::dsp::simd
#endif
