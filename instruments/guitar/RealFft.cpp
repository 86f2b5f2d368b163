#include "instruments/guitar/RealFft.h"

#include <cmath>

namespace corvane::guitar
{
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

    // With Z the transform, the evens' spectrum is (Z[k] + conj Z[M - k]) / 2 and the odds'
    // (Z[k] - conj Z[M - k]) / 2i; X[k] = evens + e^(-2 pi i k / N) odds.
    const auto* z = reinterpret_cast<const double*> (work);
    auto* out = reinterpret_cast<float*> (bins);
    out[0] = (float) (z[0] + z[1]);
    out[1] = 0.0f;
    out[2 * half] = (float) (z[0] - z[1]);
    out[2 * half + 1] = 0.0f;
    for (int k = 1; k < half; ++k)
    {
        const double aRe = z[2 * k], aIm = z[2 * k + 1], bRe = z[2 * (half - k)], bIm = z[2 * (half - k) + 1];
        const double evenRe = 0.5 * (aRe + bRe), evenIm = 0.5 * (aIm - bIm);
        const double oddRe = 0.5 * (aIm + bIm), oddIm = -0.5 * (aRe - bRe);
        const double c = cosines[(size_t) k], s = sines[(size_t) k];
        out[2 * k] = (float) (evenRe + c * oddRe - s * oddIm);
        out[2 * k + 1] = (float) (evenIm + c * oddIm + s * oddRe);
    }
}

void RealFft::inverse (const std::complex<double>* bins, Work* work) const
{
    inverseOf (bins, work);
}

void RealFft::inverse (const std::complex<float>* bins, Work* work) const
{
    inverseOf (bins, work);
}

template <typename Bin>
void RealFft::inverseOf (const Bin* bins, Work* work) const
{
    // The evens' spectrum is (X[k] + conj X[M - k]) / 2, the odds' (X[k] - conj X[M - k]) / 2
    // turned back by e^(2 pi i k / N); their transform is evens + i odds. It is placed conjugated
    // and bit-reversed, so a forward transform inverts it.
    const auto scale = 0.5 / half;
    const auto* x = reinterpret_cast<const typename Bin::value_type*> (bins);
    auto* z = reinterpret_cast<double*> (work);
    for (int k = 0; k < half; ++k)
    {
        const double aRe = x[2 * k], aIm = k == 0 ? 0.0 : x[2 * k + 1];
        const double bRe = x[2 * (half - k)], bIm = k == 0 ? 0.0 : x[2 * (half - k) + 1];
        const double evenRe = aRe + bRe, evenIm = aIm - bIm;
        const double diffRe = aRe - bRe, diffIm = aIm + bIm;
        // The difference turned back: × conj (e^(-2 pi i k / N)).
        const double c = cosines[(size_t) k], s = sines[(size_t) k];
        const double oddRe = diffRe * c + diffIm * s, oddIm = diffIm * c - diffRe * s;
        const auto at = 2 * (size_t) reversed[(size_t) k];
        z[at] = (evenRe - oddIm) * scale;
        z[at + 1] = -(evenIm + oddRe) * scale;
    }
    complexFft.forwardFromReversed (work, (size_t) half);
}
} // namespace corvane::guitar
