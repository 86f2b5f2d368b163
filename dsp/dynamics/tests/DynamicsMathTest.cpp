#include "dsp/dynamics/DynamicsMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace corvane::dsp
{
namespace
{
TEST (DynamicsMath, RunsOfLogarithmsStayWithinTwoUnitsInTheLastPlace)
{
    // Powers of two and their neighbours, both sides of the sqrt 2 split, tiny and huge values.
    std::vector<double> values { 1.0,
                                 2.0,
                                 0.5,
                                 1.4142135623730950,
                                 1.4142135623730951,
                                 1.4142135623730952,
                                 0.7071067811865475,
                                 0.7071067811865476,
                                 1.0e-12,
                                 3.0e-12,
                                 0.999999999999,
                                 1.000000000001,
                                 123456.789,
                                 1.0e300 };
    for (int e = -40; e <= 40; ++e)
        for (double m : { 1.0, 1.1, 1.3, 1.5, 1.7, 1.99 })
            values.push_back (std::ldexp (m, e));
    std::vector<double> logs (values.size());
    dynamics::scaledLogs (values.data(), logs.data(), values.size(), 1.0e-300, 1.0, 0.0);
    for (std::size_t i = 0; i < values.size(); ++i)
    {
        const double expected = std::log (values[i]);
        const double ulp = std::nextafter (std::abs (expected), INFINITY) - std::abs (expected);
        EXPECT_LE (std::abs (logs[i] - expected), 2.0 * (expected == 0.0 ? 0.0 : ulp)) << values[i];
    }
}

TEST (DynamicsMath, LevelsInDecibelsMatchTheScalarFormWhereverTheyFallInARun)
{
    const std::vector<double> levels { 0.0, 1.0e-9, 1.0e-6, 0.001, 0.25, 1.0, 3.5, -0.5 };
    for (std::size_t first = 0; first < levels.size(); ++first)
    {
        SCOPED_TRACE (first);
        const std::vector<double> run (levels.begin() + (std::ptrdiff_t) first, levels.end());
        std::vector<double> db (run.size());
        dynamics::levelsToDb (run.data(), db.data(), run.size());
        for (std::size_t i = 0; i < run.size(); ++i)
            EXPECT_NEAR (db[i], dynamics::levelToDb (run[i]), 1.0e-12) << run[i];
    }
}
} // namespace
} // namespace corvane::dsp
