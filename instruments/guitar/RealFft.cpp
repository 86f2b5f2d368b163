#include "instruments/guitar/RealFft.h"

#include "dsp/simd/WideKernels.h"

#include <cmath>

namespace corvane::guitar
{
namespace
{
constexpr double pi = 3.14159265358979323846;

/** (a + b, a − b) of the values at a and b. */
void addSubtract (float* re, float* im, int a, int b)
{
    const float ar = re[a], ai = im[a], br = re[b], bi = im[b];
    re[a] = ar + br;
    im[a] = ai + bi;
    re[b] = ar - br;
    im[b] = ai - bi;
}

/** The first two stages' factors are 1 and -i: taken as adds, they round nowhere. */
void firstStagesBaseline (float* re, float* im, int half)
{
    for (int m = 0; m < half; m += 2)
        addSubtract (re, im, m, m + 1);
    if (half < 4)
        return;
    for (int m = 0; m < half; m += 4)
    {
        addSubtract (re, im, m, m + 2);
        const float ar = re[m + 1], ai = im[m + 1], br = re[m + 3], bi = im[m + 3];
        re[m + 1] = ar + bi;
        im[m + 1] = ai - br;
        re[m + 3] = ar - bi;
        im[m + 3] = ai + br;
    }
}

/** One butterfly stage of the given span: t = w·b, then a + t and a − t. */
void stageBaseline (float* re, float* im, int half, int span, const float* wr, const float* wi)
{
    for (int g = 0; g < half; g += 2 * span)
        for (int j = 0; j < span; ++j)
        {
            const auto a = g + j, b = a + span;
            const float tr = wr[j] * re[b] - wi[j] * im[b];
            const float ti = wr[j] * im[b] + wi[j] * re[b];
            const float ar = re[a], ai = im[a];
            re[a] = ar + tr;
            im[a] = ai + ti;
            re[b] = ar - tr;
            im[b] = ai - ti;
        }
}

/** A frequency-split stage of the given span: a + b, then (a − b)·w. */
void stageAfterBaseline (float* re, float* im, int half, int span, const float* wr, const float* wi)
{
    for (int g = 0; g < half; g += 2 * span)
        for (int j = 0; j < span; ++j)
        {
            const auto a = g + j, b = a + span;
            const float dr = re[a] - re[b], di = im[a] - im[b];
            re[a] = re[a] + re[b];
            im[a] = im[a] + im[b];
            re[b] = dr * wr[j] - di * wi[j];
            im[b] = dr * wi[j] + di * wr[j];
        }
}

/** The frequency-split stages of spans 2 and 1, whose factors 1 and -i are taken as adds. */
void lastStagesBaseline (float* re, float* im, int half)
{
    if (half >= 4)
        for (int m = 0; m < half; m += 4)
        {
            addSubtract (re, im, m, m + 2);
            const float ar = re[m + 1], ai = im[m + 1], br = re[m + 3], bi = im[m + 3];
            re[m + 1] = ar + br;
            im[m + 1] = ai + bi;
            re[m + 3] = ai - bi;
            im[m + 3] = br - ar;
        }
    for (int m = 0; m < half; m += 2)
        addSubtract (re, im, m, m + 1);
}

/** Bins from..to − 1 of the forward untangling: with Z the transform, the evens' spectrum is
    (Z[k] + conj Z[M − k]) / 2 and the odds' (Z[k] − conj Z[M − k]) / 2i; X[k] = evens +
    e^(−2 pi i k / N) odds. */
void untangleForward (const float* re, const float* im, const float* cosines, const float* sines, int half,
                      int from, int to, float* out)
{
    for (int k = from; k < to; ++k)
    {
        const float aRe = re[k], aIm = im[k], bRe = re[half - k], bIm = im[half - k];
        const float evenRe = 0.5f * (aRe + bRe), evenIm = 0.5f * (aIm - bIm);
        const float oddRe = 0.5f * (aIm + bIm), oddIm = -0.5f * (aRe - bRe);
        const float c = cosines[k], s = sines[k];
        out[2 * k] = (evenRe + c * oddRe) - s * oddIm;
        out[2 * k + 1] = (evenIm + c * oddIm) + s * oddRe;
    }
}

/** Bins from..to − 1 of the inverse's tangling: the evens' spectrum is (X[k] + conj X[M − k]) / 2,
    the odds' (X[k] − conj X[M − k]) / 2 turned back by e^(2 pi i k / N); their transform is evens +
    i odds, placed conjugated so a forward transform inverts it. */
template <typename Value>
void tangleInverse (const Value* x, const float* cosines, const float* sines, int half, int from, int to,
                    float scale, float* re, float* im)
{
    for (int k = from; k < to; ++k)
    {
        const float aRe = (float) x[2 * k], aIm = k == 0 ? 0.0f : (float) x[2 * k + 1];
        const float bRe = (float) x[2 * (half - k)], bIm = k == 0 ? 0.0f : (float) x[2 * (half - k) + 1];
        const float evenRe = aRe + bRe, evenIm = aIm - bIm;
        const float diffRe = aRe - bRe, diffIm = aIm + bIm;
        // The difference turned back: × conj (e^(-2 pi i k / N)).
        const float c = cosines[k], s = sines[k];
        const float oddRe = diffRe * c + diffIm * s, oddIm = diffIm * c - diffRe * s;
        re[k] = (evenRe - oddIm) * scale;
        im[k] = (evenIm + oddRe) * -scale;
    }
}

#if CORVANE_DSP_WIDE
/** Eight lanes in reverse order. */
CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE __m256 reversedLanes (__m256 v)
{
    return _mm256_permutevar8x32_ps (v, _mm256_setr_epi32 (7, 6, 5, 4, 3, 2, 1, 0));
}

/** (a + b, a − b) of each pair of neighbouring lanes: the span-1 stage, whose factor is 1. */
CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE void addSubtractNeighbours (__m256& r, __m256& i)
{
    const auto sr = _mm256_permute_ps (r, 0xb1), si = _mm256_permute_ps (i, 0xb1);
    r = _mm256_blend_ps (_mm256_add_ps (r, sr), _mm256_sub_ps (sr, r), 0xaa);
    i = _mm256_blend_ps (_mm256_add_ps (i, si), _mm256_sub_ps (si, i), 0xaa);
}

/** The first three stages on each block of eight, in registers: the baseline's operations lane by
    lane. */
CORVANE_DSP_TARGET_AVX2 void firstStagesWide (float* re, float* im, int half, const float* wr4,
                                              const float* wi4)
{
    const auto wr = _mm256_broadcast_ps (reinterpret_cast<const __m128*> (wr4));
    const auto wi = _mm256_broadcast_ps (reinterpret_cast<const __m128*> (wi4));
    for (int m = 0; m < half; m += 8)
    {
        auto r = _mm256_loadu_ps (re + m), i = _mm256_loadu_ps (im + m);
        // Span 1.
        addSubtractNeighbours (r, i);
        // Span 2: the factor 1 on lanes 0 and 2, -i on lanes 1 and 3 of each half.
        {
            const auto sr = _mm256_permute_ps (r, 0x4e), si = _mm256_permute_ps (i, 0x4e);
            const auto firstR = _mm256_blend_ps (_mm256_add_ps (r, sr), _mm256_add_ps (r, si), 0x22);
            const auto secondR = _mm256_blend_ps (_mm256_sub_ps (sr, r), _mm256_sub_ps (sr, i), 0x88);
            const auto firstI = _mm256_blend_ps (_mm256_add_ps (i, si), _mm256_sub_ps (i, sr), 0x22);
            const auto secondI = _mm256_blend_ps (_mm256_sub_ps (si, i), _mm256_add_ps (si, r), 0x88);
            r = _mm256_blend_ps (firstR, secondR, 0xcc);
            i = _mm256_blend_ps (firstI, secondI, 0xcc);
        }
        // Span 4: the low half against the high half.
        {
            const auto ar = _mm256_permute2f128_ps (r, r, 0x00), ai = _mm256_permute2f128_ps (i, i, 0x00);
            const auto br = _mm256_permute2f128_ps (r, r, 0x11), bi = _mm256_permute2f128_ps (i, i, 0x11);
            const auto tr = _mm256_sub_ps (_mm256_mul_ps (wr, br), _mm256_mul_ps (wi, bi));
            const auto ti = _mm256_add_ps (_mm256_mul_ps (wr, bi), _mm256_mul_ps (wi, br));
            r = _mm256_blend_ps (_mm256_add_ps (ar, tr), _mm256_sub_ps (ar, tr), 0xf0);
            i = _mm256_blend_ps (_mm256_add_ps (ai, ti), _mm256_sub_ps (ai, ti), 0xf0);
        }
        _mm256_storeu_ps (re + m, r);
        _mm256_storeu_ps (im + m, i);
    }
}

/** t = w·b, then a + t into a and a − t into b, eight lanes. */
CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE void butterfly (__m256 wr, __m256 wi, __m256& ar, __m256& ai,
                                                           __m256& br, __m256& bi)
{
    const auto tr = _mm256_sub_ps (_mm256_mul_ps (wr, br), _mm256_mul_ps (wi, bi));
    const auto ti = _mm256_add_ps (_mm256_mul_ps (wr, bi), _mm256_mul_ps (wi, br));
    br = _mm256_sub_ps (ar, tr);
    bi = _mm256_sub_ps (ai, ti);
    ar = _mm256_add_ps (ar, tr);
    ai = _mm256_add_ps (ai, ti);
}

/** For each group of the given size and each eight places j below step in it, the four values at
    j, j + step, j + 2·step and j + 3·step loaded, worked on by turn (j, real parts, imaginary
    parts) and stored back: two stages' butterflies in registers, each value loaded and stored
    once for both. */
template <typename Turn>
CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE void onFours (float* re, float* im, int half, int group, int step,
                                                         Turn turn)
{
    for (int g = 0; g < half; g += group)
        for (int j = 0; j < step; j += 8)
        {
            __m256 vr[4], vi[4];
            for (int q = 0; q < 4; ++q)
            {
                vr[q] = _mm256_loadu_ps (re + g + j + q * step);
                vi[q] = _mm256_loadu_ps (im + g + j + q * step);
            }
            turn (j, vr, vi);
            for (int q = 0; q < 4; ++q)
            {
                _mm256_storeu_ps (re + g + j + q * step, vr[q]);
                _mm256_storeu_ps (im + g + j + q * step, vi[q]);
            }
        }
}

/** The stages of span and twice the span together: the time-split stage's operations twice. */
CORVANE_DSP_TARGET_AVX2 void twoStagesWide (float* re, float* im, int half, int span, const float* w1r,
                                            const float* w1i, const float* w2r, const float* w2i)
{
    onFours (re, im, half, 4 * span, span,
             [=] (int j, __m256* vr, __m256* vi) CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_ALWAYS_INLINE
             {
                 const auto ar = _mm256_loadu_ps (w1r + j), ai = _mm256_loadu_ps (w1i + j);
                 butterfly (ar, ai, vr[0], vi[0], vr[1], vi[1]);
                 butterfly (ar, ai, vr[2], vi[2], vr[3], vi[3]);
                 butterfly (_mm256_loadu_ps (w2r + j), _mm256_loadu_ps (w2i + j), vr[0], vi[0], vr[2], vi[2]);
                 butterfly (_mm256_loadu_ps (w2r + j + span), _mm256_loadu_ps (w2i + j + span), vr[1], vi[1],
                            vr[3], vi[3]);
             });
}

/** Eight bins a step from bin 8 on, the same operations in the same order as untangleForward. */
CORVANE_DSP_TARGET_AVX2 void untangleForwardWide (const float* re, const float* im, const float* cosines,
                                                  const float* sines, int half, float* out)
{
    const auto halves = _mm256_set1_ps (0.5f), negativeHalves = _mm256_set1_ps (-0.5f);
    for (int k = 8; k < half; k += 8)
    {
        const auto aRe = _mm256_loadu_ps (re + k), aIm = _mm256_loadu_ps (im + k);
        const auto bRe = reversedLanes (_mm256_loadu_ps (re + half - k - 7));
        const auto bIm = reversedLanes (_mm256_loadu_ps (im + half - k - 7));
        const auto evenRe = _mm256_mul_ps (halves, _mm256_add_ps (aRe, bRe));
        const auto evenIm = _mm256_mul_ps (halves, _mm256_sub_ps (aIm, bIm));
        const auto oddRe = _mm256_mul_ps (halves, _mm256_add_ps (aIm, bIm));
        const auto oddIm = _mm256_mul_ps (negativeHalves, _mm256_sub_ps (aRe, bRe));
        const auto c = _mm256_loadu_ps (cosines + k), s = _mm256_loadu_ps (sines + k);
        const auto outRe =
            _mm256_sub_ps (_mm256_add_ps (evenRe, _mm256_mul_ps (c, oddRe)), _mm256_mul_ps (s, oddIm));
        const auto outIm =
            _mm256_add_ps (_mm256_add_ps (evenIm, _mm256_mul_ps (c, oddIm)), _mm256_mul_ps (s, oddRe));
        const auto low = _mm256_unpacklo_ps (outRe, outIm), high = _mm256_unpackhi_ps (outRe, outIm);
        _mm256_storeu_ps (out + 2 * k, _mm256_permute2f128_ps (low, high, 0x20));
        _mm256_storeu_ps (out + 2 * k + 8, _mm256_permute2f128_ps (low, high, 0x31));
    }
}

/** Real and imaginary parts of eight interleaved bins. */
CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE void parts (const float* bins, __m256& re, __m256& im)
{
    const auto first = _mm256_loadu_ps (bins), second = _mm256_loadu_ps (bins + 8);
    re = _mm256_castpd_ps (
        _mm256_permute4x64_pd (_mm256_castps_pd (_mm256_shuffle_ps (first, second, 0x88)), 0xd8));
    im = _mm256_castpd_ps (
        _mm256_permute4x64_pd (_mm256_castps_pd (_mm256_shuffle_ps (first, second, 0xdd)), 0xd8));
}

/** Eight bins a step from bin 8 on, the same operations in the same order as tangleInverse. */
CORVANE_DSP_TARGET_AVX2 void tangleInverseWide (const float* x, const float* cosines, const float* sines,
                                                int half, float scale, float* re, float* im)
{
    const auto scales = _mm256_set1_ps (scale), negativeScales = _mm256_set1_ps (-scale);
    for (int k = 8; k < half; k += 8)
    {
        __m256 aRe, aIm, bRe, bIm;
        parts (x + 2 * k, aRe, aIm);
        parts (x + 2 * (half - k - 7), bRe, bIm);
        bRe = reversedLanes (bRe);
        bIm = reversedLanes (bIm);
        const auto evenRe = _mm256_add_ps (aRe, bRe), evenIm = _mm256_sub_ps (aIm, bIm);
        const auto diffRe = _mm256_sub_ps (aRe, bRe), diffIm = _mm256_add_ps (aIm, bIm);
        const auto c = _mm256_loadu_ps (cosines + k), s = _mm256_loadu_ps (sines + k);
        const auto oddRe = _mm256_add_ps (_mm256_mul_ps (diffRe, c), _mm256_mul_ps (diffIm, s));
        const auto oddIm = _mm256_sub_ps (_mm256_mul_ps (diffIm, c), _mm256_mul_ps (diffRe, s));
        _mm256_storeu_ps (re + k, _mm256_mul_ps (_mm256_sub_ps (evenRe, oddIm), scales));
        _mm256_storeu_ps (im + k, _mm256_mul_ps (_mm256_add_ps (evenIm, oddRe), negativeScales));
    }
}

/** a + b into a and (a − b)·w into b, eight lanes. */
CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE void butterflyAfter (__m256 wr, __m256 wi, __m256& ar, __m256& ai,
                                                                __m256& br, __m256& bi)
{
    const auto dr = _mm256_sub_ps (ar, br), di = _mm256_sub_ps (ai, bi);
    ar = _mm256_add_ps (ar, br);
    ai = _mm256_add_ps (ai, bi);
    br = _mm256_sub_ps (_mm256_mul_ps (dr, wr), _mm256_mul_ps (di, wi));
    bi = _mm256_add_ps (_mm256_mul_ps (dr, wi), _mm256_mul_ps (di, wr));
}

/** A stage of span 8 or more, eight butterflies a step, split by time (stageBaseline's operations
    lane by lane) or by frequency (stageAfterBaseline's). */
template <bool byFrequency>
CORVANE_DSP_TARGET_AVX2 void stageWide (float* re, float* im, int half, int span, const float* wr,
                                        const float* wi)
{
    for (int g = 0; g < half; g += 2 * span)
        for (int j = 0; j < span; j += 8)
        {
            const auto a = g + j, b = a + span;
            auto ar = _mm256_loadu_ps (re + a), ai = _mm256_loadu_ps (im + a);
            auto br = _mm256_loadu_ps (re + b), bi = _mm256_loadu_ps (im + b);
            const auto cr = _mm256_loadu_ps (wr + j), ci = _mm256_loadu_ps (wi + j);
            if constexpr (byFrequency)
                butterflyAfter (cr, ci, ar, ai, br, bi);
            else
                butterfly (cr, ci, ar, ai, br, bi);
            _mm256_storeu_ps (re + a, ar);
            _mm256_storeu_ps (im + a, ai);
            _mm256_storeu_ps (re + b, br);
            _mm256_storeu_ps (im + b, bi);
        }
}

/** The frequency-split stages of span and half the span together: the frequency-split stage's operations
    twice. */
CORVANE_DSP_TARGET_AVX2 void twoStagesAfterWide (float* re, float* im, int half, int span, const float* w1r,
                                                 const float* w1i, const float* w2r, const float* w2i)
{
    const auto quarter = span / 2;
    onFours (re, im, half, 2 * span, quarter,
             [=] (int j, __m256* vr, __m256* vi) CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_ALWAYS_INLINE
             {
                 butterflyAfter (_mm256_loadu_ps (w1r + j), _mm256_loadu_ps (w1i + j), vr[0], vi[0], vr[2],
                                 vi[2]);
                 butterflyAfter (_mm256_loadu_ps (w1r + j + quarter), _mm256_loadu_ps (w1i + j + quarter),
                                 vr[1], vi[1], vr[3], vi[3]);
                 const auto br = _mm256_loadu_ps (w2r + j), bi = _mm256_loadu_ps (w2i + j);
                 butterflyAfter (br, bi, vr[0], vi[0], vr[1], vi[1]);
                 butterflyAfter (br, bi, vr[2], vi[2], vr[3], vi[3]);
             });
}

/** The frequency-split stages of spans 4, 2 and 1 on each block of eight, in registers:
    lastStagesBaseline's operations lane by lane. */
CORVANE_DSP_TARGET_AVX2 void lastStagesWide (float* re, float* im, int half, const float* wr4,
                                             const float* wi4)
{
    const auto wr = _mm256_broadcast_ps (reinterpret_cast<const __m128*> (wr4));
    const auto wi = _mm256_broadcast_ps (reinterpret_cast<const __m128*> (wi4));
    for (int m = 0; m < half; m += 8)
    {
        auto r = _mm256_loadu_ps (re + m), i = _mm256_loadu_ps (im + m);
        // Span 4: the low half against the high half.
        {
            auto ar = _mm256_permute2f128_ps (r, r, 0x00), ai = _mm256_permute2f128_ps (i, i, 0x00);
            auto br = _mm256_permute2f128_ps (r, r, 0x11), bi = _mm256_permute2f128_ps (i, i, 0x11);
            butterflyAfter (wr, wi, ar, ai, br, bi);
            r = _mm256_blend_ps (ar, br, 0xf0);
            i = _mm256_blend_ps (ai, bi, 0xf0);
        }
        // Span 2: sums on lanes 0 and 1 of each half, the difference on lane 2 and the difference
        // turned by -i on lane 3.
        {
            const auto sr = _mm256_permute_ps (r, 0x4e), si = _mm256_permute_ps (i, 0x4e);
            const auto nextR =
                _mm256_blend_ps (_mm256_blend_ps (_mm256_add_ps (r, sr), _mm256_sub_ps (sr, r), 0x44),
                                 _mm256_sub_ps (si, i), 0x88);
            const auto nextI =
                _mm256_blend_ps (_mm256_blend_ps (_mm256_add_ps (i, si), _mm256_sub_ps (si, i), 0x44),
                                 _mm256_sub_ps (r, sr), 0x88);
            r = nextR;
            i = nextI;
        }
        // Span 1.
        addSubtractNeighbours (r, i);
        _mm256_storeu_ps (re + m, r);
        _mm256_storeu_ps (im + m, i);
    }
}

/** Eight samples a step: four real parts, each followed by its negated imaginary part, gathered
    from their bit-reversed places and added as sample () gives them. */
CORVANE_DSP_TARGET_AVX2 int addSamplesWide (const float* re, const float* im, const std::uint32_t* reversed,
                                            int from, int count, float* out)
{
    const auto negate = _mm_set1_ps (-0.0f);
    int i = 0;
    for (; i + 8 <= count; i += 8)
    {
        const auto* at = reversed + ((from + i) >> 1);
        const auto real = _mm_setr_ps (re[at[0]], re[at[1]], re[at[2]], re[at[3]]);
        const auto imaginary = _mm_xor_ps (_mm_setr_ps (im[at[0]], im[at[1]], im[at[2]], im[at[3]]), negate);
        const auto samples = _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_unpacklo_ps (real, imaginary)),
                                                   _mm_unpackhi_ps (real, imaginary), 1);
        _mm256_storeu_ps (out + i, _mm256_add_ps (_mm256_loadu_ps (out + i), samples));
    }
    return i;
}
#endif
} // namespace

