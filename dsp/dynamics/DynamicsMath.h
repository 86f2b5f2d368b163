#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace corvane::dsp::dynamics
{
/** The quadratic soft knee of Giannoulis, Massberg and Reiss, "Digital Dynamic Range Compressor
    Design" (JAES 2012): the part of `over` (dB above the threshold) that is compressed. */
inline double softKnee (double over, double width)
{
    if (width <= 0.0)
        return std::max (0.0, over);
    if (over <= -width * 0.5)
        return 0.0;
    if (over >= width * 0.5)
        return over;
    const double into = over + width * 0.5;
    return into * into / (2.0 * width);
}

/** 20 log10, floored at -120 dB. */
inline double levelToDb (double level)
{
    // log10 (x) as ln (x) / ln (10): one cheaper transcendental per sample.
    constexpr double dbPerNeper = 8.685889638065035; // 20 / ln (10)
    return dbPerNeper * std::log (std::max (level, 1e-6));
}

inline double dbToGain (double db)
{
    constexpr double nepersPerDb = 0.11512925464970229; // ln (10) / 20
    return std::exp (db * nepersPerDb);
}

#if defined(__SSE2__) || defined(_M_X64)
/** dbToGain of two values: exp by a rounded power of two times a degree-13 Taylor polynomial on
    |r| <= ln 2 / 2, within one unit in the last place of std::exp; 0 dB gives exactly 1.
    Values are held to +-690 nepers (about 6000 dB). */
inline __m128d dbToGainPair (__m128d db)
{
    const __m128d x =
        _mm_min_pd (_mm_max_pd (_mm_mul_pd (db, _mm_set1_pd (0.11512925464970229)), _mm_set1_pd (-690.0)),
                    _mm_set1_pd (690.0));
    const __m128d shifter = _mm_set1_pd (6755399441055744.0); // adding 1.5 * 2^52 rounds to an integer
    const __m128d shifted = _mm_add_pd (_mm_mul_pd (x, _mm_set1_pd (1.4426950408889634)), shifter);
    const __m128d n = _mm_sub_pd (shifted, shifter);
    // ln 2 in two parts, the first short enough that n times it is exact.
    const __m128d r = _mm_sub_pd (_mm_sub_pd (x, _mm_mul_pd (n, _mm_set1_pd (0.693147180369123816490))),
                                  _mm_mul_pd (n, _mm_set1_pd (1.90821492927058770002e-10)));
    constexpr double inverseFactorials[] = { 1.0 / 6227020800.0,
                                             1.0 / 479001600.0,
                                             1.0 / 39916800.0,
                                             1.0 / 3628800.0,
                                             1.0 / 362880.0,
                                             1.0 / 40320.0,
                                             1.0 / 5040.0,
                                             1.0 / 720.0,
                                             1.0 / 120.0,
                                             1.0 / 24.0,
                                             1.0 / 6.0,
                                             0.5,
                                             1.0,
                                             1.0 };
    __m128d p = _mm_set1_pd (inverseFactorials[0]);
    for (std::size_t k = 1; k < std::size (inverseFactorials); ++k)
        p = _mm_add_pd (_mm_mul_pd (p, r), _mm_set1_pd (inverseFactorials[k]));
    // The low bits of the shifted value hold n; 2^n is n + 1023 in the exponent field.
    const __m128i exponent =
        _mm_slli_epi64 (_mm_add_epi64 (_mm_castpd_si128 (shifted), _mm_set1_epi64x (1023)), 52);
    return _mm_mul_pd (p, _mm_castsi128_pd (exponent));
}
#endif

/** gain[i] = dbToGain (db[i]) for a run of values, two at a time where SSE2 is there. */
inline void dbToGains (const double* db, double* gain, std::size_t count)
{
#if defined(__SSE2__) || defined(_M_X64)
    std::size_t i = 0;
    for (; i + 2 <= count; i += 2)
        _mm_storeu_pd (gain + i, dbToGainPair (_mm_loadu_pd (db + i)));
    if (i < count)
        gain[i] = _mm_cvtsd_f64 (dbToGainPair (_mm_set_sd (db[i])));
#else
    for (std::size_t i = 0; i < count; ++i)
        gain[i] = dbToGain (db[i]);
#endif
}

inline double finiteOrZero (double value)
{
    return std::isfinite (value) ? value : 0.0;
}

/** A sample rate that is not finite becomes 48000 Hz; any other is held to 8000..384000 Hz. */
inline double sanitiseSampleRate (double rate)
{
    return std::isfinite (rate) ? std::clamp (rate, 8000.0, 384000.0) : 48000.0;
}

/** The engine value for a setting that is not finite; others are held to their range. */
inline double sanitise (double value, double low, double high, double engineValue)
{
    return std::isfinite (value) ? std::clamp (value, low, high) : engineValue;
}
} // namespace corvane::dsp::dynamics
