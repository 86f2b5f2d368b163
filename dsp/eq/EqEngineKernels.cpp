#include "dsp/eq/EqEngineKernels.h"

#include "dsp/simd/WideKernels.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace corvane::dsp::eqkernels
{
namespace
{
constexpr double log10Of2 = 0.30102999566398119521373889472449;
// Each power is held within +-300 dB: no cascade of these designs comes near the top.
constexpr double floorPower = 1e-30, ceilingPower = 1e30;
constexpr std::uint64_t exponentBits = 0x7ffull << 52, one = 1023ull << 52;
constexpr int maximumSets = 6;

/** Only the cascade's magnitude counts here. With phi = sin^2 (w / 2), |b0 + b1 z^-1 + b2 z^-2|^2 on
    the unit circle is (b0 + b1 + b2)^2 - 4 (b0 b1 + 4 b0 b2 + b1 b2) phi + 16 b0 b2 phi^2, and the
    same for the denominator with a0 = 1 (Audio EQ Cookbook, R. Bristow-Johnson): three terms a band,
    no complex arithmetic, exact even where a pass band's response falls to nothing. */
struct PowerTerms
{
    double n0, n1, n2, d0, d1, d2;
};

int powerTerms (const BiquadCoefficients* sets, int setCount, PowerTerms* terms)
{
    const int count = std::min (setCount, maximumSets);
    for (int i = 0; i < count; ++i)
    {
        const double b0 = sets[i][0], b1 = sets[i][1], b2 = sets[i][2], a1 = sets[i][3], a2 = sets[i][4];
        terms[i] = {
            (b0 + b1 + b2) * (b0 + b1 + b2),   -4.0 * (b0 * b1 + 4.0 * b0 * b2 + b1 * b2), 16.0 * b0 * b2,
            (1.0 + a1 + a2) * (1.0 + a1 + a2), -4.0 * (a1 + 4.0 * a2 + a1 * a2),           16.0 * a2
        };
    }
    return count;
}

/** 10 log10 of mantissa x 2^exponent. */
double decibelsOf (double mantissa, std::int64_t exponent)
{
    return 10.0 * (std::log10 (mantissa) + static_cast<double> (exponent) * log10Of2);
}

double summedLevelDbBaseline (const PowerTerms* terms, int count, const double* phi, const double* phiSquared)
{
    std::array<double, levelPoints> numerator, denominator;
    numerator.fill (1.0);
    denominator.fill (1.0);
    for (int i = 0; i < count; ++i)
    {
        const auto& t = terms[i];
        for (std::size_t j = 0; j < levelPoints; ++j)
        {
            numerator[j] *= t.n0 + t.n1 * phi[j] + t.n2 * phiSquared[j];
            denominator[j] *= t.d0 + t.d1 * phi[j] + t.d2 * phiSquared[j];
        }
    }
    // The sum of the levels in dB is the logarithm of the product of their powers, so one logarithm
    // serves them all. Four are multiplied at once; the running product is kept as a mantissa in
    // [1, 2) and a power of two, so that it never overflows.
    std::array<double, levelPoints> powers;
    for (std::size_t j = 0; j < levelPoints; ++j)
    {
        const double power = denominator[j] > 0.0 ? numerator[j] / denominator[j] : 0.0;
        // Not above the floor (rounding may leave a notch's zero a little below 0) or not a number:
        // the floor.
        powers[j] = power > floorPower ? std::min (power, ceilingPower) : floorPower;
    }
    double mantissa = 1.0;
    std::int64_t exponent = 0;
    for (std::size_t j = 0; j < levelPoints; j += 4)
    {
        mantissa *= (powers[j] * powers[j + 1]) * (powers[j + 2] * powers[j + 3]);
        std::uint64_t bits;
        std::memcpy (&bits, &mantissa, sizeof (bits));
        exponent += static_cast<std::int64_t> ((bits & exponentBits) >> 52) - 1023;
        bits = (bits & ~exponentBits) | one;
        std::memcpy (&mantissa, &bits, sizeof (mantissa));
    }
    return decibelsOf (mantissa, exponent);
}

/** Samples first..n of the sub-block. */
void outputStagesBaseline (float* left, float* right, int first, int n, Ramp gain, Ramp saturation,
                           Ramp width)
{
    for (float* channel : { left, right })
    {
        if (channel == nullptr)
            continue;
        for (int i = first; i < n; ++i)
        {
            double x = channel[i];
            if (gain.on)
                x = static_cast<float> (x * (gain.from + i * gain.step));
            if (saturation.on)
            {
                // Cubic soft clip of the clamped sample; beyond full scale the overshoot passes as it is.
                const double t = saturation.from + i * saturation.step, c = std::clamp (x, -1.0, 1.0);
                x = static_cast<float> (x - t * (c * c * c / 3.0));
            }
            channel[i] = static_cast<float> (x);
        }
    }
    if (right == nullptr || !width.on)
        return;
    for (int i = first; i < n; ++i)
    {
        const double w = width.from + i * width.step;
        const double m = (double (left[i]) + double (right[i])) * 0.5;
        const double s = (double (left[i]) - double (right[i])) * 0.5 * w;
        left[i] = static_cast<float> (m + s);
        right[i] = static_cast<float> (m - s);
    }
}

/** Samples first..n. */
void splitLoop (const float* left, const float* right, double* mids, double* sides, int first, int n)
{
    for (int i = first; i < n; ++i)
    {
        mids[i] = (double (left[i]) + double (right[i])) * 0.5;
        sides[i] = (double (left[i]) - double (right[i])) * 0.5;
    }
}

void joinLoop (const double* mids, const double* sides, float* left, float* right, int first, int n)
{
    for (int i = first; i < n; ++i)
    {
        left[i] = static_cast<float> (mids[i] + sides[i]);
        right[i] = static_cast<float> (mids[i] - sides[i]);
    }
}

#if CORVANE_DSP_WIDE
CORVANE_DSP_TARGET_AVX2 void splitWide (const float* left, const float* right, double* mids, double* sides,
                                        int n)
{
    const __m256d half = _mm256_set1_pd (0.5);
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        const __m256d l = _mm256_cvtps_pd (_mm_loadu_ps (left + i)),
                      r = _mm256_cvtps_pd (_mm_loadu_ps (right + i));
        _mm256_storeu_pd (mids + i, _mm256_mul_pd (_mm256_add_pd (l, r), half));
        _mm256_storeu_pd (sides + i, _mm256_mul_pd (_mm256_sub_pd (l, r), half));
    }
    _mm256_zeroupper();
    splitLoop (left, right, mids, sides, i, n);
}

CORVANE_DSP_TARGET_AVX2 void joinWide (const double* mids, const double* sides, float* left, float* right,
                                       int n)
{
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        const __m256d m = _mm256_loadu_pd (mids + i), s = _mm256_loadu_pd (sides + i);
        _mm_storeu_ps (left + i, _mm256_cvtpd_ps (_mm256_add_pd (m, s)));
        _mm_storeu_ps (right + i, _mm256_cvtpd_ps (_mm256_sub_pd (m, s)));
    }
    _mm256_zeroupper();
    joinLoop (mids, sides, left, right, i, n);
}

