/*
 * Measures the peak and the sum of squares of audio blocks, alone or while scaling a block or
 * mixing a stereo pair in place. Each function runs an SSE loop over the largest multiple of eight
 * samples, finishes the rest one at a time, and then joins both partial levels into one result.
 * Where SSE2 is not available the vector part shrinks to nothing and the scalar loop takes the
 * whole block. Nothing is kept between calls, and an empty block gives levels of zero.
 */
#include "effects/gain/BlockLevel.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
// 64-bit MSVC builds announce themselves through `_M_X64` and don't define `__SSE2__`, hence the
// two checks.
#define CORVANE_GAIN_SSE 1
#else
#define CORVANE_GAIN_SSE 0
#endif

namespace corvane::gain
{
namespace
{
/** Scalar peak and sum of squares, for the samples around the vector body. */
struct ScalarLevel
{
    float peak = 0.0f;
    float squares = 0.0f;

    void add (float x) noexcept
    {
        squares += x * x;
        const float magnitude = std::abs (x);
        peak = peak < magnitude ? magnitude : peak;
    }
};

#if CORVANE_GAIN_SSE
/** Four lanes of peak and sum of squares; loads need no alignment, host buffers rarely have it. */
struct VectorLevel
{
    __m128 peak = _mm_setzero_ps();
    __m128 squares = _mm_setzero_ps();

    void add (__m128 x) noexcept
    {
        squares = _mm_add_ps (squares, _mm_mul_ps (x, x));
        // Clearing the sign bit of each lane gives the magnitude without a branch.
        peak = _mm_max_ps (peak, _mm_and_ps (x, _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff))));
    }

    void add (const VectorLevel& other) noexcept
    {
        squares = _mm_add_ps (squares, other.squares);
        peak = _mm_max_ps (peak, other.peak);
    }

    // Folds the four lanes and the scalar rest into one level. Lanes add up in float while the
    // block runs; only this last sum is done in double.
    BlockLevel combinedWith (const ScalarLevel& scalar) const noexcept
    {
        // `_mm_store_ps` requires 16-byte alignment, unlike the unaligned loads used on the
        // samples.
        alignas (16) float peaks[4], sums[4];
        _mm_store_ps (peaks, peak);
        _mm_store_ps (sums, squares);
        BlockLevel level { scalar.peak, static_cast<double> (scalar.squares) };
        for (int lane = 0; lane < 4; ++lane)
        {
            level.peak = level.peak < peaks[lane] ? peaks[lane] : level.peak;
            level.sumOfSquares += sums[lane];
        }
        return level;
    }
};
constexpr int width = 4;
#else
// An empty counterpart with the same calls, so the code after the loops compiles unchanged without
// SSE.
struct VectorLevel
{
    void add (const VectorLevel&) noexcept {}

    BlockLevel combinedWith (const ScalarLevel& scalar) const noexcept
    {
        return { scalar.peak, static_cast<double> (scalar.squares) };
    }
};
constexpr int width = 0; // every sample takes the scalar path
#endif

/** How many samples the vector body covers: whole pairs of vectors, so that two accumulators
    can take turns instead of waiting on each other's adds. */
int vectorPart (int numSamples) noexcept
{
    // 100 samples give a body of 96 and a rest of 4; fewer than 8 give no body at all. The
    // `std::max` keeps the divisor from being zero when `width` is 0, as the expression is
    // compiled even then.
    return width == 0 ? 0 : numSamples - numSamples % std::max (2 * width, 1);
}
} // namespace

BlockLevel measure (const float* samples, int numSamples) noexcept
{
    VectorLevel vector, other;
    ScalarLevel scalar;
    const int body = vectorPart (numSamples);
#if CORVANE_GAIN_SSE
    for (int i = 0; i < body; i += 2 * width)
    {
        vector.add (_mm_loadu_ps (samples + i));
        other.add (_mm_loadu_ps (samples + i + width));
    }
#endif
    for (int i = body; i < numSamples; ++i)
        scalar.add (samples[i]);
    // The second accumulator has to be folded in before `combinedWith`, or every other group of
    // four samples would be missing.
    vector.add (other);
    return vector.combinedWith (scalar);
}

