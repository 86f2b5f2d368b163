#pragma once

#include "dsp/simd/WideKernels.h"

#include <algorithm>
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

/** m + (p - m) d, each step rounded on its own wherever it is inlined: a fused form would make the
    meters' wide pass differ from the plain one. */
inline double smoothedTowards (double m, double p, double d)
{
    double step = (p - m) * d;
#if CORVANE_DSP_WIDE
    // Kept apart in a register, so the sum after it cannot fuse with the product.
    __asm__("" : "+x"(step));
#endif
    return m + step;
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

/** `level` with the samples from `first` to `n` added one by one. */
template <bool sanitise>
CORVANE_DSP_INLINE Level measureRest (const float* x, int first, int n, Level level)
{
    for (int i = first; i < n; ++i)
    {
        const double v = sample<sanitise> (x[i]);
        const float magnitude = (float) std::abs (v);
        level.peak = level.peak < magnitude ? magnitude : level.peak;
        level.squares += v * v;
    }
    return level;
}

/** The block's largest magnitude and its sum of squares: lanes first, then the samples after them. */
template <bool sanitise, typename Lanes>
CORVANE_DSP_INLINE Level measure (const float* x, int n, Lanes&& takeLanes)
{
    LevelLanes lanes;
    const int taken = takeLanes (x, n, lanes);
    Level level;
    for (int l = 0; l < LevelLanes::lanes; ++l)
    {
        level.peak = level.peak < lanes.peaks[l] ? lanes.peaks[l] : level.peak;
        level.squares += lanes.squares[l];
    }
    return measureRest<sanitise> (x, taken, n, level);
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

constexpr int correlationLanes = 8;

/** What the correlation's sums need of the coefficient c: its powers, worked out in prepare, and
    c^(8 groups) for the last block's number of groups, so a steady block size costs no power. */
struct CorrelationPowers
{
    double c = 0.0;
    double gain = 1.0;   ///< 1 - c, each sample's share
    double stride = 0.0; ///< c^8, one lane's step
    /** c^(7 - l): the weight of lane l's sum, the lanes holding consecutive samples. */
    double weights[correlationLanes] = {};
    /** The wide lanes' form: four lanes, each taking a frame at c^4 beside the one four frames later,
        weighted (1 - c) c^(3 - l) at the end. */
    double halfStride = 0.0;
    double wideWeights[correlationLanes / 2] = {};
    /** The widest lanes' form: eight lanes, each taking a frame at c^8 beside the one eight frames
        later, stepping by c^16 and weighted (1 - c) c^(7 - l) at the end. */
    double doubleStride = 0.0;
    double widestWeights[correlationLanes] = {};
    int groups = -1;
    double decay = 1.0;

    void prepare (double coefficient)
    {
        c = coefficient;
        gain = 1.0 - c;
        double power = 1.0;
        for (int l = correlationLanes - 1; l >= 0; --l, power *= c)
        {
            weights[l] = power;
            if (l >= correlationLanes / 2)
                wideWeights[l - correlationLanes / 2] = gain * power;
            else if (l == correlationLanes / 2 - 1)
                halfStride = power;
        }
        stride = power;
        doubleStride = stride * stride;
        for (int l = 0; l < correlationLanes; ++l)
            widestWeights[l] = gain * weights[l];
        groups = -1;
    }

    double decayOver (int newGroups)
    {
        if (newGroups != groups)
        {
            groups = newGroups;
            decay = powerOf (stride, groups);
        }
        return decay;
    }
};

/** The lanes' part of the sums, already weighted, and how many samples they took. */
struct LaneSums
{
    int taken = 0;
    Sums sums;
};

template <bool sanitise>
CORVANE_DSP_INLINE LaneSums correlateLanes (const float* a, const float* b, int n,
                                            const CorrelationPowers& powers)
{
    constexpr int lanes = correlationLanes;
    double cross[lanes] = {}, powerA[lanes] = {}, powerB[lanes] = {};
    const double stride = powers.stride;
    int i = 0;
    for (; i + lanes <= n; i += lanes)
        for (int l = 0; l < lanes; ++l)
        {
            const double x = sample<sanitise> (a[i + l]), y = sample<sanitise> (b[i + l]);
            cross[l] = cross[l] * stride + x * y;
            powerA[l] = powerA[l] * stride + x * x;
            powerB[l] = powerB[l] * stride + y * y;
        }
    LaneSums out;
    out.taken = i;
    for (int l = 0; l < lanes; ++l)
    {
        out.sums.cross += cross[l] * powers.weights[l];
        out.sums.powerA += powerA[l] * powers.weights[l];
        out.sums.powerB += powerB[l] * powers.weights[l];
    }
    return out;
}

/** `sums` with the samples from `first` to `n` taken one by one. */
template <bool sanitise>
CORVANE_DSP_INLINE Sums correlateRest (const float* a, const float* b, int first, int n, double c, Sums sums)
{
    for (int i = first; i < n; ++i)
    {
        const double x = sample<sanitise> (a[i]), y = sample<sanitise> (b[i]);
        sums.powerB = y * y + (sums.powerB - y * y) * c;
        sums.cross = x * y + (sums.cross - x * y) * c;
        sums.powerA = x * x + (sums.powerA - x * x) * c;
    }
    return sums;
}

/** The one-pole p <- q + (p - q) c run over the block for q = ab, a^2 and b^2, reassociated as
    p_n = c^n p_0 + (1 - c) sum c^(n-1-t) q_t, the sum taken by Horner's rule in eight lanes that each
    step by c^8 so the lanes run side by side (`partial`); the samples after the lanes go one by one. */
template <bool sanitise>
CORVANE_DSP_INLINE Sums correlateFrom (const float* a, const float* b, int n, CorrelationPowers& powers,
                                       Sums start, const LaneSums& partial)
{
    const double c = powers.c;
    const double decay = powers.decayOver (partial.taken / correlationLanes), gain = powers.gain;
    Sums sums;
    sums.cross = decay * start.cross + gain * partial.sums.cross;
    sums.powerA = decay * start.powerA + gain * partial.sums.powerA;
    sums.powerB = decay * start.powerB + gain * partial.sums.powerB;
    return correlateRest<sanitise> (a, b, partial.taken, n, c, sums);
}

template <bool sanitise>
CORVANE_DSP_INLINE Sums correlate (const float* a, const float* b, int n, CorrelationPowers& powers,
                                   Sums start)
{
    return correlateFrom<sanitise> (a, b, n, powers, start, correlateLanes<sanitise> (a, b, n, powers));
}

/** correlate on the widest lanes this processor runs. A block whose sums come out non-finite is summed
    again with its non-finite samples as 0: one bad sample would poison the sums for good. */
Sums correlateBlock (const float* a, const float* b, int n, CorrelationPowers& powers, Sums start);

/** measure on the widest lanes this processor runs; a block whose sum of squares comes out
    non-finite is measured again with its non-finite samples as 0. */
Level measureBlock (const float* x, int n);

} // namespace corvane::dsp::meterkernels

namespace corvane::dsp
{
class CorrelationMeter;
class CorrelationReading;
class LevelMeter;
} // namespace corvane::dsp

namespace corvane::dsp::meterkernels
{
/** correlateBlock from the sums `correlation` stored last and measureBlock of each channel, then levelA
    and levelB publish their channels' levels (their factors taken for n already) and `correlation` the
    new sums. */
void correlateAndPublishPlain (const float* a, const float* b, int n, CorrelationPowers& powers,
                               CorrelationReading& correlation, LevelMeter& levelA, LevelMeter& levelB);
/** correlateAndPublishPlain of the meter's reading in one pass on the widest lanes, for processors that
    run them; false, changing nothing, for a block holding a sample that is not finite, which the plain
    form then takes. It makes no call, and takes the meter whole, so its arguments all come in
    registers. */
bool correlateAndPublishWide (const float* a, const float* b, int n, CorrelationMeter& meter,
                              LevelMeter& levelA, LevelMeter& levelB);
/** correlateAndPublishWide on AVX-512's lanes, for processors that run them. */
bool correlateAndPublishWidest (const float* a, const float* b, int n, CorrelationMeter& meter,
                                LevelMeter& levelA, LevelMeter& levelB);

/** Two channels' held peaks, h <- max (h d, |x|). */
struct Holds
{
    double a = 0.0, b = 0.0;
};

constexpr int holdChunk = 64;

/** The decay's powers for a chunk of up to 64 samples: h_e = max (d^r h, max_t |x_t| d^(e-t)) over the
    chunk's r samples ending at e, each term one product, so there is no chain of roundings. */
struct HoldPowers
{
    /** d^(63 - j): the weight of a full chunk's sample j, rounded to float once. */
    float weights[holdChunk] = {};
    /** d^r for a chunk of r samples. */
    double decays[holdChunk + 1] = {};

    void prepare (double d)
    {
        double power = 1.0;
        for (int k = 0; k <= holdChunk; ++k, power *= d)
        {
            decays[k] = power;
            if (k < holdChunk)
                weights[holdChunk - 1 - k] = (float) power;
        }
    }
};

/** The largest weighted magnitudes of a chunk of both channels: weights[j] goes with sample j. */
struct ChunkPeaks
{
    float a = 0.0f, b = 0.0f;
};

template <bool sanitise>
CORVANE_DSP_INLINE ChunkPeaks chunkPeaks (const float* a, const float* b, int n, const float* weights)
{
    ChunkPeaks peaks;
    for (int j = 0; j < n; ++j)
    {
        // std::max keeps its first argument against not-a-number, as the one-by-one form does.
        peaks.a = std::max (peaks.a, (float) std::abs (sample<sanitise> (a[j])) * weights[j]);
        peaks.b = std::max (peaks.b, (float) std::abs (sample<sanitise> (b[j])) * weights[j]);
    }
    return peaks;
}

/** The held peaks over the block chunk by chunk; fullChunk takes the chunks of 64. */
template <bool sanitise, typename FullChunk>
CORVANE_DSP_INLINE Holds hold (const float* a, const float* b, int n, const HoldPowers& powers, Holds start,
                               FullChunk&& fullChunk)
{
    Holds h = start;
    for (int i = 0; i < n; i += holdChunk)
    {
        const int r = std::min (holdChunk, n - i);
        const ChunkPeaks peaks = r == holdChunk
                                     ? fullChunk (a + i, b + i, powers.weights)
                                     : chunkPeaks<sanitise> (a + i, b + i, r, powers.weights + holdChunk - r);
        h.a = std::max (h.a * powers.decays[r], (double) peaks.a);
        h.b = std::max (h.b * powers.decays[r], (double) peaks.b);
    }
    return h;
}

/** hold on the widest lanes this processor runs; an infinite sample is taken again as 0. */
Holds holdBlock (const float* a, const float* b, int n, const HoldPowers& powers, Holds start);
} // namespace corvane::dsp::meterkernels
