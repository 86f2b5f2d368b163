#include "dsp/pitch/WideVectors.h"

#include "dsp/simd/WideKernels.h"

#include <algorithm>
#include <cmath>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>

#define CORVANE_WIDE __attribute__ ((target ("avx2,fma")))

namespace corvane::dsp::wide
{
namespace
{
/** Two complex products w·x at once, w given as its real parts and its imaginary parts, each
    duplicated; the conjugate of w for the inverse. */
template <bool conjugate>
CORVANE_WIDE inline __m256d multiply (__m256d wr, __m256d wi, __m256d x)
{
    const __m256d crossed = _mm256_mul_pd (wi, _mm256_permute_pd (x, 0x5));
    return conjugate ? _mm256_fmsubadd_pd (wr, x, crossed) : _mm256_fmaddsub_pd (wr, x, crossed);
}

template <bool conjugate>
CORVANE_WIDE inline __m256d multiply (__m256d w, __m256d x)
{
    return multiply<conjugate> (_mm256_movedup_pd (w), _mm256_permute_pd (w, 0xF), x);
}

CORVANE_WIDE inline __m256d load (const double* p)
{
    return _mm256_loadu_pd (p);
}

CORVANE_WIDE inline void store (double* p, __m256d v)
{
    _mm256_storeu_pd (p, v);
}

template <bool apply>
CORVANE_WIDE inline __m256d scaled (__m256d v, __m256d scale)
{
    return apply ? _mm256_mul_pd (v, scale) : v;
}

/** Two complex values times -i, or times i for the inverse: exact, a swap and a sign. */
template <bool inverse>
CORVANE_WIDE inline __m256d quarterTurn (__m256d v)
{
    const __m256d signs =
        inverse ? _mm256_set_pd (0.0, -0.0, 0.0, -0.0) : _mm256_set_pd (-0.0, 0.0, -0.0, 0.0);
    return _mm256_xor_pd (_mm256_permute_pd (v, 0x5), signs);
}

/** A fused pass over groups of 4e values, e at least 4: two butterflies per step. */
template <bool inverse, bool scaling>
CORVANE_WIDE void fusedPass (double* x, const FftTwiddles& twiddles, std::size_t n, std::size_t e,
                             __m256d scale)
{
    // Each twiddle's parts come duplicated from the table, so no step spends shuffles on them.
    // The second butterfly's upper twiddle is the lower one turned a quarter, so its third of
    // the table is never read: these passes are bound by what they load.
    const double* w1r = twiddles.realParts + 2 * (e - 1);
    const double* w1i = twiddles.imagParts + 2 * (e - 1);
    const double* w2r = twiddles.realParts + 2 * (2 * e - 1);
    const double* w2i = twiddles.imagParts + 2 * (2 * e - 1);
    for (std::size_t s = 0; s < n; s += 4 * e)
    {
        double* p0 = x + 2 * s;
        double* p1 = p0 + 2 * e;
        double* p2 = p1 + 2 * e;
        double* p3 = p2 + 2 * e;
        for (std::size_t i = 0; i < 2 * e; i += 4)
        {
            const __m256d wr = load (w1r + i), wi = load (w1i + i);
            const __m256d x0 = load (p0 + i), x2 = load (p2 + i);
            const __m256d t1 = multiply<inverse> (wr, wi, load (p1 + i));
            const __m256d t3 = multiply<inverse> (wr, wi, load (p3 + i));
            const __m256d a0 = _mm256_add_pd (x0, t1), a1 = _mm256_sub_pd (x0, t1);
            const __m256d v2r = load (w2r + i), v2i = load (w2i + i);
            const __m256d b2 = multiply<inverse> (v2r, v2i, _mm256_add_pd (x2, t3));
            const __m256d b3 = quarterTurn<inverse> (multiply<inverse> (v2r, v2i, _mm256_sub_pd (x2, t3)));
            store (p0 + i, scaled<scaling> (_mm256_add_pd (a0, b2), scale));
            store (p1 + i, scaled<scaling> (_mm256_add_pd (a1, b3), scale));
            store (p2 + i, scaled<scaling> (_mm256_sub_pd (a0, b2), scale));
            store (p3 + i, scaled<scaling> (_mm256_sub_pd (a1, b3), scale));
        }
    }
}

/** The first two stages on four neighbours held as two registers: (x0, x1) and (x2, x3) become
    their four-point transform; its twiddles are 1, 1 and the quarter turn. */
template <bool inverse>
CORVANE_WIDE inline void fourPoints (__m256d& low, __m256d& high, __m256d w23r, __m256d w23i)
{
    const __m256d lowSwapped = _mm256_permute2f128_pd (low, low, 1);
    const __m256d highSwapped = _mm256_permute2f128_pd (high, high, 1);
    // (x0 + x1, x0 - x1) and (x2 + x3, x2 - x3)
    const __m256d a01 =
        _mm256_blend_pd (_mm256_add_pd (low, lowSwapped), _mm256_sub_pd (lowSwapped, low), 0xC);
    const __m256d a23 =
        _mm256_blend_pd (_mm256_add_pd (high, highSwapped), _mm256_sub_pd (highSwapped, high), 0xC);
    const __m256d b23 = multiply<inverse> (w23r, w23i, a23);
    low = _mm256_add_pd (a01, b23);
    high = _mm256_sub_pd (a01, b23);
}

/** The first three stages over groups of eight neighbours, four registers each. */
template <bool inverse, bool scaling>
CORVANE_WIDE void eightPoints (double* x, const FftTwiddles& twiddles, std::size_t n, __m256d scale)
{
    const __m256d w23r = load (twiddles.realParts + 2), w23i = load (twiddles.imagParts + 2);
    const __m256d w45r = load (twiddles.realParts + 6), w45i = load (twiddles.imagParts + 6);
    const __m256d w67r = load (twiddles.realParts + 10), w67i = load (twiddles.imagParts + 10);
    for (std::size_t s = 0; s < n; s += 8)
    {
        double* p = x + 2 * s;
        __m256d r0 = load (p), r1 = load (p + 4), r2 = load (p + 8), r3 = load (p + 12);
        fourPoints<inverse> (r0, r1, w23r, w23i);
        fourPoints<inverse> (r2, r3, w23r, w23i);
        const __m256d t0 = multiply<inverse> (w45r, w45i, r2), t1 = multiply<inverse> (w67r, w67i, r3);
        store (p, scaled<scaling> (_mm256_add_pd (r0, t0), scale));
        store (p + 4, scaled<scaling> (_mm256_add_pd (r1, t1), scale));
        store (p + 8, scaled<scaling> (_mm256_sub_pd (r0, t0), scale));
        store (p + 12, scaled<scaling> (_mm256_sub_pd (r1, t1), scale));
    }
}

template <bool inverse>
CORVANE_WIDE void passes (double* x, const FftTwiddles& twiddles, std::size_t n)
{
    // The inverse's 1/N is applied as the last pass stores, a power of two, so exactly as after it.
    const __m256d scale = _mm256_set1_pd (1.0 / (double) n);
    // An odd number of stages starts with three in one pass over groups of eight neighbours, so
    // that every later pass fuses two stages; an even number starts with two over groups of four.
    const bool oddStages = (n & 0x5555555555555555ull) == 0;
    std::size_t e = 4;
    if (oddStages && n >= 8)
    {
        if (inverse && n == 8)
            eightPoints<inverse, true> (x, twiddles, n, scale);
        else
            eightPoints<inverse, false> (x, twiddles, n, scale);
        e = 8;
    }
    else
    {
        const __m256d w23r = load (twiddles.realParts + 2), w23i = load (twiddles.imagParts + 2);
        for (std::size_t s = 0; s < n; s += 4)
        {
            __m256d low = load (x + 2 * s), high = load (x + 2 * s + 4);
            fourPoints<inverse> (low, high, w23r, w23i);
            store (x + 2 * s, low);
            store (x + 2 * s + 4, high);
        }
        if (inverse && n == 4)
            for (std::size_t i = 0; i < 2 * n; i += 4)
                store (x + i, _mm256_mul_pd (load (x + i), scale));
    }

    for (; 4 * e <= n; e *= 4)
    {
        if (inverse && 4 * e == n)
            fusedPass<inverse, true> (x, twiddles, n, e, scale);
        else
            fusedPass<inverse, false> (x, twiddles, n, e, scale);
    }
}

/** viterbiStep over groups of four bins, `groups` groups per step so that their chains of
    maxima overlap. */
template <int groups>
CORVANE_WIDE std::size_t viterbiGroups (const ViterbiRows& rows, std::size_t i, std::size_t last)
{
    const std::size_t maxStep = rows.maxStep, bins = rows.bins, span = 2 * maxStep + 1;
    const double* weights = rows.weights;
    const __m256d logStay = _mm256_set1_pd (rows.logStay), logSwitch = _mm256_set1_pd (rows.logSwitch);
    for (; i + 4 * groups <= last; i += 4 * groups)
    {
        // Lane l of group g is bin i + 4g + l; offset k is its predecessor i + 4g + l + k - maxStep.
        // The triangle gives offsets k and 2 maxStep - k one weight, and rounding keeps order, so
        // max (a, b) + w is exactly max (a + w, b + w): one addition serves both.
        const double* v = rows.forward + (i - maxStep);
        const double* u = v + bins;
        __m256d hV[groups], hU[groups];
        const __m256d middle = _mm256_set1_pd (weights[maxStep]);
        for (int g = 0; g < groups; ++g)
        {
            hV[g] = _mm256_add_pd (load (v + 4 * g + maxStep), middle);
            hU[g] = _mm256_add_pd (load (u + 4 * g + maxStep), middle);
        }
        for (std::size_t k = 0; k < maxStep; ++k)
        {
            const __m256d weight = _mm256_set1_pd (weights[k]);
            const std::size_t mirrored = span - 1 - k;
            for (int g = 0; g < groups; ++g)
            {
                const __m256d pairV = _mm256_max_pd (load (v + 4 * g + k), load (v + 4 * g + mirrored));
                const __m256d pairU = _mm256_max_pd (load (u + 4 * g + k), load (u + 4 * g + mirrored));
                hV[g] = _mm256_max_pd (hV[g], _mm256_add_pd (pairV, weight));
                hU[g] = _mm256_max_pd (hU[g], _mm256_add_pd (pairU, weight));
            }
        }
        for (int g = 0; g < groups; ++g)
        {
            const std::size_t at = i + 4 * (std::size_t) g;
            const __m256d stay = _mm256_add_pd (logStay, hV[g]), enter = _mm256_add_pd (logSwitch, hU[g]);
            store (rows.next + at,
                   _mm256_add_pd (_mm256_max_pd (stay, enter), load (rows.observations + at)));
            const __m256d leave = _mm256_add_pd (logSwitch, hV[g]), rest = _mm256_add_pd (logStay, hU[g]);
            store (rows.next + bins + at,
                   _mm256_add_pd (_mm256_max_pd (leave, rest), load (rows.observations + bins + at)));
        }
    }
    return i;
}
/** Negates the imaginary parts of two interleaved complex values. */
CORVANE_WIDE inline __m256d conjugated (__m256d v)
{
    return _mm256_xor_pd (v, _mm256_set_pd (-0.0, 0.0, -0.0, 0.0));
}

/** Bins k and k + 1 of p plus and minus the conjugates of their mirrors p[top] and p[top - 1],
    top = count - k; the mirrors sit in memory in the other order. */
struct WithMirrors
{
    __m256d sum, difference;
};

CORVANE_WIDE inline WithMirrors withMirrors (const double* p, std::size_t k, std::size_t top)
{
    const __m256d bins = load (p + 2 * k);
    const __m256d backwards = load (p + 2 * (top - 1));
    const __m256d mirrors = conjugated (_mm256_permute2f128_pd (backwards, backwards, 1));
    return { _mm256_add_pd (bins, mirrors), _mm256_sub_pd (bins, mirrors) };
}
} // namespace

bool supported()
{
    return simd::hasAvx2Fma();
}

CORVANE_WIDE bool shiftBest (double* row, std::size_t count, std::size_t& best)
{
    // Four chains of maxima side by side, and a NaN anywhere leaves the row to the caller.
    __m256d top = load (row), nan = _mm256_cmp_pd (top, top, _CMP_UNORD_Q);
    std::size_t i = 4;
    for (; i + 4 <= count; i += 4)
    {
        const __m256d v = load (row + i);
        nan = _mm256_or_pd (nan, _mm256_cmp_pd (v, v, _CMP_UNORD_Q));
        top = _mm256_max_pd (top, v);
    }
    double lanes[4];
    store (lanes, top);
    double largest = std::max (std::max (lanes[0], lanes[1]), std::max (lanes[2], lanes[3]));
    bool anyNan = _mm256_movemask_pd (nan) != 0;
    for (; i < count; ++i)
    {
        anyNan = anyNan || row[i] != row[i];
        largest = std::max (largest, row[i]);
    }
    if (anyNan)
        return false;

    // The first entry equal to the largest, and its own value (a zero keeps its sign).
    const __m256d wanted = _mm256_set1_pd (largest);
    std::size_t at = 0;
    for (; at + 4 <= count; at += 4)
        if (const int hits = _mm256_movemask_pd (_mm256_cmp_pd (load (row + at), wanted, _CMP_EQ_OQ));
            hits != 0)
        {
            at += (std::size_t) __builtin_ctz ((unsigned) hits);
            break;
        }
    while (at < count && row[at] != largest)
        ++at;
    best = at;
    const double value = row[at];
    if (!std::isfinite (value))
        return true;
    const __m256d shift = _mm256_set1_pd (value);
    std::size_t j = 0;
    for (; j + 4 <= count; j += 4)
        store (row + j, _mm256_sub_pd (load (row + j), shift));
    for (; j < count; ++j)
        row[j] -= value;
    return true;
}

CORVANE_WIDE std::size_t crossSpectrum (const double* z, std::size_t n, double* cross, std::size_t first,
                                        std::size_t last)
{
    const __m256d half = _mm256_set1_pd (0.5);
    std::size_t k = first;
    for (; k + 2 <= last; k += 2)
    {
        const auto [sum, d] = withMirrors (z, k, n - k);
        const __m256d a = _mm256_mul_pd (half, sum);
        // B = (d.imag, -d.real) / 2, and conj(A) B = ar (br, bi) + ai (bi, -br).
        const __m256d b = _mm256_mul_pd (half, conjugated (_mm256_permute_pd (d, 0x5)));
        const __m256d ar = _mm256_movedup_pd (a), ai = _mm256_permute_pd (a, 0xF);
        store (cross + 2 * k, _mm256_add_pd (_mm256_mul_pd (ar, b),
                                             _mm256_mul_pd (ai, conjugated (_mm256_permute_pd (b, 0x5)))));
    }
    return k;
}

CORVANE_WIDE std::size_t foldSpectrum (const double* cross, std::size_t half, const double* twiddles,
                                       const std::size_t* reversed, double* folded, std::size_t first,
                                       std::size_t last)
{
    const __m256d halves = _mm256_set1_pd (0.5);
    std::size_t k = first;
    for (; k + 2 <= last; k += 2)
    {
        const auto [sum, difference] = withMirrors (cross, k, half - k);
        const __m256d e = _mm256_mul_pd (halves, sum);
        const __m256d d = _mm256_mul_pd (halves, difference);
        // O = d conj (w), and E + iO = (er - oi, ei + or).
        const __m256d o = multiply<true> (load (twiddles + 2 * k), d);
        const __m256d y = _mm256_add_pd (
            e, _mm256_xor_pd (_mm256_permute_pd (o, 0x5), _mm256_set_pd (0.0, -0.0, 0.0, -0.0)));
        _mm_storeu_pd (folded + 2 * reversed[k], _mm256_castpd256_pd128 (y));
        _mm_storeu_pd (folded + 2 * reversed[k + 1], _mm256_extractf128_pd (y, 1));
    }
    return k;
}

CORVANE_WIDE std::size_t nextDip (const double* n, double threshold, std::size_t first, std::size_t last)
{
    const __m256d limit = _mm256_set1_pd (threshold);
    std::size_t i = first;
    for (; i + 4 <= last; i += 4)
    {
        const __m256d c = load (n + i);
        const __m256d dip = _mm256_and_pd (_mm256_and_pd (_mm256_cmp_pd (c, limit, _CMP_LT_OQ),
                                                          _mm256_cmp_pd (c, load (n + i - 1), _CMP_LT_OQ)),
                                           _mm256_cmp_pd (c, load (n + i + 1), _CMP_LE_OQ));
        if (const int lanes = _mm256_movemask_pd (dip); lanes != 0)
            return i + (std::size_t) __builtin_ctz ((unsigned) lanes);
    }
    return i;
}

/** rows[c] = (m[c][0], ..., m[c][3]) becomes columns: rows[k] = (m[0][k], ..., m[3][k]). */
CORVANE_WIDE inline void transpose (__m256d (&rows)[4])
{
    const __m256d t0 = _mm256_unpacklo_pd (rows[0], rows[1]), t1 = _mm256_unpackhi_pd (rows[0], rows[1]);
    const __m256d t2 = _mm256_unpacklo_pd (rows[2], rows[3]), t3 = _mm256_unpackhi_pd (rows[2], rows[3]);
    rows[0] = _mm256_permute2f128_pd (t0, t2, 0x20);
    rows[1] = _mm256_permute2f128_pd (t1, t3, 0x20);
    rows[2] = _mm256_permute2f128_pd (t0, t2, 0x31);
    rows[3] = _mm256_permute2f128_pd (t1, t3, 0x31);
}

/** Four quarters' terms j ... j + 3 are loaded as rows and turned so that each addition advances
    all four sums by one term, in the scalar order. */
template <typename LoadTerms>
CORVANE_WIDE inline std::size_t sumQuarters (LoadTerms&& loadTerms, std::size_t span, double* sums,
                                             double* out, std::size_t first)
{
    __m256d running = load (sums);
    std::size_t j = first;
    for (; j + 4 <= span; j += 4)
    {
        __m256d block[4];
        for (std::size_t c = 0; c < 4; ++c)
            block[c] = loadTerms (c * span + j);
        transpose (block);
        for (auto& step : block)
        {
            running = _mm256_add_pd (running, step);
            step = running;
        }
        transpose (block);
        for (std::size_t c = 0; c < 4; ++c)
            store (out + c * span + j, block[c]);
    }
    store (sums, running);
    return j;
}

CORVANE_WIDE std::size_t squareQuarterSums (const float* x, std::size_t span, double* sums, double* out,
                                            std::size_t first)
{
    // A float's square is exact in a double, so a fused multiply-add rounds as the scalar sum does.
    return sumQuarters (
        [x] (std::size_t at) CORVANE_WIDE
        {
            const __m256d v = _mm256_cvtps_pd (_mm_loadu_ps (x + at));
            return _mm256_mul_pd (v, v);
        },
        span, sums, out, first);
}

CORVANE_WIDE std::size_t quarterSums (const double* t, std::size_t span, double* sums, double* out,
                                      std::size_t first)
{
    return sumQuarters ([t] (std::size_t at) CORVANE_WIDE { return load (t + at); }, span, sums, out, first);
}

CORVANE_WIDE void spreadPairs (const float* x, const std::size_t* reversed, double* packed,
                               std::size_t window, std::size_t frame, std::size_t points)
{
    // Points p ... p + 3 (p a multiple of four) come from j, j + N/2, j + N/4 and j + 3N/4.
    const std::size_t half = points / 2, quarter = points / 4, last = frame - 1;
    const __m256i offsets =
        _mm256_set_epi64x ((long long) (half + quarter), (long long) quarter, (long long) half, 0);
    const __m256i frameEnd = _mm256_set1_epi64x ((long long) frame);
    const __m256i windowEnd = _mm256_set1_epi64x ((long long) window);
    for (std::size_t p = 0; p < points; p += 4)
    {
        const std::size_t j = reversed[p];
        const __m256i at = _mm256_add_epi64 (_mm256_set1_epi64x ((long long) j), offsets);
        const __m256d inFrame = _mm256_castsi256_pd (_mm256_cmpgt_epi64 (frameEnd, at));
        const __m256d inWindow = _mm256_castsi256_pd (_mm256_cmpgt_epi64 (windowEnd, at));
        const __m128 samples =
            _mm_set_ps (x[std::min (j + half + quarter, last)], x[std::min (j + quarter, last)],
                        x[std::min (j + half, last)], x[std::min (j, last)]);
        const __m256d imag = _mm256_and_pd (_mm256_cvtps_pd (samples), inFrame);
        const __m256d real = _mm256_and_pd (imag, inWindow);
        // (r0, i0, r2, i2) and (r1, i1, r3, i3), then the two lines' halves in point order.
        const __m256d even = _mm256_unpacklo_pd (real, imag), odd = _mm256_unpackhi_pd (real, imag);
        store (packed + 2 * p, _mm256_permute2f128_pd (even, odd, 0x20));
        store (packed + 2 * p + 4, _mm256_permute2f128_pd (even, odd, 0x31));
    }
}

CORVANE_WIDE std::size_t differences (const double* e, const double* r, std::size_t window, double* d,
                                      std::size_t first, std::size_t last)
{
    const __m256d windowEnergy = _mm256_set1_pd (e[window]), two = _mm256_set1_pd (2.0);
    const __m256d zero = _mm256_setzero_pd();
    std::size_t tau = first;
    for (; tau + 4 <= last; tau += 4)
    {
        const __m256d sum =
            _mm256_add_pd (_mm256_sub_pd (load (e + window + tau), load (e + tau)), windowEnergy);
        // max_pd gives its second operand for NaN and for two zeros, as std::max (0.0, v) does.
        store (d + tau, _mm256_max_pd (_mm256_sub_pd (sum, _mm256_mul_pd (two, load (r + tau))), zero));
    }
    return tau;
}

CORVANE_WIDE std::size_t sumRows (const double* const* rows, std::size_t count, double* out,
                                  std::size_t first, std::size_t last)
{
    std::size_t tau = first;
    for (; tau + 8 <= last; tau += 8)
    {
        __m256d low = load (rows[0] + tau), high = load (rows[0] + tau + 4);
        for (std::size_t m = 1; m < count; ++m)
        {
            low = _mm256_add_pd (low, load (rows[m] + tau));
            high = _mm256_add_pd (high, load (rows[m] + tau + 4));
        }
        store (out + tau, low);
        store (out + tau + 4, high);
    }
    return tau;
}

CORVANE_WIDE std::size_t normalise (const double* d, double* n, std::size_t first, std::size_t last)
{
    const __m256d one = _mm256_set1_pd (1.0), zero = _mm256_setzero_pd(), four = _mm256_set1_pd (4.0);
    __m256d lag = _mm256_add_pd (_mm256_set_pd (3.0, 2.0, 1.0, 0.0), _mm256_set1_pd ((double) first));
    std::size_t tau = first;
    for (; tau + 4 <= last; tau += 4)
    {
        const __m256d sum = load (n + tau);
        const __m256d positive = _mm256_cmp_pd (sum, zero, _CMP_GT_OQ);
        const __m256d quotient =
            _mm256_div_pd (_mm256_mul_pd (lag, load (d + tau)), _mm256_blendv_pd (one, sum, positive));
        store (n + tau, _mm256_blendv_pd (one, quotient, positive));
        lag = _mm256_add_pd (lag, four);
    }
    return tau;
}

CORVANE_WIDE void fftPasses (double* data, const FftTwiddles& twiddles, std::size_t n, bool inverse)
{
    if (inverse)
        passes<true> (data, twiddles, n);
    else
        passes<false> (data, twiddles, n);
}

CORVANE_WIDE std::size_t viterbiStep (const ViterbiRows& rows, std::size_t first, std::size_t last)
{
    return viterbiGroups<1> (rows, viterbiGroups<4> (rows, first, last), last);
}
} // namespace corvane::dsp::wide

