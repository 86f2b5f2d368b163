#pragma once

#include "dsp/simd/WideKernels.h"

#include <cmath>

namespace corvane::dsp::meterkernels
{
/** x^n by repeated squaring: a few roundings, no library power on the audio thread. */
inline double powerOf (double x, int n)
{
    double result = 1.0;
    for (; n > 0; n >>= 1, x *= x)
        if ((n & 1) != 0)
            result *= x;
    return result;
}

template <bool sanitise>
CORVANE_DSP_INLINE double sample (float x)
{
    if constexpr (sanitise)
        return std::isfinite (x) ? (double) x : 0.0;
    else
        return (double) x;
}

struct Level
{
    float peak = 0.0f;
    double squares = 0.0;
};

/** The block's largest magnitude and its sum of squares, in eight lanes. */
template <bool sanitise>
CORVANE_DSP_INLINE Level measure (const float* x, int n)
{
    constexpr int lanes = 8;
    float peaks[lanes] = {};
    double squares[lanes] = {};
    int i = 0;
    for (; i + lanes <= n; i += lanes)
        for (int l = 0; l < lanes; ++l)
        {
            const double v = sample<sanitise> (x[i + l]);
            const float magnitude = (float) std::abs (v);
            peaks[l] = peaks[l] < magnitude ? magnitude : peaks[l];
            squares[l] += v * v;
        }
    Level level;
    for (int l = 0; l < lanes; ++l)
    {
        level.peak = level.peak < peaks[l] ? peaks[l] : level.peak;
        level.squares += squares[l];
    }
    for (; i < n; ++i)
    {
        const double v = sample<sanitise> (x[i]);
        const float magnitude = (float) std::abs (v);
        level.peak = level.peak < magnitude ? magnitude : level.peak;
        level.squares += v * v;
    }
    return level;
}

struct Sums
{
    double cross = 0.0, powerA = 0.0, powerB = 0.0;
};

/** The one-pole p <- q + (p - q) c run over the block for q = ab, a^2 and b^2, reassociated as
    p_n = c^n p_0 + (1 - c) sum c^(n-1-t) q_t, the sum taken by Horner's rule in sixteen lanes that each
    step by c^16 so the lanes run side by side. */
template <bool sanitise>
CORVANE_DSP_INLINE Sums correlate (const float* a, const float* b, int n, double c, Sums start)
{
    constexpr int lanes = 16;
    double powers[lanes + 1];
    powers[0] = 1.0;
    for (int k = 1; k <= lanes; ++k)
        powers[k] = powers[k - 1] * c;
    const double stride = powers[lanes];
    double cross[lanes] = {}, powerA[lanes] = {}, powerB[lanes] = {};
    const int groups = n / lanes;
    for (int g = 0; g < groups; ++g)
        for (int l = 0; l < lanes; ++l)
        {
            const double x = sample<sanitise> (a[g * lanes + l]), y = sample<sanitise> (b[g * lanes + l]);
            cross[l] = cross[l] * stride + x * y;
            powerA[l] = powerA[l] * stride + x * x;
            powerB[l] = powerB[l] * stride + y * y;
        }
    Sums sums;
    for (int l = 0; l < lanes; ++l)
    {
        const double weight = powers[lanes - 1 - l];
        sums.cross += cross[l] * weight;
        sums.powerA += powerA[l] * weight;
        sums.powerB += powerB[l] * weight;
    }
    const double decay = powerOf (stride, groups), gain = 1.0 - c;
    sums.cross = decay * start.cross + gain * sums.cross;
    sums.powerA = decay * start.powerA + gain * sums.powerA;
    sums.powerB = decay * start.powerB + gain * sums.powerB;
    for (int i = groups * lanes; i < n; ++i)
    {
        const double x = sample<sanitise> (a[i]), y = sample<sanitise> (b[i]);
        sums.powerB = y * y + (sums.powerB - y * y) * c;
        sums.cross = x * y + (sums.cross - x * y) * c;
        sums.powerA = x * x + (sums.powerA - x * x) * c;
    }
    return sums;
}
} // namespace corvane::dsp::meterkernels