void RealFft::prepare (int points)
{
    half = points / 2;
    int bits = 0;
    while ((1 << bits) < half)
        ++bits;
    reversed.resize ((size_t) half);
    for (int i = 0; i < half; ++i)
    {
        std::uint32_t r = 0;
        for (int b = 0; b < bits; ++b)
            r |= (std::uint32_t) ((i >> b) & 1) << (bits - 1 - b);
        reversed[(size_t) i] = r;
    }
    cosines.resize ((size_t) half);
    sines.resize ((size_t) half);
    for (int k = 0; k < half; ++k)
    {
        const auto angle = -2.0 * pi * k / points;
        cosines[(size_t) k] = (float) std::cos (angle);
        sines[(size_t) k] = (float) std::sin (angle);
    }
    stageCosines.clear();
    stageSines.clear();
    for (int span = 4; span < half; span *= 2)
        for (int j = 0; j < span; ++j)
        {
            const auto angle = -pi * j / span;
            stageCosines.push_back ((float) std::cos (angle));
            stageSines.push_back ((float) std::sin (angle));
        }
}

void RealFft::butterflies (float* re, float* im) const
{
#if CORVANE_DSP_WIDE
    if (half >= 8 && dsp::simd::hasAvx2())
    {
        firstStagesWide (re, im, half, stageCosines.data(), stageSines.data());
        // A stage's factors start at span − 4 in the tables.
        int span = 8;
        for (; 2 * span < half; span *= 4)
            twoStagesWide (re, im, half, span, stageCosines.data() + span - 4, stageSines.data() + span - 4,
                           stageCosines.data() + 2 * span - 4, stageSines.data() + 2 * span - 4);
        if (span < half)
            stageWide<false> (re, im, half, span, stageCosines.data() + span - 4,
                              stageSines.data() + span - 4);
        return;
    }
#endif
    firstStagesBaseline (re, im, half);
    size_t at = 0;
    for (int span = 4; span < half; at += (size_t) span, span *= 2)
        stageBaseline (re, im, half, span, stageCosines.data() + at, stageSines.data() + at);
}