CORVANE_DSP_BEGIN_AVX2_FMA
// Four frequencies a vector, the bands' terms broadcast, three vectors at once so that the products
// over the bands run as six chains side by side; the product over the frequencies is folded lane by
// lane every two vectors (at most 2^200 by then) and the lanes are joined once at the end.
double summedLevelDbWide (const PowerTerms* terms, int count, const double* phi, const double* phiSquared)
{
    constexpr int vectors = 3;
    static_assert (levelPoints % (4 * vectors) == 0 && vectors % 2 == 1);
    const __m256d unity = _mm256_set1_pd (1.0), zero = _mm256_setzero_pd();
    const __m256d floor = _mm256_set1_pd (floorPower), ceiling = _mm256_set1_pd (ceilingPower);
    const __m256i exponentMask = _mm256_set1_epi64x (static_cast<std::int64_t> (exponentBits));
    const __m256i oneBits = _mm256_set1_epi64x (static_cast<std::int64_t> (one));
    const __m256i bias = _mm256_set1_epi64x (1023);
    __m256d mantissas = unity;
    __m256i exponents = _mm256_setzero_si256();
    int folded = 0;
    for (int j = 0; j < levelPoints; j += 4 * vectors)
    {
        __m256d numerators[vectors], denominators[vectors];
        for (int v = 0; v < vectors; ++v)
            numerators[v] = denominators[v] = unity;
        for (int i = 0; i < count; ++i)
        {
            const auto& t = terms[i];
            const __m256d n0 = _mm256_set1_pd (t.n0), n1 = _mm256_set1_pd (t.n1), n2 = _mm256_set1_pd (t.n2);
            const __m256d d0 = _mm256_set1_pd (t.d0), d1 = _mm256_set1_pd (t.d1), d2 = _mm256_set1_pd (t.d2);
            for (int v = 0; v < vectors; ++v)
            {
                const __m256d p = _mm256_loadu_pd (phi + j + 4 * v),
                              q = _mm256_loadu_pd (phiSquared + j + 4 * v);
                numerators[v] =
                    _mm256_mul_pd (numerators[v], _mm256_fmadd_pd (n2, q, _mm256_fmadd_pd (n1, p, n0)));
                denominators[v] =
                    _mm256_mul_pd (denominators[v], _mm256_fmadd_pd (d2, q, _mm256_fmadd_pd (d1, p, d0)));
            }
        }
        for (int v = 0; v < vectors; ++v)
        {
            const __m256d power = _mm256_and_pd (_mm256_div_pd (numerators[v], denominators[v]),
                                                 _mm256_cmp_pd (denominators[v], zero, _CMP_GT_OQ));
            const __m256d held = _mm256_blendv_pd (floor, _mm256_min_pd (power, ceiling),
                                                   _mm256_cmp_pd (power, floor, _CMP_GT_OQ));
            mantissas = _mm256_mul_pd (mantissas, held);
            if (++folded % 2 == 0)
            {
                const __m256i bits = _mm256_castpd_si256 (mantissas);
                exponents = _mm256_add_epi64 (
                    exponents,
                    _mm256_sub_epi64 (_mm256_srli_epi64 (_mm256_and_si256 (bits, exponentMask), 52), bias));
                mantissas =
                    _mm256_castsi256_pd (_mm256_or_si256 (_mm256_andnot_si256 (exponentMask, bits), oneBits));
            }
        }
    }
    alignas (32) double laneMantissas[4];
    alignas (32) std::int64_t laneExponents[4];
    _mm256_store_pd (laneMantissas, mantissas);
    _mm256_store_si256 (reinterpret_cast<__m256i*> (laneExponents), exponents);
    return decibelsOf ((laneMantissas[0] * laneMantissas[1]) * (laneMantissas[2] * laneMantissas[3]),
                       laneExponents[0] + laneExponents[1] + laneExponents[2] + laneExponents[3]);
}
CORVANE_DSP_END_AVX2_FMA

