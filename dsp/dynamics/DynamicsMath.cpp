/*
 * Square roots, quotients, scaled logarithms and dB-to-gain conversions run over arrays four
 * doubles at a time, if simd::hasAvx2 allows it at run time. The root and quotient kernels return
 * how many values they wrote, and the public functions finish the run with narrower loops. The log
 * and gain kernels finish their own tail through byPairs, so their public wrappers report all or
 * nothing and the header's scaledLogs and dbToGains fall back to pairs on false. dbToGainFour and
 * logFour repeat the operations of dbToGainPair and logPair in the same order, so a change to one
 * form must be made in the other or results will depend on a value's place in the run.
 */
#include "dsp/dynamics/DynamicsMath.h"

#include "dsp/simd/WideKernels.h"

namespace corvane::dsp::dynamics
{
#if CORVANE_DSP_WIDE
namespace
{
// The two-value forms' steps, lane for lane, on four values.
CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE __m256d dbToGainFour (__m256d db)
{
    // The limits keep n within +-995, so n + 1023 below stays in 28..2018, a valid exponent field.
    // The constant is the second operand of the max because that one is returned for a NaN, which
    // therefore becomes -690.
    const __m256d x = _mm256_min_pd (
        _mm256_max_pd (_mm256_mul_pd (db, _mm256_set1_pd (0.11512925464970229)), _mm256_set1_pd (-690.0)),
        _mm256_set1_pd (690.0));
    // 1.5 * 2^52 rather than 2^52, so that a negative n stays in the same binade, where doubles
    // are 1 apart.
    const __m256d shifter = _mm256_set1_pd (6755399441055744.0);
    const __m256d shifted = _mm256_add_pd (_mm256_mul_pd (x, _mm256_set1_pd (1.4426950408889634)), shifter);
    const __m256d n = _mm256_sub_pd (shifted, shifter);
    // For 6 dB, x is about 0.6908, n is 1 and r about -0.0024; the result is then 2 * exp (r),
    // about 1.9953.
    const __m256d r = _mm256_sub_pd (_mm256_sub_pd (x, _mm256_mul_pd (n, _mm256_set1_pd (ln2High))),
                                     _mm256_mul_pd (n, _mm256_set1_pd (ln2Low)));
    __m256d p = _mm256_set1_pd (expSeries[0]);
    for (std::size_t k = 1; k < std::size (expSeries); ++k)
        p = _mm256_add_pd (_mm256_mul_pd (p, r), _mm256_set1_pd (expSeries[k]));
    // The shift drops the shifter's own high bits and leaves n + 1023 with a clear sign: n = 1
    // gives 1024 in the field, which is 2.0.
    const __m256i exponent =
        _mm256_slli_epi64 (_mm256_add_epi64 (_mm256_castpd_si256 (shifted), _mm256_set1_epi64x (1023)), 52);
    return _mm256_mul_pd (p, _mm256_castsi256_pd (exponent));
}

// Needs positive normal input, which scaledLogsWide ensures for low values by applying the floor
// first. For 1.5 the exponent is 0 and the mantissa 1.5; that is above sqrt 2, so they become 1
// and 0.75, and the result is ln 2 + ln 0.75, about 0.405.
CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE __m256d logFour (__m256d x)
{
    const __m256i bits = _mm256_castpd_si256 (x);
    const __m256d two52 = _mm256_set1_pd (4503599627370496.0);
    // AVX2 has no conversion from 64-bit integers to double, so the exponent is read through the
    // bits of 2^52 instead.
    const __m256i biased = _mm256_or_si256 (_mm256_srli_epi64 (bits, 52), _mm256_castpd_si256 (two52));
    __m256d exponent =
        _mm256_sub_pd (_mm256_castsi256_pd (biased), _mm256_set1_pd (4503599627370496.0 + 1023.0));
    const __m256i mantissaBits = _mm256_set1_epi64x (0x000fffffffffffffLL);
    __m256d m = _mm256_castsi256_pd (
        _mm256_or_si256 (_mm256_and_si256 (bits, mantissaBits), _mm256_castpd_si256 (_mm256_set1_pd (1.0))));
    // Ordered and signalling, as the two-value form's compare.
    const __m256d high = _mm256_cmp_pd (m, _mm256_set1_pd (1.4142135623730951), _CMP_GT_OS);
    m = _mm256_or_pd (_mm256_and_pd (high, _mm256_mul_pd (m, _mm256_set1_pd (0.5))),
                      _mm256_andnot_pd (high, m));
    // Makes up for the halving: the mask keeps 1.0 only in the lanes whose mantissa was halved.
    exponent = _mm256_add_pd (exponent, _mm256_and_pd (high, _mm256_set1_pd (1.0)));

    const __m256d f = _mm256_sub_pd (m, _mm256_set1_pd (1.0));
    // With s = f / (2 + f), ln (1 + f) is an odd series in s, so the polynomial needs only the
    // powers of z = s * s.
    const __m256d s = _mm256_div_pd (f, _mm256_add_pd (f, _mm256_set1_pd (2.0)));
    const __m256d z = _mm256_mul_pd (s, s);
    __m256d r = _mm256_set1_pd (logSeries[0]);
    for (std::size_t k = 1; k < std::size (logSeries); ++k)
        r = _mm256_add_pd (_mm256_mul_pd (r, z), _mm256_set1_pd (logSeries[k]));
    r = _mm256_mul_pd (r, z);
    const __m256d halfSquare = _mm256_mul_pd (_mm256_mul_pd (_mm256_set1_pd (0.5), f), f);
    // The small terms are summed first and meet the large exponent * ln2High last, which keeps
    // their low bits from being rounded away early.
    const __m256d low = _mm256_add_pd (_mm256_mul_pd (s, _mm256_add_pd (halfSquare, r)),
                                       _mm256_mul_pd (exponent, _mm256_set1_pd (ln2Low)));
    return _mm256_sub_pd (_mm256_mul_pd (exponent, _mm256_set1_pd (ln2High)),
                          _mm256_sub_pd (_mm256_sub_pd (halfSquare, low), f));
}

CORVANE_DSP_TARGET_AVX2 void scaledLogsWide (const double* in, double* out, std::size_t count, double floor,
                                             double scale, double offset)
{
    const __m256d low = _mm256_set1_pd (floor), factor = _mm256_set1_pd (scale),
                  shift = _mm256_set1_pd (offset);
    std::size_t i = 0;
    // Written as i + 4 <= count because count - 4 would wrap round for runs shorter than four. The
    // floor is the max's second operand, so a NaN input takes the floor as well.
    for (; i + 4 <= count; i += 4)
        _mm256_storeu_pd (
            out + i,
            _mm256_add_pd (_mm256_mul_pd (logFour (_mm256_max_pd (_mm256_loadu_pd (in + i), low)), factor),
                           shift));
    const __m128d lowPair = _mm_set1_pd (floor), factorPair = _mm_set1_pd (scale),
                  shiftPair = _mm_set1_pd (offset);
    // At most three values are left: a run of 7 goes as four, one pair and one single.
    byPairs (in + i, out + i, count - i,
             [&] (__m128d x)
             { return _mm_add_pd (_mm_mul_pd (logPair (_mm_max_pd (x, lowPair)), factorPair), shiftPair); });
}

CORVANE_DSP_TARGET_AVX2 void dbToGainsWide (const double* db, double* gain, std::size_t count)
{
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4)
        _mm256_storeu_pd (gain + i, dbToGainFour (_mm256_loadu_pd (db + i)));
    byPairs (db + i, gain + i, count - i, dbToGainPair);
}

// Returns the count rounded down to a multiple of four, 8 for a run of 11; the caller owns the
// rest.
CORVANE_DSP_TARGET_AVX2 std::size_t squareRootsWide (const double* in, double* out, std::size_t count)
{
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4)
        _mm256_storeu_pd (out + i, _mm256_sqrt_pd (_mm256_loadu_pd (in + i)));
    return i;
}