void RealFft::butterfliesAfter (float* re, float* im) const
{
#if CORVANE_DSP_WIDE
    if (half >= 8 && dsp::simd::hasAvx2())
    {
        // A stage's factors start at span − 4 in the tables.
        int span = half / 2;
        for (; span >= 16; span /= 4)
            twoStagesAfterWide (re, im, half, span, stageCosines.data() + span - 4,
                                stageSines.data() + span - 4, stageCosines.data() + span / 2 - 4,
                                stageSines.data() + span / 2 - 4);
        if (span == 8)
            stageWide<true> (re, im, half, span, stageCosines.data() + span - 4,
                             stageSines.data() + span - 4);
        lastStagesWide (re, im, half, stageCosines.data(), stageSines.data());
        return;
    }
#endif
    for (int span = half / 2; span >= 4; span /= 2)
        stageAfterBaseline (re, im, half, span, stageCosines.data() + span - 4, stageSines.data() + span - 4);
    lastStagesBaseline (re, im, half);
}

void RealFft::forward (const float* firstHalf, const float* secondHalf, Work* work,
                       std::complex<float>* bins) const
{
    auto* re = reinterpret_cast<float*> (work);
    auto* im = re + half;
    // Gathered in bit-reversed order, sparing the transform a reorder pass: the reversal is its own
    // inverse, so slot i takes pair reversed[i], from the first half when i is even.
    const auto quarter = (std::uint32_t) (half / 2);
    for (int i = 0; i + 1 < half; i += 2)
    {
        const auto n = reversed[(size_t) i];
        re[i] = firstHalf[2 * n];
        im[i] = firstHalf[2 * n + 1];
        const auto m = reversed[(size_t) (i + 1)] - quarter;
        re[i + 1] = secondHalf != nullptr ? secondHalf[2 * m] : 0.0f;
        im[i + 1] = secondHalf != nullptr ? secondHalf[2 * m + 1] : 0.0f;
    }
    butterflies (re, im);

    auto* out = reinterpret_cast<float*> (bins);
    out[0] = re[0] + im[0];
    out[1] = 0.0f;
    out[2 * half] = re[0] - im[0];
    out[2 * half + 1] = 0.0f;
#if CORVANE_DSP_WIDE
    if (half >= 16 && dsp::simd::hasAvx2())
    {
        untangleForward (re, im, cosines.data(), sines.data(), half, 1, 8, out);
        untangleForwardWide (re, im, cosines.data(), sines.data(), half, out);
        return;
    }
#endif
    untangleForward (re, im, cosines.data(), sines.data(), half, 1, half, out);
}

