#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <limits>
#include <utility>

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

/** How a level in dB becomes a gain: by exp of ln (10) / 20 (the cheaper, for per-sample gains), or
    as pow (10, dB / 20), the rounding the products' settings gains were voiced with. */
enum class DbForm
{
    exp,
    pow
};

inline double dbToGain (double db, DbForm form = DbForm::exp)
{
    constexpr double nepersPerDb = 0.11512925464970229; // ln (10) / 20
    return form == DbForm::pow ? std::pow (10.0, db / 20.0) : std::exp (db * nepersPerDb);
}

/** The gain a sample that moves a level by dbPerSecond a second, at sampleRate: a meter's fall. */
inline double gainPerSample (double dbPerSecond, double sampleRate)
{
    return std::pow (10.0, dbPerSecond / (20.0 * sampleRate));
}

/** pow (10, dB / 20) in float, for a product whose gains are float throughout. */
inline float dbToGain (float db, DbForm form)
{
    return form == DbForm::pow ? std::pow (10.0f, db / 20.0f) : static_cast<float> (dbToGain (double (db)));
}

/** The series of the vector exp and log below, highest order first: exp's Taylor terms to degree 13
    and the minimax series of fdlibm's e_log.c for ln (1 + f). */
constexpr double expSeries[] = { 1.0 / 6227020800.0,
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
/** ln 2 in two parts, the first short enough that a whole multiple of it stays exact. */
constexpr double ln2High = 0.693147180369123816490, ln2Low = 1.90821492927058770002e-10;
constexpr double logSeries[] = { 1.479819860511658591e-01, 1.531383769920937332e-01, 1.818357216161805012e-01,
                                 2.222219843214978396e-01, 2.857142874366239149e-01, 3.999999999940941908e-01,
                                 6.666666666666735130e-01 };

/** scaledLogs and dbToGains four values at a time where the processor runs AVX2. Every value rounds
    as in the two-value forms, since AVX2 alone fuses no multiply-add. Each returns false, having done
    nothing, where AVX2 is not there. */
bool scaledLogsFour (const double* in, double* out, std::size_t count, double floor, double scale,
                     double offset);
bool dbToGainsFour (const double* db, double* gain, std::size_t count);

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
    const __m128d r = _mm_sub_pd (_mm_sub_pd (x, _mm_mul_pd (n, _mm_set1_pd (ln2High))),
                                  _mm_mul_pd (n, _mm_set1_pd (ln2Low)));
    __m128d p = _mm_set1_pd (expSeries[0]);
    for (std::size_t k = 1; k < std::size (expSeries); ++k)
        p = _mm_add_pd (_mm_mul_pd (p, r), _mm_set1_pd (expSeries[k]));
    // The low bits of the shifted value hold n; 2^n is n + 1023 in the exponent field.
    const __m128i exponent =
        _mm_slli_epi64 (_mm_add_epi64 (_mm_castpd_si128 (shifted), _mm_set1_epi64x (1023)), 52);
    return _mm_mul_pd (p, _mm_castsi128_pd (exponent));
}

/** ln of two positive normal values: the exponent split off, the mantissa taken to
    [sqrt 2 / 2, sqrt 2) and ln (1 + f) from the minimax series of fdlibm's e_log.c, within one unit
    in the last place of std::log. */
inline __m128d logPair (__m128d x)
{
    const __m128i bits = _mm_castpd_si128 (x);
    // The biased exponent placed under 2^52 reads back as 2^52 + exponent.
    const __m128d two52 = _mm_set1_pd (4503599627370496.0);
    const __m128i biased = _mm_or_si128 (_mm_srli_epi64 (bits, 52), _mm_castpd_si128 (two52));
    __m128d exponent = _mm_sub_pd (_mm_castsi128_pd (biased), _mm_set1_pd (4503599627370496.0 + 1023.0));
    const __m128i mantissaBits = _mm_set1_epi64x (0x000fffffffffffffLL);
    __m128d m = _mm_castsi128_pd (
        _mm_or_si128 (_mm_and_si128 (bits, mantissaBits), _mm_castpd_si128 (_mm_set1_pd (1.0))));
    const __m128d high = _mm_cmpgt_pd (m, _mm_set1_pd (1.4142135623730951));
    m = _mm_or_pd (_mm_and_pd (high, _mm_mul_pd (m, _mm_set1_pd (0.5))), _mm_andnot_pd (high, m));
    exponent = _mm_add_pd (exponent, _mm_and_pd (high, _mm_set1_pd (1.0)));

    const __m128d f = _mm_sub_pd (m, _mm_set1_pd (1.0));
    const __m128d s = _mm_div_pd (f, _mm_add_pd (f, _mm_set1_pd (2.0)));
    const __m128d z = _mm_mul_pd (s, s);
    __m128d r = _mm_set1_pd (logSeries[0]);
    for (std::size_t k = 1; k < std::size (logSeries); ++k)
        r = _mm_add_pd (_mm_mul_pd (r, z), _mm_set1_pd (logSeries[k]));
    r = _mm_mul_pd (r, z);
    const __m128d halfSquare = _mm_mul_pd (_mm_mul_pd (_mm_set1_pd (0.5), f), f);
    // ln 2 in two parts, as in dbToGainPair.
    const __m128d low =
        _mm_add_pd (_mm_mul_pd (s, _mm_add_pd (halfSquare, r)), _mm_mul_pd (exponent, _mm_set1_pd (ln2Low)));
    return _mm_sub_pd (_mm_mul_pd (exponent, _mm_set1_pd (ln2High)),
                       _mm_sub_pd (_mm_sub_pd (halfSquare, low), f));
}

