#pragma once

#include "dsp/modulation/RaisedCosine.h"

namespace corvane::dsp
{
/** sin (2 pi p) for a phase 0 <= p <= 1 in turns, folded into the first octant by exact
    subtractions: within a unit or two in the last place, without a library sine's general
    argument reduction, and exactly 0 at half a turn. */
inline double sineOfTurns (double p) noexcept
{
    constexpr double twoPi = 6.283185307179586476925;
    const double r = p < 0.5 ? p : p - 0.5;   // exact (Sterbenz)
    const double q = r <= 0.25 ? r : 0.5 - r; // exact
    const bool low = q <= 0.125;
    const double x = twoPi * (low ? q : 0.25 - q); // exact subtraction
    const double x2 = x * x;
    const double s = low ? x * cosineseries::polynomial (cosineseries::sinTerms, x2)
                         : cosineseries::polynomial (cosineseries::cosTerms, x2);
    return p < 0.5 ? s : -s;
}

/** sineOfTurns of each of count phases in place, four at a time where the processor runs AVX2,
    with the same bits as the scalar form. */
void sinesOfTurns (double* values, int count) noexcept;
} // namespace corvane::dsp
