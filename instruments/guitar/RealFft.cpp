#include "instruments/guitar/RealFft.h"

#include "dsp/simd/WideKernels.h"
#include "instruments/guitar/SpectrumSums.h"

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

/** The first frequency-split stage reads the samples where they are: pair n of the first half
    (even sample, odd sample) is value n, of the second half (zeros when null) value n + half / 2. */
void loadPairs (const float* firstHalf, const float* secondHalf, int half, float* re, float* im)
{
    const auto quarter = half / 2;
    for (int n = 0; n < quarter; ++n)
    {
        re[n] = firstHalf[2 * n];
        im[n] = firstHalf[2 * n + 1];
        re[n + quarter] = secondHalf != nullptr ? secondHalf[2 * n] : 0.0f;
        im[n + quarter] = secondHalf != nullptr ? secondHalf[2 * n + 1] : 0.0f;
    }
}

/** Slot s of the forward untangling, p its partner: with Z the transform, bin k = rev (s) in slot s
    and bin M − k in slot p, the evens' spectrum is (Z[k] + conj Z[M − k]) / 2 and the odds'
    (Z[k] − conj Z[M − k]) / 2i; X[k] = evens + e^(−2 pi i k / N) odds, c and s its factor's parts
    in slot order. */
void untangleSlot (const float* re, const float* im, const float* cosines, const float* sines, int half,
                   int s, int p, float* out)
{
    const float aRe = re[s], aIm = im[s], bRe = re[p], bIm = im[p];
    const float evenRe = 0.5f * (aRe + bRe), evenIm = 0.5f * (aIm - bIm);
    const float oddRe = 0.5f * (aIm + bIm), oddIm = -0.5f * (aRe - bRe);
    const float c = cosines[s], t = sines[s];
    const auto at = spectra::place (half + 1, s);
    out[at.re] = (evenRe + c * oddRe) - t * oddIm;
    out[at.im] = (evenIm + c * oddIm) + t * oddRe;
}

/** Bins 0 and M from slot 0's value, whose real part sums the even samples and whose imaginary
    part sums the odd ones. */
void finishEnds (float re0, float im0, int half, float* out)
{
    const auto first = spectra::place (half + 1, 0);
    out[first.re] = re0 + im0;
    out[first.im] = 0.0f;
    out[2 * half] = re0 - im0;
    out[2 * half + 1] = 0.0f;
}

/** Every slot untangled into bins, the slots of each run [top, 2·top) against their mirror: negating a
    bit-reversed index flips the bits below its top one. Bins 0 and M come from slot 0. */
void untangleSlots (const float* re, const float* im, const float* cosines, const float* sines, int half,
                    float* out)
{
    finishEnds (re[0], im[0], half, out);
    for (int top = 1; top < half; top *= 2)
        for (int s = top; s < 2 * top; ++s)
            untangleSlot (re, im, cosines, sines, half, s, 3 * top - 1 - s, out);
}

/** Slot s of the inverse's tangling, bin k = rev (s) in slot s and bin M − k in slot p: the evens'
    spectrum is (X[k] + conj X[M − k]) / 2, the odds' (X[k] − conj X[M − k]) / 2 turned back by
    e^(2 pi i k / N); their transform is evens + i odds, placed conjugated so a forward transform
    inverts it. Slot 0 pairs bin 0 with bin M, their imaginary parts taken as 0. */
template <typename Value>
void tangleSlot (const Value* x, const float* cosines, const float* sines, int half, int s, int p,
                 float scale, float* re, float* im)
{
    const auto a = spectra::place (half + 1, s), b = spectra::place (half + 1, p);
    const float aRe = (float) x[a.re], aIm = s == 0 ? 0.0f : (float) x[a.im];
    const float bRe = (float) x[b.re], bIm = s == 0 ? 0.0f : (float) x[b.im];
    const float evenRe = aRe + bRe, evenIm = aIm - bIm;
    const float diffRe = aRe - bRe, diffIm = aIm + bIm;
    // The difference turned back: × conj (e^(-2 pi i k / N)).
    const float c = cosines[s], t = sines[s];
    const float oddRe = diffRe * c + diffIm * t, oddIm = diffIm * c - diffRe * t;
    re[s] = (evenRe - oddIm) * scale;
    im[s] = (evenIm + oddRe) * -scale;
}

