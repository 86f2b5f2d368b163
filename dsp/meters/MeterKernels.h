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

/** The lanes' part of a level measurement: how many samples they took, their peaks and squares. */
struct LevelLanes
{
    static constexpr int lanes = 8;
    float peaks[lanes] = {};
    double squares[lanes] = {};
};

template <bool sanitise>
CORVANE_DSP_INLINE int measureLanes (const float* x, int n, LevelLanes& out)
{
    int i = 0;
    for (; i + LevelLanes::lanes <= n; i += LevelLanes::lanes)
        for (int l = 0; l < LevelLanes::lanes; ++l)
        {
            const double v = sample<sanitise> (x[i + l]);
            const float magnitude = (float) std::abs (v);
            out.peaks[l] = out.peaks[l] < magnitude ? magnitude : out.peaks[l];
            out.squares[l] += v * v;
        }
    return i;
}

/** The block's largest magnitude and its sum of squares: lanes first, then the samples after them. */
template <bool sanitise, typename Lanes>
CORVANE_DSP_INLINE Level measure (const float* x, int n, Lanes&& takeLanes)
{
    LevelLanes lanes;
    int i = takeLanes (x, n, lanes);
    Level level;
    for (int l = 0; l < LevelLanes::lanes; ++l)
    {
        level.peak = level.peak < lanes.peaks[l] ? lanes.peaks[l] : level.peak;
        level.squares += lanes.squares[l];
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

template <bool sanitise>
CORVANE_DSP_INLINE Level measure (const float* x, int n)
{
    return measure<sanitise> (x, n, measureLanes<sanitise>);
}

struct Sums
{
    double cross = 0.0, powerA = 0.0, powerB = 0.0;
};

/** Sixteen lanes of the three sums, each stepping by c^16, and how many samples they took. */
struct CorrelationLanes
{
    static constexpr int lanes = 16;
    double cross[lanes] = {}, powerA[lanes] = {}, powerB[lanes] = {};
};

template <bool sanitise>
CORVANE_DSP_INLINE int correlateLanes (const float* a, const float* b, int n, double stride,
                                       CorrelationLanes& out)
{
    constexpr int lanes = CorrelationLanes::lanes;
    int i = 0;
    for (; i + lanes <= n; i += lanes)
        for (int l = 0; l < lanes; ++l)
        {
            const double x = sample<sanitise> (a[i + l]), y = sample<sanitise> (b[i + l]);
            out.cross[l] = out.cross[l] * stride + x * y;
            out.powerA[l] = out.powerA[l] * stride + x * x;
            out.powerB[l] = out.powerB[l] * stride + y * y;
        }
    return i;
}

/** The one-pole p <- q + (p - q) c run over the block for q = ab, a^2 and b^2, reassociated as
    p_n = c^n p_0 + (1 - c) sum c^(n-1-t) q_t, the sum taken by Horner's rule in sixteen lanes that each
    step by c^16 so the lanes run side by side; the samples after the lanes go one by one. */
/** What the correlation's sums need of the coefficient c: c^0 .. c^16, worked out in prepare, and
    c^(16 groups) for the last block's number of groups, so a steady block size costs no power. */
struct CorrelationPowers
{
    double c = 0.0;
    double powers[CorrelationLanes::lanes + 1] = {};
    int groups = -1;
    double decay = 1.0;

    void prepare (double coefficient)
    {
        c = coefficient;
        powers[0] = 1.0;
        for (int k = 1; k <= CorrelationLanes::lanes; ++k)
            powers[k] = powers[k - 1] * c;
        groups = -1;
    }

    double decayOver (int newGroups)
    {
        if (newGroups != groups)
        {
            groups = newGroups;
            decay = powerOf (powers[CorrelationLanes::lanes], groups);
        }
        return decay;
    }
};

template <bool sanitise, typename Lanes>
CORVANE_DSP_INLINE Sums correlate (const float* a, const float* b, int n, CorrelationPowers& powers,
                                   Sums start, Lanes&& takeLanes)
{
    constexpr int lanes = CorrelationLanes::lanes;
    const double c = powers.c;
    CorrelationLanes partial;
    const int taken = takeLanes (a, b, n, powers.powers[lanes], partial);
    Sums sums;
    for (int l = 0; l < lanes; ++l)
    {
        const double weight = powers.powers[lanes - 1 - l];
        sums.cross += partial.cross[l] * weight;
        sums.powerA += partial.powerA[l] * weight;
        sums.powerB += partial.powerB[l] * weight;
    }
    const double decay = powers.decayOver (taken / lanes), gain = 1.0 - c;
    sums.cross = decay * start.cross + gain * sums.cross;
    sums.powerA = decay * start.powerA + gain * sums.powerA;
    sums.powerB = decay * start.powerB + gain * sums.powerB;
    for (int i = taken; i < n; ++i)
    {
        const double x = sample<sanitise> (a[i]), y = sample<sanitise> (b[i]);
        sums.powerB = y * y + (sums.powerB - y * y) * c;
        sums.cross = x * y + (sums.cross - x * y) * c;
        sums.powerA = x * x + (sums.powerA - x * x) * c;
    }
    return sums;
}

template <bool sanitise>
CORVANE_DSP_INLINE Sums correlate (const float* a, const float* b, int n, CorrelationPowers& powers,
                                   Sums start)
{
    return correlate<sanitise> (a, b, n, powers, start, correlateLanes<sanitise>);
}
} // namespace corvane::dsp::meterkernels
