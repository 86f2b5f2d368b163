#pragma once

#include <cstddef>

namespace corvane::dsp
{
namespace cosineseries
{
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
inline double polynomial (const double (&terms)[count], double x2) noexcept
{
    double sum = terms[count - 1];
    for (std::size_t i = count - 1; i-- > 0;)
        sum = sum * x2 + terms[i];
    return sum;
}
} // namespace cosineseries

/** 0.5 - 0.5 cos (2 pi p) for 0 <= p <= 1, as sin^2 (pi p) folded into the first octant: cheaper
    than a library cosine, as it needs no general argument reduction, and precise near p = 0. */
inline double raisedCosine (double p) noexcept
{
    constexpr double pi = 3.14159265358979323846;
    const double q = p <= 0.5 ? p : 1.0 - p; // exact (Sterbenz)
    const double x = pi * (q <= 0.25 ? q : 0.5 - q);
    const double s = q <= 0.25 ? x * cosineseries::polynomial (cosineseries::sinTerms, x * x)
                               : cosineseries::polynomial (cosineseries::cosTerms, x * x);
    return s * s;
}

/** raisedCosine of each of count values in place, four at a time where the processor runs AVX2
    and fused multiply-add (within a few units in the last place of the scalar form). */
void raisedCosines (double* values, int count) noexcept;
} // namespace corvane::dsp