// Without fused multiply-adds, so every sample rounds as the baseline's does.
CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE __m256d rampAt (Ramp ramp, __m256d index)
{
    return _mm256_add_pd (_mm256_set1_pd (ramp.from), _mm256_mul_pd (index, _mm256_set1_pd (ramp.step)));
}

CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE __m256d asFloats (__m256d x)
{
    return _mm256_cvtps_pd (_mm256_cvtpd_ps (x));
}

CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE __m256d gainAndSaturation (__m256d x, __m256d index, Ramp gain,
                                                                      Ramp saturation)
{
    if (gain.on)
        x = asFloats (_mm256_mul_pd (x, rampAt (gain, index)));
    if (saturation.on)
    {
        // max and min give their second operand for a NaN, so a NaN sample stays itself, as in
        // std::clamp.
        const __m256d c = _mm256_min_pd (_mm256_set1_pd (1.0), _mm256_max_pd (_mm256_set1_pd (-1.0), x));
        const __m256d cube = _mm256_div_pd (_mm256_mul_pd (_mm256_mul_pd (c, c), c), _mm256_set1_pd (3.0));
        x = asFloats (_mm256_sub_pd (x, _mm256_mul_pd (rampAt (saturation, index), cube)));
    }
    return x;
}

// Stereo only.
CORVANE_DSP_TARGET_AVX2 void outputStagesWide (float* left, float* right, int n, Ramp gain, Ramp saturation,
                                               Ramp width)
{
    const __m256d half = _mm256_set1_pd (0.5), four = _mm256_set1_pd (4.0);
    __m256d index = _mm256_set_pd (3.0, 2.0, 1.0, 0.0);
    int i = 0;
    for (; i + 4 <= n; i += 4, index = _mm256_add_pd (index, four))
    {
        __m256d l = gainAndSaturation (_mm256_cvtps_pd (_mm_loadu_ps (left + i)), index, gain, saturation);
        __m256d r = gainAndSaturation (_mm256_cvtps_pd (_mm_loadu_ps (right + i)), index, gain, saturation);
        if (width.on)
        {
            const __m256d w = rampAt (width, index);
            const __m256d m = _mm256_mul_pd (_mm256_add_pd (l, r), half);
            const __m256d s = _mm256_mul_pd (_mm256_mul_pd (_mm256_sub_pd (l, r), half), w);
            l = _mm256_add_pd (m, s);
            r = _mm256_sub_pd (m, s);
        }
        _mm_storeu_ps (left + i, _mm256_cvtpd_ps (l));
        _mm_storeu_ps (right + i, _mm256_cvtpd_ps (r));
    }
    // The baseline's SSE code must not meet the upper halves of the registers still in use.
    _mm256_zeroupper();
    outputStagesBaseline (left, right, i, n, gain, saturation, width);
}