// Overwrites the samples, so `before` is gathered from the values as loaded. `after` is derived
// from it rather than measured, which saves a second set of accumulators.
void scale (float* samples, int numSamples, float factor, BlockLevel& before, BlockLevel& after) noexcept
{
    VectorLevel vector, other;
    ScalarLevel scalar;
    const int body = vectorPart (numSamples);
#if CORVANE_GAIN_SSE
    const auto factors = _mm_set1_ps (factor);
    for (int i = 0; i < body; i += 2 * width)
    {
        const auto x = _mm_loadu_ps (samples + i);
        const auto y = _mm_loadu_ps (samples + i + width);
        vector.add (x);
        other.add (y);
        _mm_storeu_ps (samples + i, _mm_mul_ps (x, factors));
        _mm_storeu_ps (samples + i + width, _mm_mul_ps (y, factors));
    }
#endif
    for (int i = body; i < numSamples; ++i)
    {
        // Must come before the multiplication, which destroys the input value.
        scalar.add (samples[i]);
        samples[i] *= factor;
    }
    vector.add (other);
    before = vector.combinedWith (scalar);

    // Rounding is monotonic, so the largest scaled magnitude is the scaled largest one; the sum of
    // squares scales with the factor squared.
    after.peak = before.peak * std::abs (factor);
    // The cast comes first so that both multiplications run in double. A factor of 0.5 leaves a
    // quarter of the sum.
    after.sumOfSquares = before.sumOfSquares * static_cast<double> (factor) * factor;
}

// Replaces each channel with a weighted sum of both. The output levels are measured, not derived
// as in `scale`, because they depend on how the two channels line up sample by sample.
void mix (float* left, float* right, int numSamples, const StereoMix& c, BlockLevel before[2],
          BlockLevel after[2]) noexcept
{
    VectorLevel vectorIn[2], vectorOut[2];
    ScalarLevel scalarIn[2], scalarOut[2];
    const int body = vectorPart (numSamples);
#if CORVANE_GAIN_SSE
    const auto ll = _mm_set1_ps (c.leftFromLeft), lr = _mm_set1_ps (c.leftFromRight);
    const auto rl = _mm_set1_ps (c.rightFromLeft), rr = _mm_set1_ps (c.rightFromRight);
    // Four channels of levels already give the adds enough independent chains.
    for (int i = 0; i < body; i += width)
    {
        const auto l = _mm_loadu_ps (left + i);
        const auto r = _mm_loadu_ps (right + i);
        const auto newLeft = _mm_add_ps (_mm_mul_ps (ll, l), _mm_mul_ps (lr, r));
        const auto newRight = _mm_add_ps (_mm_mul_ps (rl, l), _mm_mul_ps (rr, r));
        _mm_storeu_ps (left + i, newLeft);
        _mm_storeu_ps (right + i, newRight);
        vectorIn[0].add (l);
        vectorIn[1].add (r);
        vectorOut[0].add (newLeft);
        vectorOut[1].add (newRight);
    }
#endif
    for (int i = body; i < numSamples; ++i)
    {
        // Copies are needed because the new right sample uses the old left one, which the next
        // line overwrites.
        const float l = left[i], r = right[i];
        left[i] = c.leftFromLeft * l + c.leftFromRight * r;
        right[i] = c.rightFromLeft * l + c.rightFromRight * r;
        scalarIn[0].add (l);
        scalarIn[1].add (r);
        scalarOut[0].add (left[i]);
        scalarOut[1].add (right[i]);
    }
    for (int channel = 0; channel < 2; ++channel)
    {
        before[channel] = vectorIn[channel].combinedWith (scalarIn[channel]);
        after[channel] = vectorOut[channel].combinedWith (scalarOut[channel]);
    }
}
} // namespace corvane::gain