CORVANE_DSP_TARGET_AVX2 std::size_t quotientsWide (const double* a, const double* by, double* out,
                                                   std::size_t count)
{
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4)
        _mm256_storeu_pd (out + i, _mm256_div_pd (_mm256_loadu_pd (a + i), _mm256_loadu_pd (by + i)));
    return i;
}
} // namespace
#endif

void squareRoots (const double* in, double* out, std::size_t count)
{
    // Stays 0 without AVX2, so the loops below then take the whole run.
    std::size_t i = 0;
#if CORVANE_DSP_WIDE
    if (simd::hasAvx2())
        i = squareRootsWide (in, out, count);
#endif
#if defined(__SSE2__) || defined(_M_X64)
    for (; i + 2 <= count; i += 2)
        _mm_storeu_pd (out + i, _mm_sqrt_pd (_mm_loadu_pd (in + i)));
#endif
    for (; i < count; ++i)
        out[i] = std::sqrt (in[i]);
}

void quotients (const double* a, const double* by, double* out, std::size_t count)
{
    std::size_t i = 0;
#if CORVANE_DSP_WIDE
    if (simd::hasAvx2())
        i = quotientsWide (a, by, out, count);
#endif
#if defined(__SSE2__) || defined(_M_X64)
    for (; i + 2 <= count; i += 2)
        _mm_storeu_pd (out + i, _mm_div_pd (_mm_loadu_pd (a + i), _mm_loadu_pd (by + i)));
#endif
    for (; i < count; ++i)
        out[i] = a[i] / by[i];
}

bool scaledLogsFour (const double* in, double* out, std::size_t count, double floor, double scale,
                     double offset)
{
#if CORVANE_DSP_WIDE
    // The wide kernel covers every value including the tail, so true means the caller has nothing
    // left to do.
    if (simd::hasAvx2())
    {
        scaledLogsWide (in, out, count, floor, scale, offset);
        return true;
    }
#endif
    return false;
}

bool dbToGainsFour (const double* db, double* gain, std::size_t count)
{
#if CORVANE_DSP_WIDE
    if (simd::hasAvx2())
    {
        dbToGainsWide (db, gain, count);
        return true;
    }
#endif
    return false;
}
} // namespace corvane::dsp::dynamics