/** Slot k of the vector holds stage k of both chains in lanes 0 and 1 and stage slots + k in lanes 2
    and 3. Lanes 2 and 3 take what lanes 0 and 1 gave two steps before, so neither half waits on the
    other within a step. With an odd count the last slot's upper lanes hold no stage and pass their
    input. Up to three slots, each state its own variable: held in an array or a struct, the compiler
    keeps the states on the stack, which puts a store and a load into every filter's recursion. */
template <int slots, bool odd>
struct SkewedChains
{
    /** b0, b1, b2, a1, a2 of each slot's four lanes. */
    const double (*coefficients)[slots][4];
    __m256d s1a, s2a, s1b, s2b, s1c, s2c;

    CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE __m256d at (int c, int k) const
    {
        return _mm256_load_pd (coefficients[c][k]);
    }

    CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE __m256d slot (int k, __m256d x, __m256d& s1, __m256d& s2) const
    {
        const __m256d y = _mm256_add_pd (_mm256_mul_pd (at (0, k), x), s1);
        s1 = _mm256_add_pd (_mm256_sub_pd (_mm256_mul_pd (at (1, k), x), _mm256_mul_pd (at (3, k), y)), s2);
        s2 = _mm256_sub_pd (_mm256_mul_pd (at (2, k), x), _mm256_mul_pd (at (4, k), y));
        return y;
    }

    CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE __m256d step (__m256d x)
    {
        // The coefficients are read from memory at every step, so that the registers hold the states.
        asm volatile("" : : "r"(coefficients) : "memory");
        __m256d y = slot (0, x, s1a, s2a);
        if constexpr (slots >= 2)
        {
            x = y;
            y = slot (1, x, s1b, s2b);
        }
        if constexpr (slots >= 3)
        {
            x = y;
            y = slot (2, x, s1c, s2c);
        }
        return odd ? _mm256_blend_pd (y, x, 0b1100) : y;
    }

    /** step, leaving the states of the lanes set in `idle` as they were. */
    CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE __m256d stepSome (__m256d x, __m256d idle)
    {
        const SkewedChains before = *this;
        const __m256d y = step (x);
        s1a = _mm256_blendv_pd (s1a, before.s1a, idle), s2a = _mm256_blendv_pd (s2a, before.s2a, idle);
        s1b = _mm256_blendv_pd (s1b, before.s1b, idle), s2b = _mm256_blendv_pd (s2b, before.s2b, idle);
        s1c = _mm256_blendv_pd (s1c, before.s1c, idle), s2c = _mm256_blendv_pd (s2c, before.s2c, idle);
        return y;
    }
};

/** Step t takes sample t into the lower lanes and gives sample t - 2 from the upper ones. */
template <int slots, bool odd>
CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE void skewedStep (SkewedChains<slots, odd>& chains, int t,
                                                            bool edge, double* firsts, double* seconds, int n,
                                                            __m128d& older, __m128d& newer)
{
    const __m128d fresh = t < n ? _mm_set_pd (seconds[t], firsts[t]) : _mm_setzero_pd();
    const __m256d x = _mm256_insertf128_pd (_mm256_castpd128_pd256 (fresh), older, 1);
    __m256d y;
    if (edge)
    {
        // Before sample 0 reaches the upper lanes and after sample n - 1 leaves the lower ones.
        const __m256d idle = _mm256_castsi256_pd (
            _mm256_set_epi64x (t < 2 ? -1 : 0, t < 2 ? -1 : 0, t >= n ? -1 : 0, t >= n ? -1 : 0));
        y = chains.stepSome (x, idle);
    }
    else
        y = chains.step (x);
    older = newer;
    newer = _mm256_castpd256_pd128 (y);
    if (t >= 2)
    {
        const __m128d out = _mm256_extractf128_pd (y, 1);
        _mm_storel_pd (firsts + t - 2, out);
        _mm_storeh_pd (seconds + t - 2, out);
    }
}

template <int slots, bool odd>
CORVANE_DSP_TARGET_AVX2 void runSkewed (BiquadState* const* firstChain, BiquadState* const* secondChain,
                                        double* firsts, double* seconds, int n)
{
    static_assert (slots >= 1 && slots <= 3);
    constexpr int upper = odd ? slots - 1 : slots;
    static const BiquadState passThrough;
    alignas (32) double coefficients[5][slots][4];
    alignas (32) double states[2][3][4] = {};
    for (int k = 0; k < slots; ++k)
        for (int lane = 0; lane < 4; ++lane)
        {
            const BiquadState* const* chain = lane % 2 == 0 ? firstChain : secondChain;
            const BiquadState& filter = lane < 2 ? *chain[k] : k < upper ? *chain[slots + k] : passThrough;
            for (int c = 0; c < 5; ++c)
                coefficients[c][k][lane] = filter.coefficients[(std::size_t) c];
            states[0][k][lane] = filter.s1;
            states[1][k][lane] = filter.s2;
        }
    SkewedChains<slots, odd> chains { coefficients,
                                      _mm256_load_pd (states[0][0]),
                                      _mm256_load_pd (states[1][0]),
                                      _mm256_load_pd (states[0][1]),
                                      _mm256_load_pd (states[1][1]),
                                      _mm256_load_pd (states[0][2]),
                                      _mm256_load_pd (states[1][2]) };
    __m128d older = _mm_setzero_pd(), newer = _mm_setzero_pd();
    const int firstPlain = std::min (2, n + 2), lastPlain = std::max (2, n);
    for (int t = 0; t < firstPlain; ++t)
        skewedStep (chains, t, true, firsts, seconds, n, older, newer);
    for (int t = 2; t < n; ++t)
        skewedStep (chains, t, false, firsts, seconds, n, older, newer);
    for (int t = lastPlain; t < n + 2; ++t)
        skewedStep (chains, t, true, firsts, seconds, n, older, newer);
    double s1[slots][4], s2[slots][4];
    const __m256d finalStates[2][3] = { { chains.s1a, chains.s1b, chains.s1c },
                                        { chains.s2a, chains.s2b, chains.s2c } };
    for (int k = 0; k < slots; ++k)
    {
        _mm256_storeu_pd (s1[k], finalStates[0][k]);
        _mm256_storeu_pd (s2[k], finalStates[1][k]);
    }
    _mm256_zeroupper();
    using biquadcascade::flushed;
    for (int k = 0; k < slots; ++k)
        for (int lane = 0; lane < 4; ++lane)
        {
            if (lane >= 2 && k >= upper)
                continue;
            BiquadState& filter = *(lane % 2 == 0 ? firstChain : secondChain)[lane < 2 ? k : slots + k];
            filter.s1 = flushed (s1[k][lane]);
            filter.s2 = flushed (s2[k][lane]);
        }
}
#endif
} // namespace