/** out[i] = pair (in[i]) for a run of values, two at a time; each value's result is the same wherever
    it falls in the run. */
template <typename Pair>
inline void byPairs (const double* in, double* out, std::size_t count, Pair&& pair)
{
    std::size_t i = 0;
    for (; i + 2 <= count; i += 2)
        _mm_storeu_pd (out + i, pair (_mm_loadu_pd (in + i)));
    if (i < count)
        out[i] = _mm_cvtsd_f64 (pair (_mm_set1_pd (in[i])));
}
#endif

/** out[i] = scale * ln (max (in[i], floor)) + offset for a run of values, two at a time where SSE2
    is there; `floor` must be a positive normal number. */
inline void scaledLogs (const double* in, double* out, std::size_t count, double floor, double scale,
                        double offset)
{
#if defined(__SSE2__) || defined(_M_X64)
    if (scaledLogsFour (in, out, count, floor, scale, offset))
        return;
    const __m128d low = _mm_set1_pd (floor), factor = _mm_set1_pd (scale), shift = _mm_set1_pd (offset);
    byPairs (in, out, count,
             [&] (__m128d x)
             { return _mm_add_pd (_mm_mul_pd (logPair (_mm_max_pd (x, low)), factor), shift); });
#else
    for (std::size_t i = 0; i < count; ++i)
        out[i] = scale * std::log (std::max (in[i], floor)) + offset;
#endif
}

/** levelToDb of a run of values. */
inline void levelsToDb (const double* levels, double* db, std::size_t count)
{
    scaledLogs (levels, db, count, 1e-6, 8.685889638065035, 0.0);
}

/** gain[i] = dbToGain (db[i]) for a run of values, two at a time where SSE2 is there. */
inline void dbToGains (const double* db, double* gain, std::size_t count)
{
#if defined(__SSE2__) || defined(_M_X64)
    if (!dbToGainsFour (db, gain, count))
        byPairs (db, gain, count, dbToGainPair);
#else
    for (std::size_t i = 0; i < count; ++i)
        gain[i] = dbToGain (db[i]);
#endif
}

/** The square roots of two values, side by side where SSE2 is there; the same bits either way. */
inline std::pair<double, double> squareRoots (double a, double b)
{
#if defined(__SSE2__) || defined(_M_X64)
    const __m128d both = _mm_sqrt_pd (_mm_set_pd (b, a));
    return { _mm_cvtsd_f64 (both), _mm_cvtsd_f64 (_mm_unpackhi_pd (both, both)) };
#else
    return { std::sqrt (a), std::sqrt (b) };
#endif
}

/** a / byA and b / byB, side by side where SSE2 is there; the same bits either way. */
inline std::pair<double, double> quotients (double a, double b, double byA, double byB)
{
#if defined(__SSE2__) || defined(_M_X64)
    const __m128d both = _mm_div_pd (_mm_set_pd (b, a), _mm_set_pd (byB, byA));
    return { _mm_cvtsd_f64 (both), _mm_cvtsd_f64 (_mm_unpackhi_pd (both, both)) };
#else
    return { a / byA, b / byB };
#endif
}

/** out[i] = sqrt (in[i]) and out[i] = a[i] / by[i] for runs of values, four at a time where AVX2
    is there: a root or a quotient rounds correctly in any width, so the bits are the scalar ones. */
void squareRoots (const double* in, double* out, std::size_t count);
void quotients (const double* a, const double* by, double* out, std::size_t count);

/** std::clamp (x, 0, 1), written so that it compiles to a max and a min instead of branches. */
inline double unitClamp (double x)
{
    const double above = x < 0.0 ? 0.0 : x;
    return 1.0 < above ? 1.0 : above;
}

inline double finiteOrZero (double value)
{
    return std::isfinite (value) ? value : 0.0;
}

/** out[i] = finiteOrZero (in[i]) for a run of float samples, four at a time where SSE2 is there: a
    finite float widens exactly, so the bits are the scalar ones. */
inline void finitesOrZero (const float* in, double* out, std::size_t count)
{
    std::size_t i = 0;
#if defined(__SSE2__) || defined(_M_X64)
    const __m128 magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    const __m128 infinity = _mm_set1_ps (std::numeric_limits<float>::infinity());
    for (; i + 4 <= count; i += 4)
    {
        const __m128 x = _mm_loadu_ps (in + i);
        // Ordered: a NaN fails the compare as an infinity does.
        const __m128 kept = _mm_and_ps (_mm_cmplt_ps (_mm_and_ps (x, magnitude), infinity), x);
        _mm_storeu_pd (out + i, _mm_cvtps_pd (kept));
        _mm_storeu_pd (out + i + 2, _mm_cvtps_pd (_mm_movehl_ps (kept, kept)));
    }
#endif
    for (; i < count; ++i)
        out[i] = finiteOrZero (in[i]);
}

/** A sample rate that is not finite becomes 48000 Hz; any other is held to 8000..384000 Hz. */
inline double sanitiseSampleRate (double rate)
{
    return std::isfinite (rate) ? std::clamp (rate, 8000.0, 384000.0) : 48000.0;
}

/** A setting's range, low to high. */
struct Range
{
    double low, high;
};

/** The value where it is finite, else the fallback. */
inline double finiteOr (double value, double fallback) noexcept
{
    return std::isfinite (value) ? value : fallback;
}

/** A setting from outside: the value where it is finite, else the fallback; then held to the range. */
inline double sanitised (double value, double fallback, Range range) noexcept
{
    return std::clamp (finiteOr (value, fallback), range.low, range.high);
}
} // namespace corvane::dsp::dynamics