template <typename Value>
void tangleSlots (const Value* x, const float* cosines, const float* sines, int half, float scale, float* re,
                  float* im)
{
    tangleSlot (x, cosines, sines, half, 0, half, scale, re, im);
    for (int top = 1; top < half; top *= 2)
        for (int s = top; s < 2 * top; ++s)
            tangleSlot (x, cosines, sines, half, s, 3 * top - 1 - s, scale, re, im);
}

/** Pair q of the time-split stage of the given span, t = w·b, then a + t below the span and a − t
    from it on, its real part and its imaginary part. */
inline void finishedPair (const float* re, const float* im, int span, const float* wr, const float* wi, int q,
                          float& outRe, float& outIm)
{
    const auto j = q < span ? q : q - span, a = j, b = j + span;
    const float tr = wr[j] * re[b] - wi[j] * im[b];
    const float ti = wr[j] * im[b] + wi[j] * re[b];
    outRe = q < span ? re[a] + tr : re[a] - tr;
    outIm = q < span ? im[a] + ti : im[a] - ti;
}

#if CORVANE_DSP_WIDE
/** Eight lanes in reverse order. */
CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE __m256 reversedLanes (__m256 v)
{
    return _mm256_permutevar8x32_ps (v, _mm256_setr_epi32 (7, 6, 5, 4, 3, 2, 1, 0));
}

/** Each of the first eight slots' partner: 1 and 2·top − 1 − s within each run [top, 2·top). */
CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE __m256 firstBlockPartners (__m256 v)
{
    return _mm256_permutevar8x32_ps (v, _mm256_setr_epi32 (0, 1, 3, 2, 7, 6, 5, 4));
}

/** −0 on the lanes the mask's bits select, 0 on the others: an xor with it negates those lanes. */
template <int lanes>
CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE __m256 signs()
{
    return _mm256_blend_ps (_mm256_setzero_ps(), _mm256_set1_ps (-0.0f), lanes);
}

/** (a + b, a − b) of each pair of neighbouring lanes: the span-1 stage, whose factor is 1. The
    difference is taken as a + (−b), which rounds as a − b does. */
CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE void addSubtractNeighbours (__m256& r, __m256& i)
{
    const auto odd = signs<0xaa>();
    r = _mm256_add_ps (_mm256_permute_ps (r, 0xb1), _mm256_xor_ps (r, odd));
    i = _mm256_add_ps (_mm256_permute_ps (i, 0xb1), _mm256_xor_ps (i, odd));
}

/** The first three time-split stages on a block of eight in registers: the baseline's operations
    lane by lane, each difference taken as the sum with the negated value, which rounds the same.
    wr and wi hold the span-4 factors in the low half and their negations in the high half. */
CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE void firstStagesBlock (__m256& r, __m256& i, __m256 wr, __m256 wi)
{
    // Span 1.
    addSubtractNeighbours (r, i);
    // Span 2: of each half's (A, B, C, D), A ± C, and B ± D turned by -i.
    {
        const auto firstR = _mm256_permute_ps (r, 0x44), firstI = _mm256_permute_ps (i, 0x44);
        const auto secondR = _mm256_permute_ps (r, 0xee), secondI = _mm256_permute_ps (i, 0xee);
        // Real parts A + C, B + Di, A − C, B − Di; imaginary ones a + c, b − Dr, a − c, b + Dr.
        r = _mm256_add_ps (firstR, _mm256_xor_ps (_mm256_blend_ps (secondR, secondI, 0xaa), signs<0xcc>()));
        i = _mm256_add_ps (firstI, _mm256_xor_ps (_mm256_blend_ps (secondI, secondR, 0xaa), signs<0x66>()));
    }
    // Span 4: the low half against the high half, a + w·b low and a + (−w)·b high.
    {
        const auto ar = _mm256_permute2f128_ps (r, r, 0x00), ai = _mm256_permute2f128_ps (i, i, 0x00);
        const auto br = _mm256_permute2f128_ps (r, r, 0x11), bi = _mm256_permute2f128_ps (i, i, 0x11);
        r = _mm256_add_ps (ar, _mm256_sub_ps (_mm256_mul_ps (wr, br), _mm256_mul_ps (wi, bi)));
        i = _mm256_add_ps (ai, _mm256_add_ps (_mm256_mul_ps (wr, bi), _mm256_mul_ps (wi, br)));
    }
}

