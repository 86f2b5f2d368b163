#include "dsp/dynamics/DynamicsMath.h"

#include <gtest/gtest.h>

#include <vector>

namespace corvane::dsp::dynamics
{
namespace
{
TEST (DynamicsMath, PairedLogarithmsFollowTheLibraryAcrossTheLevelsADetectorSees)
{
    // From far below the quietest threshold to far above full scale, with the mantissa's fold at
    // the square root of 2 and exact powers of 2.
    std::vector<double> values { 1.0e-12,
                                 6.3e-10,
                                 1.0e-6,
                                 0.5,
                                 0.7071067811865475,
                                 0.7071067811865476,
                                 1.0,
                                 1.4142135623730950,
                                 1.4142135623730952,
                                 2.0,
                                 3.0,
                                 1.0e6,
                                 1.0e24 };
    for (double x = 1.0e-12; x < 1.0e12; x *= 1.37)
        values.push_back (x);
    std::vector<double> ln (values.size());
    lns (values.data(), ln.data(), values.size());
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_NEAR (ln[i], std::log (values[i]), 1.0e-12 * std::max (1.0, std::abs (std::log (values[i]))))
            << values[i];
    double odd = 0.25, oddLn = 0.0;
    lns (&odd, &oddLn, 1);
    EXPECT_NEAR (oddLn, std::log (0.25), 1.0e-15) << "a count that is not even";
}
} // namespace
} // namespace corvane::dsp::dynamics
