#pragma once

#include "dsp/delay/RingRead.h"
#include "dsp/dynamics/DynamicsMath.h"
#include "dsp/modulation/RaisedCosine.h"
#include "dsp/simd/WideKernels.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

// What PitchShifter and PitchShifterBank both work out per frame, so their voices stay the same.
namespace corvane::dsp::shifterheads
{
constexpr double twoPi = 6.28318530717958647692;
/** Heads at a quarter and three quarters of the window, equally weighted. */
constexpr double startPhase = 0.25;
/** A target shift below this, in semitones, fades the shifted signal out. */
constexpr double silentShift = 1e-6;

/** The heads' 40 ms window, in whole samples. */
inline double windowFor (double rate)
{
    return std::ceil (rate * 40.0 / 1000.0);
}

/** The shift's and wet amount's 20 ms glide coefficient. */
inline double glideFor (double rate)
{
    return 1.0 - std::exp (-1.0 / (rate * 0.02));
}

/** Semitones clamped to an octave either way; 0 when not finite. */
inline double clampedShift (double semitones)
{
    return dynamics::sanitised (semitones, 0.0, { -12.0, 12.0 });
}

inline float finiteOrZero (float x)
{
    return std::isfinite (x) ? x : 0.0f;
}

inline double wetTarget (double targetShift)
{
    return std::abs (targetShift) > silentShift ? 1.0 : 0.0;
}

using cosineseries::cosTerms;
using cosineseries::polynomial;
using cosineseries::sinTerms;

/** How far the heads' phase moves per frame at a shift, in windows. */
inline double phaseStep (double semitones, double window)
{
    return (1.0 - std::exp2 (semitones / 12.0)) / window;
}

/** The phase one frame on, wrapped to 0..1. */
inline double nextPhase (double phase, double step)
{
    phase += step;
    if (phase > 0.0 && phase < 1.0) // its floor is 0: the usual frame, without a floor on its chain
        return phase;
    phase -= std::floor (phase);
    return phase >= 1.0 ? 0.0 : phase; // a tiny negative phase rounds up to 1 once its floor is taken away
}

// The doubler's lanes tap their line where a head would.
using dsp::tapBehind;

/** From this shift on, in semitones, a head that jumps lands where the signal it picks up lines
    up with the other head's, so a steady tone keeps its phase across the crossfade instead of
    beating against itself. Smaller shifts, a doubler's detunes, jump so seldom that they land where
    their phase says. */
constexpr double spliceShift = 1.0;

/** How far past its place a landing head may stand to line up: 10 ms, a period of 100 Hz. */
inline std::size_t spliceSpanFor (double rate)
{
    return (std::size_t) std::ceil (rate * 10.0 / 1000.0);
}

/** A line holds the farthest head (window + 2 + span samples back), the span it is compared over
    and the second sample of its interpolation. */
inline std::size_t lineLengthFor (double window, std::size_t span)
{
    return (std::size_t) window + 4 + 2 * span;
}

/** The scratch spliceOffset needs for a span, in doubles. */
inline std::size_t spliceScratchFor (std::size_t span)
{
    return 4 * span + 32;
}

#if CORVANE_DSP_WIDE
/** spliceOffset's sums of products over count offsets (a multiple of four), four side by side and
    each summed in the order spliceOffset sums one: offset k's terms are base[k + step * i] against
    against[i], i < terms. With energies, their sums of squares too. Multiplies and adds stay apart,
    as the baseline's do, so the sums are the baseline's to the bit. */
template <bool withEnergies>
CORVANE_DSP_TARGET_AVX2 inline void productsWide (const double* base, std::size_t step, const double* against,
                                                  std::size_t terms, std::size_t count, double* sums,
                                                  double* energies)
{
    for (std::size_t p = 0; p < count; p += 4)
    {
        const double* r = base + p;
        __m256d s0 = _mm256_setzero_pd(), s1 = s0, s2 = s0, s3 = s0, e = s0;
        std::size_t i = 0;
        for (; i + 4 <= terms; i += 4)
        {
            const __m256d x0 = _mm256_loadu_pd (r + step * i), x1 = _mm256_loadu_pd (r + step * (i + 1)),
                          x2 = _mm256_loadu_pd (r + step * (i + 2)),
                          x3 = _mm256_loadu_pd (r + step * (i + 3));
            s0 = _mm256_add_pd (s0, _mm256_mul_pd (x0, _mm256_set1_pd (against[i])));
            s1 = _mm256_add_pd (s1, _mm256_mul_pd (x1, _mm256_set1_pd (against[i + 1])));
            s2 = _mm256_add_pd (s2, _mm256_mul_pd (x2, _mm256_set1_pd (against[i + 2])));
            s3 = _mm256_add_pd (s3, _mm256_mul_pd (x3, _mm256_set1_pd (against[i + 3])));
            if constexpr (withEnergies)
                for (const __m256d x : { x0, x1, x2, x3 })
                    e = _mm256_add_pd (e, _mm256_mul_pd (x, x));
        }
        for (; i < terms; ++i)
        {
            const __m256d x = _mm256_loadu_pd (r + step * i);
            s0 = _mm256_add_pd (s0, _mm256_mul_pd (x, _mm256_set1_pd (against[i])));
            if constexpr (withEnergies)
                e = _mm256_add_pd (e, _mm256_mul_pd (x, x));
        }
        _mm256_storeu_pd (sums + p, _mm256_add_pd (_mm256_add_pd (s0, s1), _mm256_add_pd (s2, s3)));
        if constexpr (withEnergies)
            _mm256_storeu_pd (energies + p, e);
    }
}
#endif

/** How far beyond landing samples back a jumping head lands, 0 .. span - 1: where the span of
    samples behind it matches the span behind the other head, other samples back, best (the sum of
    products over the landing span's root energy; the first best counts), both read every fourth
    sample. line holds length samples written up to writeIndex - 1; scratch has
    spliceScratchFor (span) doubles. Every fourth offset, then those around the best one by one. */
inline double spliceOffset (const float* line, std::size_t length, std::size_t writeIndex, double landing,
                            double other, std::size_t span, double* scratch)
{
    constexpr std::size_t stride = 4;
    const std::size_t terms = (span + stride - 1) / stride;
    const auto at = [&] (std::size_t samplesBack)
    {
        return (double)
            line[writeIndex >= samplesBack ? writeIndex - samplesBack : writeIndex + length - samplesBack];
    };
    // The other head's span, then the landing head's two spans, from the writer backwards.
    double* const against = scratch;
    double* const region = scratch + terms;
    const auto from = (std::size_t) std::ceil (landing), behind = (std::size_t) std::ceil (other);
    for (std::size_t i = 0; i < terms; ++i)
        against[i] = at (behind + stride * i);
    // From its newest sample back, in runs that stop at the line's start rather than a test a sample.
    std::size_t index = writeIndex >= from ? writeIndex - from : writeIndex + length - from;
    for (std::size_t done = 0, count = span + stride * terms; done < count; index = length - 1)
    {
        const std::size_t run = std::min (count - done, index + 1);
        for (std::size_t i = 0; i < run; ++i)
            region[done + i] = (double) line[index - i];
        done += run;
    }

    const auto products = [&] (std::size_t offset)
    {
        // Four sums side by side, so that no addition waits on the one before.
        const double* r = region + offset;
        double sums[4] = {};
        std::size_t i = 0;
        for (; i + 4 <= terms; i += 4)
            for (std::size_t l = 0; l < 4; ++l)
                sums[l] += r[stride * (i + l)] * against[i + l];
        for (; i < terms; ++i)
            sums[0] += r[stride * i] * against[i];
        return (sums[0] + sums[1]) + (sums[2] + sums[3]);
    };
    const auto energy = [&] (std::size_t offset)
    {
        double sum = 0.0;
        for (std::size_t i = 0; i < terms; ++i)
            sum += region[offset + stride * i] * region[offset + stride * i];
        return sum;
    };
    const auto score = [] (double sum, double power) { return power > 0.0 ? sum / std::sqrt (power) : 0.0; };

    // The coarse offsets' sums all at once where the processor has AVX2.
    double* sums = nullptr;
#if CORVANE_DSP_WIDE
    const bool wide = simd::hasAvx2();
    if (wide)
    {
        const std::size_t count = (terms + 3) / 4 * 4, filled = terms + terms - 1;
        double* const decimated = region + span + stride * terms;
        sums = decimated + count + terms;
        for (std::size_t q = 0; q < filled; ++q)
            decimated[q] = region[stride * q];
        std::fill (decimated + filled, decimated + count + terms - 1, 0.0);
        productsWide<false> (decimated, 1, against, terms, count, sums, nullptr);
    }
#endif
    const auto coarseProducts = [&] (std::size_t offset)
    { return sums != nullptr ? sums[offset / stride] : products (offset); };

    std::size_t best = 0;
    double power = energy (0), bestScore = score (coarseProducts (0), power);
    for (std::size_t offset = stride; offset < span; offset += stride)
    {
        // The window slides one term along: the oldest term leaves it, a newer one enters.
        const double leaving = region[offset - stride], entering = region[offset + stride * (terms - 1)];
        power = std::max (0.0, power - leaving * leaving + entering * entering);
        if (const double next = score (coarseProducts (offset), power); next > bestScore)
        {
            best = offset;
            bestScore = next;
        }
    }
    const std::size_t coarse = best, first = coarse > stride ? coarse - stride + 1 : 0;
    // The offsets around the coarse one: eight side by side on AVX2, all within the spans.
#if CORVANE_DSP_WIDE
    double around[2 * stride], aroundEnergies[2 * stride];
    if (wide)
        productsWide<true> (region + first, stride, against, terms, 2 * stride, around, aroundEnergies);
    const auto nearScore = [&] (std::size_t offset)
    {
        return wide ? score (around[offset - first], aroundEnergies[offset - first])
                    : score (products (offset), energy (offset));
    };
#else
    const auto nearScore = [&] (std::size_t offset) { return score (products (offset), energy (offset)); };
#endif
    for (std::size_t offset = first; offset < std::min (coarse + stride, span); ++offset)
        if (offset != coarse)
            if (const double next = nearScore (offset); next > bestScore)
            {
                best = offset;
                bestScore = next;
            }
    return (double) best;
}

/** Whether a phase moved by more than half the window in a frame: the head jumped. */
inline bool jumped (double before, double after)
{
    return std::abs (after - before) > 0.5;
}

/** The other head stands half a window away. */
inline double secondPhase (double phase)
{
    return phase < 0.5 ? phase + 0.5 : phase - 0.5;
}

} // namespace corvane::dsp::shifterheads