/** The span-4 stage's factors, the same four in each half. */
CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE __m256 fourFactors (const float* w4)
{
    return _mm256_broadcast_ps (reinterpret_cast<const __m128*> (w4));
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

/** Real and imaginary parts of eight interleaved pairs. */
CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE void parts (const float* bins, __m256& re, __m256& im)
{
    const auto first = _mm256_loadu_ps (bins), second = _mm256_loadu_ps (bins + 8);
    re = _mm256_castpd_ps (
        _mm256_permute4x64_pd (_mm256_castps_pd (_mm256_shuffle_ps (first, second, 0x88)), 0xd8));
    im = _mm256_castpd_ps (
        _mm256_permute4x64_pd (_mm256_castps_pd (_mm256_shuffle_ps (first, second, 0xdd)), 0xd8));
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

/** The first frequency-split stage, of span half / 2, reading the samples where they are:
    loadPairs then stageAfterBaseline's operations lane by lane. */
CORVANE_DSP_TARGET_AVX2 void firstStageAfterWide (const float* firstHalf, const float* secondHalf, float* re,
                                                  float* im, int half, const float* wr, const float* wi)
{
    const auto span = half / 2;
    for (int j = 0; j < span; j += 8)
    {
        __m256 ar, ai, br = _mm256_setzero_ps(), bi = _mm256_setzero_ps();
        parts (firstHalf + 2 * j, ar, ai);
        if (secondHalf != nullptr)
            parts (secondHalf + 2 * j, br, bi);
        butterflyAfter (_mm256_loadu_ps (wr + j), _mm256_loadu_ps (wi + j), ar, ai, br, bi);
        _mm256_storeu_ps (re + j, ar);
        _mm256_storeu_ps (im + j, ai);
        _mm256_storeu_ps (re + j + span, br);
        _mm256_storeu_ps (im + j + span, bi);
    }
}

/** The frequency-split stages of spans 4, 2 and 1 on a block of eight in registers:
    lastStagesBaseline's operations lane by lane. */
CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE void lastStagesBlock (__m256& r, __m256& i, __m256 wr, __m256 wi)
{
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
}

/** Eight slots of the forward untangling, their partners' values given in the slots' order:
    untangleSlot's operations lane by lane, stored as a block of bins. */
CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE void untangleBlock (__m256 aRe, __m256 aIm, __m256 bRe, __m256 bIm,
                                                               const float* cosines, const float* sines,
                                                               float* out)
{
    const auto halves = _mm256_set1_ps (0.5f), negativeHalves = _mm256_set1_ps (-0.5f);
    const auto evenRe = _mm256_mul_ps (halves, _mm256_add_ps (aRe, bRe));
    const auto evenIm = _mm256_mul_ps (halves, _mm256_sub_ps (aIm, bIm));
    const auto oddRe = _mm256_mul_ps (halves, _mm256_add_ps (aIm, bIm));
    const auto oddIm = _mm256_mul_ps (negativeHalves, _mm256_sub_ps (aRe, bRe));
    const auto c = _mm256_loadu_ps (cosines), s = _mm256_loadu_ps (sines);
    const auto outRe =
        _mm256_sub_ps (_mm256_add_ps (evenRe, _mm256_mul_ps (c, oddRe)), _mm256_mul_ps (s, oddIm));
    const auto outIm =
        _mm256_add_ps (_mm256_add_ps (evenIm, _mm256_mul_ps (c, oddIm)), _mm256_mul_ps (s, oddRe));
    _mm256_storeu_ps (out, outRe);
    _mm256_storeu_ps (out + 8, outIm);
}

/** The last three frequency-split stages and the untangling in one pass: each block of eight meets
    its mirror block in registers, so the values are never stored between them. The first block's
    slots pair among themselves and go one by one. */
CORVANE_DSP_TARGET_AVX2 void lastStagesUntangledWide (float* re, float* im, int half, const float* wr4,
                                                      const float* wi4, const float* cosines,
                                                      const float* sines, float* out)
{
    const auto wr = fourFactors (wr4), wi = fourFactors (wi4);
    const auto finish = [=] (int m, __m256& r, __m256& i) CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_ALWAYS_INLINE
    {
        r = _mm256_loadu_ps (re + m);
        i = _mm256_loadu_ps (im + m);
        lastStagesBlock (r, i, wr, wi);
    };
    __m256 ar, ai, br, bi;
    finish (0, ar, ai);
    // Slots 1..7 against their partners in the same block; slot 0 gives bins 0 and M.
    untangleBlock (ar, ai, firstBlockPartners (ar), firstBlockPartners (ai), cosines, sines, out);
    const auto re0 = _mm256_cvtss_f32 (ar), im0 = _mm256_cvtss_f32 (ai);
    finishEnds (re0, im0, half, out);
    // Slots 8..15 are their own mirror.
    finish (8, ar, ai);
    untangleBlock (ar, ai, reversedLanes (ar), reversedLanes (ai), cosines + 8, sines + 8, out + 16);
    for (int top = 16; top < half; top *= 2)
        for (int s = top; s < top + top / 2; s += 8)
        {
            const auto p = 3 * top - 8 - s;
            finish (s, ar, ai);
            finish (p, br, bi);
            untangleBlock (ar, ai, reversedLanes (br), reversedLanes (bi), cosines + s, sines + s,
                           out + 2 * s);
            untangleBlock (br, bi, reversedLanes (ar), reversedLanes (ai), cosines + p, sines + p,
                           out + 2 * p);
        }
}

/** Eight slots of the inverse's tangling from their bins and their partners' bins given in the
    slots' order: tangleSlot's operations lane by lane. */
CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE void tangleBlock (__m256 aRe, __m256 aIm, __m256 bRe, __m256 bIm,
                                                             const float* cosines, const float* sines,
                                                             __m256 scales, __m256& re, __m256& im)
{
    const auto evenRe = _mm256_add_ps (aRe, bRe), evenIm = _mm256_sub_ps (aIm, bIm);
    const auto diffRe = _mm256_sub_ps (aRe, bRe), diffIm = _mm256_add_ps (aIm, bIm);
    const auto c = _mm256_loadu_ps (cosines), s = _mm256_loadu_ps (sines);
    const auto oddRe = _mm256_add_ps (_mm256_mul_ps (diffRe, c), _mm256_mul_ps (diffIm, s));
    const auto oddIm = _mm256_sub_ps (_mm256_mul_ps (diffIm, c), _mm256_mul_ps (diffRe, s));
    re = _mm256_mul_ps (_mm256_sub_ps (evenRe, oddIm), scales);
    im = _mm256_mul_ps (_mm256_add_ps (evenIm, oddRe), _mm256_xor_ps (scales, _mm256_set1_ps (-0.0f)));
}

/** The inverse's tangling and the first three time-split stages in one pass, each block of eight
    slots with its mirror block; the first block's slots pair among themselves and go one by one. */
CORVANE_DSP_TARGET_AVX2 void tangledFirstStagesWide (const float* x, float* re, float* im, int half,
                                                     float scale, const float* cosines, const float* sines,
                                                     const float* wr4, const float* wi4)
{
    const auto wr = _mm256_xor_ps (fourFactors (wr4), signs<0xf0>());
    const auto wi = _mm256_xor_ps (fourFactors (wi4), signs<0xf0>());
    const auto scales = _mm256_set1_ps (scale);
    const auto store = [=] (int m, __m256 r, __m256 i) CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_ALWAYS_INLINE
    {
        firstStagesBlock (r, i, wr, wi);
        _mm256_storeu_ps (re + m, r);
        _mm256_storeu_ps (im + m, i);
    };
    __m256 aRe, aIm, bRe, bIm, r, i;
    // Slots 1..7 against their partners in the same block, slot 0 (bin 0) against bin M, the
    // imaginary parts of both taken as 0.
    aRe = _mm256_loadu_ps (x);
    aIm = _mm256_loadu_ps (x + 8);
    const auto zero = _mm256_setzero_ps();
    bRe = _mm256_blend_ps (firstBlockPartners (aRe), _mm256_set1_ps (x[2 * half]), 0x01);
    bIm = _mm256_blend_ps (firstBlockPartners (aIm), zero, 0x01);
    aIm = _mm256_blend_ps (aIm, zero, 0x01);
    tangleBlock (aRe, aIm, bRe, bIm, cosines, sines, scales, r, i);
    store (0, r, i);
    // Slots 8..15 are their own mirror.
    aRe = _mm256_loadu_ps (x + 16);
    aIm = _mm256_loadu_ps (x + 24);
    tangleBlock (aRe, aIm, reversedLanes (aRe), reversedLanes (aIm), cosines + 8, sines + 8, scales, r, i);
    store (8, r, i);
    for (int top = 16; top < half; top *= 2)
        for (int s = top; s < top + top / 2; s += 8)
        {
            const auto p = 3 * top - 8 - s;
            aRe = _mm256_loadu_ps (x + 2 * s);
            aIm = _mm256_loadu_ps (x + 2 * s + 8);
            bRe = _mm256_loadu_ps (x + 2 * p);
            bIm = _mm256_loadu_ps (x + 2 * p + 8);
            tangleBlock (aRe, aIm, reversedLanes (bRe), reversedLanes (bIm), cosines + s, sines + s, scales,
                         r, i);
            store (s, r, i);
            tangleBlock (bRe, bIm, reversedLanes (aRe), reversedLanes (aIm), cosines + p, sines + p, scales,
                         r, i);
            store (p, r, i);
        }
}

/** Eight samples a step, from pair from / 2 on: the last time-split stage (finishedPair's
    operations lane by lane, eight pairs on one side of the span), each real part followed by its
    negated imaginary part. Returns the samples done. */
CORVANE_DSP_TARGET_AVX2 int addSamplesWide (const float* re, const float* im, int span, const float* wr,
                                            const float* wi, int from, int count, float* out)
{
    const auto negate = _mm256_set1_ps (-0.0f);
    int i = 0;
    for (; i + 16 <= count; i += 16)
    {
        const auto q = (from + i) / 2;
        const auto upper = q >= span;
        if (!upper && q + 8 > span)
            break;
        const auto j = upper ? q - span : q;
        const auto cr = _mm256_loadu_ps (wr + j), ci = _mm256_loadu_ps (wi + j);
        auto ar = _mm256_loadu_ps (re + j), ai = _mm256_loadu_ps (im + j);
        auto br = _mm256_loadu_ps (re + j + span), bi = _mm256_loadu_ps (im + j + span);
        butterfly (cr, ci, ar, ai, br, bi);
        const auto real = upper ? br : ar;
        const auto imaginary = _mm256_xor_ps (upper ? bi : ai, negate);
        const auto low = _mm256_unpacklo_ps (real, imaginary), high = _mm256_unpackhi_ps (real, imaginary);
        _mm256_storeu_ps (
            out + i, _mm256_add_ps (_mm256_loadu_ps (out + i), _mm256_permute2f128_ps (low, high, 0x20)));
        _mm256_storeu_ps (out + i + 8, _mm256_add_ps (_mm256_loadu_ps (out + i + 8),
                                                      _mm256_permute2f128_ps (low, high, 0x31)));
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
    for (int s = 0; s < half; ++s)
    {
        const auto angle = -2.0 * pi * reversed[(size_t) s] / points;
        cosines[(size_t) s] = (float) std::cos (angle);
        sines[(size_t) s] = (float) std::sin (angle);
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

std::complex<float> RealFft::bin (const std::complex<float>* bins, int k) const
{
    const auto* parts = reinterpret_cast<const float*> (bins);
    const auto at = spectra::place (half + 1, k == half ? half : (int) reversed[(size_t) k]);
    return { parts[at.re], parts[at.im] };
}

void RealFft::forward (const float* firstHalf, const float* secondHalf, Work* work,
                       std::complex<float>* bins) const
{
    auto* re = reinterpret_cast<float*> (work);
    auto* im = re + half;
    auto* out = reinterpret_cast<float*> (bins);
    // A stage's factors start at span − 4 in the tables.
    const auto* wr = stageCosines.data();
    const auto* wi = stageSines.data();
#if CORVANE_DSP_WIDE
    if (half >= 16 && dsp::simd::hasAvx2())
    {
        firstStageAfterWide (firstHalf, secondHalf, re, im, half, wr + half / 2 - 4, wi + half / 2 - 4);
        int span = half / 4;
        for (; span >= 16; span /= 4)
            twoStagesAfterWide (re, im, half, span, wr + span - 4, wi + span - 4, wr + span / 2 - 4,
                                wi + span / 2 - 4);
        if (span == 8)
            stageWide<true> (re, im, half, span, wr + span - 4, wi + span - 4);
        lastStagesUntangledWide (re, im, half, wr, wi, cosines.data(), sines.data(), out);
        return;
    }
#endif
    loadPairs (firstHalf, secondHalf, half, re, im);
    for (int span = half / 2; span >= 4; span /= 2)
        stageAfterBaseline (re, im, half, span, wr + span - 4, wi + span - 4);
    lastStagesBaseline (re, im, half);
    untangleSlots (re, im, cosines.data(), sines.data(), half, out);
}

void RealFft::timeSplitStages (float* re, float* im) const
{
    firstStagesBaseline (re, im, half);
    const auto end = lastStageLeft() ? half / 2 : half;
    for (int span = 4; span < end; span *= 2)
        stageBaseline (re, im, half, span, stageCosines.data() + span - 4, stageSines.data() + span - 4);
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
        const auto* wr = stageCosines.data();
        const auto* wi = stageSines.data();
        tangledFirstStagesWide (x, re, im, half, scale, cosines.data(), sines.data(), wr, wi);
        // The last stage is left to sample and addSamples.
        int span = 8;
        for (; 2 * span <= half / 4; span *= 4)
            twoStagesWide (re, im, half, span, wr + span - 4, wi + span - 4, wr + 2 * span - 4,
                           wi + 2 * span - 4);
        if (span <= half / 4)
            stageWide<false> (re, im, half, span, wr + span - 4, wi + span - 4);
        return;
    }
#endif
    tangleSlots (x, cosines.data(), sines.data(), half, scale, re, im);
    timeSplitStages (re, im);
}

void RealFft::inverse (const std::complex<double>* bins, Work* work) const
{
    auto* re = reinterpret_cast<float*> (work);
    tangleSlots (reinterpret_cast<const double*> (bins), cosines.data(), sines.data(), half,
                 0.5f / (float) half, re, re + half);
    timeSplitStages (re, re + half);
}

float RealFft::sample (const Work* work, int i) const
{
    // The inverse runs as a forward transform of the conjugate, so the odd samples come negated.
    const auto* re = reinterpret_cast<const float*> (work);
    const auto* im = re + half;
    const auto q = i >> 1;
    auto real = re[q], imaginary = im[q];
    if (lastStageLeft())
    {
        const auto span = half / 2;
        finishedPair (re, im, span, stageCosines.data() + span - 4, stageSines.data() + span - 4, q, real,
                      imaginary);
    }
    return (i & 1) != 0 ? -imaginary : real;
}

void RealFft::addSamples (const Work* work, int from, int count, float* out) const
{
    int i = 0;
#if CORVANE_DSP_WIDE
    if (lastStageLeft() && dsp::simd::hasAvx2())
    {
        const auto* re = reinterpret_cast<const float*> (work);
        const auto span = half / 2;
        i = addSamplesWide (re, re + half, span, stageCosines.data() + span - 4, stageSines.data() + span - 4,
                            from, count, out);
    }
#endif
    for (; i < count; ++i)
        out[i] += sample (work, from + i);
}
} // namespace corvane::guitar
