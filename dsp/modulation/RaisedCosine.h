#pragma once

namespace corvane::dsp
{
/** 0.5 - 0.5 cos (2 pi p) for 0 <= p <= 1, as sin^2 (pi p) folded into the first octant: cheaper
    than a library cosine, as it needs no general argument reduction, and precise near p = 0. */
double raisedCosine (double p) noexcept;
} // namespace corvane::dsp