double summedLevelDb (const BiquadCoefficients* sets, int setCount, const double* phi,
                      const double* phiSquared)
{
    PowerTerms terms[maximumSets];
    const int count = powerTerms (sets, setCount, terms);
#if CORVANE_DSP_WIDE
    if (simd::hasAvx2Fma())
        return summedLevelDbWide (terms, count, phi, phiSquared);
#endif
    return summedLevelDbBaseline (terms, count, phi, phiSquared);
}

void runPairedChains (BiquadState* const* firstChain, BiquadState* const* secondChain, int stages,
                      double* firsts, double* seconds, int n)
{
#if CORVANE_DSP_WIDE
    if (stages >= 2 && n >= 1 && simd::hasAvx2())
    {
        switch (stages)
        {
            case 2:
                return runSkewed<1, false> (firstChain, secondChain, firsts, seconds, n);
            case 3:
                return runSkewed<2, true> (firstChain, secondChain, firsts, seconds, n);
            case 4:
                return runSkewed<2, false> (firstChain, secondChain, firsts, seconds, n);
            case 5:
                return runSkewed<3, true> (firstChain, secondChain, firsts, seconds, n);
            case 6:
                return runSkewed<3, false> (firstChain, secondChain, firsts, seconds, n);
            default:
                break;
        }
    }
#endif
    biquadcascade::runPairedChains (firstChain, secondChain, stages, firsts, seconds, n);
}

void splitMidSide (const float* left, const float* right, double* mids, double* sides, int n)
{
#if CORVANE_DSP_WIDE
    if (simd::hasAvx2())
        return splitWide (left, right, mids, sides, n);
#endif
    splitLoop (left, right, mids, sides, 0, n);
}

void joinMidSide (const double* mids, const double* sides, float* left, float* right, int n)
{
#if CORVANE_DSP_WIDE
    if (simd::hasAvx2())
        return joinWide (mids, sides, left, right, n);
#endif
    joinLoop (mids, sides, left, right, 0, n);
}

void outputStages (float* left, float* right, int n, Ramp gain, Ramp saturation, Ramp width)
{
    if (!gain.on && !saturation.on && (right == nullptr || !width.on))
        return;
#if CORVANE_DSP_WIDE
    if (right != nullptr && simd::hasAvx2())
        return outputStagesWide (left, right, n, gain, saturation, width);
#endif
    outputStagesBaseline (left, right, 0, n, gain, saturation, width);
}
} // namespace corvane::dsp::eqkernels