#else

namespace corvane::dsp::wide
{
bool supported()
{
    return false;
}

void fftPasses (double*, const FftTwiddles&, std::size_t, bool) {}

std::size_t viterbiStep (const ViterbiRows&, std::size_t first, std::size_t)
{
    return first;
}

bool shiftBest (double*, std::size_t, std::size_t&)
{
    return false;
}

std::size_t crossSpectrum (const double*, std::size_t, double*, std::size_t first, std::size_t)
{
    return first;
}

std::size_t foldSpectrum (const double*, std::size_t, const double*, const std::size_t*, double*,
                          std::size_t first, std::size_t)
{
    return first;
}

std::size_t nextDip (const double*, double, std::size_t first, std::size_t)
{
    return first;
}

std::size_t normalise (const double*, double*, std::size_t first, std::size_t)
{
    return first;
}

std::size_t sumRows (const double* const*, std::size_t, double*, std::size_t first, std::size_t)
{
    return first;
}

void spreadPairs (const float*, const std::size_t*, double*, std::size_t, std::size_t, std::size_t) {}

std::size_t squareQuarterSums (const float*, std::size_t, double*, double*, std::size_t first)
{
    return first;
}

std::size_t quarterSums (const double*, std::size_t, double*, double*, std::size_t first)
{
    return first;
}

std::size_t differences (const double*, const double*, std::size_t, double*, std::size_t first, std::size_t)
{
    return first;
}
} // namespace corvane::dsp::wide

#endif