void RealFft::inverse (const std::complex<float>* bins, Work* work) const
{
    const auto* x = reinterpret_cast<const float*> (bins);
    auto* re = reinterpret_cast<float*> (work);
    auto* im = re + half;
    const auto scale = 0.5f / (float) half;
#if CORVANE_DSP_WIDE
    if (half >= 16 && dsp::simd::hasAvx2())
    {
        tangleInverse (x, cosines.data(), sines.data(), half, 0, 8, scale, re, im);
        tangleInverseWide (x, cosines.data(), sines.data(), half, scale, re, im);
    }
    else
#endif
        tangleInverse (x, cosines.data(), sines.data(), half, 0, half, scale, re, im);
    butterfliesAfter (re, im);
}

void RealFft::inverse (const std::complex<double>* bins, Work* work) const
{
    auto* re = reinterpret_cast<float*> (work);
    tangleInverse (reinterpret_cast<const double*> (bins), cosines.data(), sines.data(), half, 0, half,
                   0.5f / (float) half, re, re + half);
    butterfliesAfter (re, re + half);
}

void RealFft::addSamples (const Work* work, int from, int count, float* out) const
{
    int i = 0;
#if CORVANE_DSP_WIDE
    if (dsp::simd::hasAvx2())
    {
        const auto* re = reinterpret_cast<const float*> (work);
        i = addSamplesWide (re, re + half, reversed.data(), from, count, out);
    }
#endif
    for (; i < count; ++i)
        out[i] += sample (work, from + i);
}
} // namespace corvane::guitar
