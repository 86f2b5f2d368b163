#include "dsp/modulation/RaisedCosine.h"

#include <cstddef>

namespace corvane::dsp
{
namespace
{
constexpr double pi = 3.14159265358979323846;

// Taylor series of sin and cos to the x^15 and x^16 terms: for 0 <= x <= pi / 4 the first term
// left out is below 5e-17 (Abramowitz and Stegun 4.3.65, 4.3.66). Coefficients of x^0, x^2, ...
constexpr double sinTerms[] = { 1.0,
                                -1.0 / 6.0,
                                1.0 / 120.0,
                                -1.0 / 5040.0,
                                1.0 / 362880.0,
                                -1.0 / 39916800.0,
                                1.0 / 6227020800.0,
                                -1.0 / 1307674368000.0 };
constexpr double cosTerms[] = { 1.0,
                                -1.0 / 2.0,
                                1.0 / 24.0,
                                -1.0 / 720.0,
                                1.0 / 40320.0,
                                -1.0 / 3628800.0,
                                1.0 / 479001600.0,
                                -1.0 / 87178291200.0,
                                1.0 / 20922789888000.0 };

template <std::size_t count>
double polynomial (const double (&terms)[count], double x2)
{
    double sum = terms[count - 1];
    for (std::size_t i = count - 1; i-- > 0;)
        sum = sum * x2 + terms[i];
    return sum;
}

} // namespace

double raisedCosine (double p) noexcept
{
    const double q = p <= 0.5 ? p : 1.0 - p; // exact (Sterbenz)
    const double x = pi * (q <= 0.25 ? q : 0.5 - q);
    const double s = q <= 0.25 ? x * polynomial (sinTerms, x * x) : polynomial (cosTerms, x * x);
    return s * s;
}
} // namespace corvane::dsp
