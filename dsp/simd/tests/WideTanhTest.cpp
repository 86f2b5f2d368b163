#include "dsp/simd/WideTanh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#if CORVANE_DSP_WIDE
namespace corvane::dsp::simd
{
namespace
{
CORVANE_DSP_TARGET_AVX2_FMA void tanhOfEach (std::vector<double>& values, bool quick = false)
{
    for (std::size_t i = 0; i + 4 <= values.size(); i += 4)
    {
        const __m256d x = _mm256_loadu_pd (values.data() + i);
        _mm256_storeu_pd (values.data() + i,
                          quick ? tanhFourOverQuick (x, _mm256_set1_pd (1.0)) : tanhFour (x));
    }
}

TEST (WideTanh, AgreesWithTheLibraryFromTheSmallestToTheSaturatedAndKeepsTheSign)
{
    if (!hasAvx2Fma())
        GTEST_SKIP() << "no AVX2 with FMA here";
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
    for (std::size_t i = 0, n = inputs.size(); i < n; ++i)
        inputs.push_back (-inputs[i]);
    while (inputs.size() % 4 != 0)
        inputs.push_back (0.5);

    for (const auto& [quick, relative] : { std::pair { false, 4e-15 }, std::pair { true, 2e-12 } })
    {
        SCOPED_TRACE (quick ? "quick" : "full");
        auto values = inputs;
        tanhOfEach (values, quick);
        for (std::size_t i = 0; i < inputs.size(); ++i)
        {
            const double expected = std::tanh (inputs[i]);
            EXPECT_LE (std::abs (values[i] - expected), relative * std::abs (expected)) << inputs[i];
            EXPECT_EQ (std::signbit (values[i]), std::signbit (expected)) << inputs[i];
        }
    }
}

TEST (WideTanh, InfinitiesSaturate)
{
    if (!hasAvx2Fma())
        GTEST_SKIP() << "no AVX2 with FMA here";
    const double inf = std::numeric_limits<double>::infinity();
    for (const bool quick : { false, true })
    {
        std::vector<double> values { inf, -inf, 1e308, -1e308 };
        tanhOfEach (values, quick);
        EXPECT_EQ (values, (std::vector<double> { 1.0, -1.0, 1.0, -1.0 })) << quick;
    }
}
} // namespace
} // namespace corvane::dsp::simd
#endif
