#include "instruments/guitar/RealFft.h"

#include "dsp/simd/WideKernels.h"

#include <cmath>

namespace corvane::guitar
{
namespace
{
/** Bins from..to − 1 of the forward untangling: with Z the transform, the evens' spectrum is
    (Z[k] + conj Z[M − k]) / 2 and the odds' (Z[k] − conj Z[M − k]) / 2i; X[k] = evens +
    e^(−2 pi i k / N) odds. */
void untangleForward (const double* z, const double* cosines, const double* sines, int half, int from, int to,
                      float* out)
{
    for (int k = from; k < to; ++k)
    {
        const double aRe = z[2 * k], aIm = z[2 * k + 1], bRe = z[2 * (half - k)], bIm = z[2 * (half - k) + 1];
        const double evenRe = 0.5 * (aRe + bRe), evenIm = 0.5 * (aIm - bIm);
        const double oddRe = 0.5 * (aIm + bIm), oddIm = -0.5 * (aRe - bRe);
        const double c = cosines[k], s = sines[k];
        out[2 * k] = (float) (evenRe + c * oddRe - s * oddIm);
        out[2 * k + 1] = (float) (evenIm + c * oddIm + s * oddRe);
    }
}

/** Bins from..to − 1 (from ≥ 1) of the inverse's tangling: the evens' spectrum is (X[k] + conj
    X[M − k]) / 2, the odds' (X[k] − conj X[M − k]) / 2 turned back by e^(2 pi i k / N); their
    transform is evens + i odds, placed conjugated and bit-reversed so a forward transform inverts
    it. */
template <typename Value>
void tangleInverse (const Value* x, const double* cosines, const double* sines, const std::uint32_t* reversed,
                    int half, int from, int to, double scale, double* z)
{
    for (int k = from; k < to; ++k)
    {
        const double aRe = x[2 * k], aIm = k == 0 ? 0.0 : x[2 * k + 1];
        const double bRe = x[2 * (half - k)], bIm = k == 0 ? 0.0 : x[2 * (half - k) + 1];
        const double evenRe = aRe + bRe, evenIm = aIm - bIm;
        const double diffRe = aRe - bRe, diffIm = aIm + bIm;
        // The difference turned back: × conj (e^(-2 pi i k / N)).
        const double c = cosines[k], s = sines[k];
        const double oddRe = diffRe * c + diffIm * s, oddIm = diffIm * c - diffRe * s;
        const auto at = 2 * (size_t) reversed[k];
        z[at] = (evenRe - oddIm) * scale;
        z[at + 1] = -(evenIm + oddRe) * scale;
    }
}

#if CORVANE_DSP_WIDE
/** (t0, t0, t1, t1) of a table's entries k and k + 1. */
CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE __m256d pairOf (const double* table, int k)
{
    return _mm256_permute4x64_pd (_mm256_castpd128_pd256 (_mm_loadu_pd (table + k)), 0x50);
}

/** Z[M − k] and Z[M − k − 1] as (re, im, re, im), the first one low. */
CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE __m256d mirrored (__m256d lowFirst)
{
    return _mm256_permute2f128_pd (lowFirst, lowFirst, 0x01);
}

/** Two bins a step, the same operations in the same order as untangleForward: its bits. */
CORVANE_DSP_TARGET_AVX2 void untangleForwardWide (const double* z, const double* cosines, const double* sines,
                                                  int half, float* out)
{
    const auto halves = _mm256_set1_pd (0.5);
    const auto signs = _mm256_setr_pd (0.5, -0.5, 0.5, -0.5);
    int k = 1;
    for (; k + 1 < half; k += 2)
    {
        const auto a = _mm256_loadu_pd (z + 2 * k);
        const auto b = mirrored (_mm256_loadu_pd (z + 2 * (half - k - 1)));
        const auto sum = _mm256_add_pd (a, b), difference = _mm256_sub_pd (a, b);
        // (evenRe, evenIm) = ½ (aRe + bRe, aIm − bIm); (oddRe, oddIm) = (½ (aIm + bIm), −½ (aRe − bRe)).
        const auto even = _mm256_mul_pd (halves, _mm256_blend_pd (sum, difference, 0xa));
        const auto odd = _mm256_mul_pd (
            signs, _mm256_blend_pd (_mm256_permute_pd (sum, 0x5), _mm256_permute_pd (difference, 0x5), 0xa));
        const auto turned = _mm256_add_pd (even, _mm256_mul_pd (pairOf (cosines, k), odd));
        const auto result =
            _mm256_addsub_pd (turned, _mm256_mul_pd (pairOf (sines, k), _mm256_permute_pd (odd, 0x5)));
        _mm_storeu_ps (out + 2 * k, _mm256_cvtpd_ps (result));
    }
    untangleForward (z, cosines, sines, half, k, half, out);
}

/** Two bins a step, the same operations in the same order as tangleInverse: its bits. */
CORVANE_DSP_TARGET_AVX2 void tangleInverseWide (const float* x, const double* cosines, const double* sines,
                                                const std::uint32_t* reversed, int half, double scale,
                                                double* z)
{
    const auto negate = _mm256_set1_pd (-0.0);
    const auto scales = _mm256_setr_pd (scale, -scale, scale, -scale);
    int k = 1;
    for (; k + 1 < half; k += 2)
    {
        const auto a = _mm256_cvtps_pd (_mm_loadu_ps (x + 2 * k));
        const auto b = mirrored (_mm256_cvtps_pd (_mm_loadu_ps (x + 2 * (half - k - 1))));
        const auto sum = _mm256_add_pd (a, b), difference = _mm256_sub_pd (a, b);
        // (evenRe, evenIm) = (aRe + bRe, aIm − bIm); (diffRe, diffIm) = (aRe − bRe, aIm + bIm).
        const auto even = _mm256_blend_pd (sum, difference, 0xa);
        const auto diff = _mm256_blend_pd (difference, sum, 0xa);
        // (diffRe c + diffIm s, diffIm c − diffRe s), adding the negated turn where it subtracts.
        const auto byCosine = _mm256_mul_pd (diff, pairOf (cosines, k));
        const auto bySine = _mm256_mul_pd (_mm256_permute_pd (diff, 0x5), pairOf (sines, k));
        const auto odd = _mm256_addsub_pd (byCosine, _mm256_xor_pd (bySine, negate));
        // ((evenRe − oddIm) scale, −(evenIm + oddRe) scale).
        const auto result = _mm256_mul_pd (_mm256_addsub_pd (even, _mm256_permute_pd (odd, 0x5)), scales);
        _mm_storeu_pd (z + 2 * (size_t) reversed[k], _mm256_castpd256_pd128 (result));
        _mm_storeu_pd (z + 2 * (size_t) reversed[k + 1], _mm256_extractf128_pd (result, 1));
    }
    tangleInverse (x, cosines, sines, reversed, half, k, half, scale, z);
}
#endif
} // namespace

void RealFft::prepare (int points)
{
    half = points / 2;
    complexFft.prepare ((std::uint64_t) half);
    reversed.resize ((size_t) half);
    for (int i = 0; i < half; ++i)
        reversed[(size_t) i] = (std::uint32_t) complexFft.reversedIndex ((std::uint64_t) i);
    cosines.resize ((size_t) half);
    sines.resize ((size_t) half);
    for (int k = 0; k < half; ++k)
    {
        const auto angle = -2.0 * 3.14159265358979323846 * k / points;
        cosines[(size_t) k] = std::cos (angle);
        sines[(size_t) k] = std::sin (angle);
    }
}

void RealFft::forward (const float* firstHalf, const float* secondHalf, Work* work,
                       std::complex<float>* bins) const
{
    // Gathered in bit-reversed order, sparing the transform its reorder pass: the reversal is its
    // own inverse, so slot i takes pair reversed[i], from the first half when i is even.
    const auto quarter = (std::uint32_t) (half / 2);
    for (int i = 0; i + 1 < half; i += 2)
    {
        const auto n = reversed[(size_t) i];
        work[i] = { firstHalf[2 * n], firstHalf[2 * n + 1] };
        const auto m = reversed[(size_t) (i + 1)] - quarter;
        work[i + 1] = secondHalf != nullptr ? Work (secondHalf[2 * m], secondHalf[2 * m + 1]) : Work();
    }
    complexFft.forwardFromReversed (work, (size_t) half);

    const auto* z = reinterpret_cast<const double*> (work);
    auto* out = reinterpret_cast<float*> (bins);
    out[0] = (float) (z[0] + z[1]);
    out[1] = 0.0f;
    out[2 * half] = (float) (z[0] - z[1]);
    out[2 * half + 1] = 0.0f;
#if CORVANE_DSP_WIDE
    if (dsp::simd::hasAvx2())
    {
        untangleForwardWide (z, cosines.data(), sines.data(), half, out);
        return;
    }
#endif
    untangleForward (z, cosines.data(), sines.data(), half, 1, half, out);
}

void RealFft::inverse (const std::complex<double>* bins, Work* work) const
{
    auto* z = reinterpret_cast<double*> (work);
    tangleInverse (reinterpret_cast<const double*> (bins), cosines.data(), sines.data(), reversed.data(),
                   half, 0, half, 0.5 / half, z);
    complexFft.forwardFromReversed (work, (size_t) half);
}

void RealFft::inverse (const std::complex<float>* bins, Work* work) const
{
    const auto* x = reinterpret_cast<const float*> (bins);
    auto* z = reinterpret_cast<double*> (work);
    const auto scale = 0.5 / half;
    tangleInverse (x, cosines.data(), sines.data(), reversed.data(), half, 0, 1, scale, z);
#if CORVANE_DSP_WIDE
    if (dsp::simd::hasAvx2())
        tangleInverseWide (x, cosines.data(), sines.data(), reversed.data(), half, scale, z);
    else
#endif
        tangleInverse (x, cosines.data(), sines.data(), reversed.data(), half, 1, half, scale, z);
    complexFft.forwardFromReversed (work, (size_t) half);
}
} // namespace corvane::guitar
