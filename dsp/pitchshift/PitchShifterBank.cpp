#include "dsp/pitchshift/PitchShifterBank.h"

#include "dsp/pitchshift/ShifterHeads.h"
#include "dsp/simd/WideTaps.h"

#include <algorithm>
#include <cmath>

namespace corvane::dsp
{
using namespace shifterheads;

#if CORVANE_DSP_WIDE
namespace
{
CORVANE_DSP_BEGIN_AVX2_FMA
template <std::size_t count>
CORVANE_DSP_INLINE __m256d polynomialFour (const double (&terms)[count], __m256d x2)
{
    __m256d sum = _mm256_set1_pd (terms[count - 1]);
    for (std::size_t i = count - 1; i-- > 0;)
        sum = _mm256_fmadd_pd (sum, x2, _mm256_set1_pd (terms[i]));
    return sum;
}

// raisedCosine for four phases: both series are worked out and the octant picks one.
CORVANE_DSP_INLINE __m256d raisedCosineFour (__m256d p)
{
    constexpr double pi = twoPi / 2.0;
    const __m256d half = _mm256_set1_pd (0.5), quarter = _mm256_set1_pd (0.25);
    const __m256d q =
        _mm256_blendv_pd (_mm256_sub_pd (_mm256_set1_pd (1.0), p), p, _mm256_cmp_pd (p, half, _CMP_LE_OQ));
    const __m256d firstOctant = _mm256_cmp_pd (q, quarter, _CMP_LE_OQ);
    const __m256d x =
        _mm256_mul_pd (_mm256_set1_pd (pi), _mm256_blendv_pd (_mm256_sub_pd (half, q), q, firstOctant));
    const __m256d x2 = _mm256_mul_pd (x, x);
    const __m256d s = _mm256_blendv_pd (polynomialFour (cosTerms, x2),
                                        _mm256_mul_pd (x, polynomialFour (sinTerms, x2)), firstOctant);
    return _mm256_mul_pd (s, s);
}

using simd::TapsFour;

CORVANE_DSP_INLINE TapsFour tapsFour (__m256d writeAt, __m256d phase, __m256d window, int length)
{
    return simd::wrappedTaps (
        _mm256_sub_pd (writeAt,
                       _mm256_add_pd (simd::unfused (_mm256_mul_pd (phase, window)), _mm256_set1_pd (2.0))),
        length);
}

// Voice lane of the interleaved lines: sample index times eight plus the lane.
CORVANE_DSP_INLINE __m256d readFour (const float* lines, const TapsFour& tap, __m128i lanes)
{
    const __m256d a =
        _mm256_cvtps_pd (_mm_i32gather_ps (lines, _mm_add_epi32 (_mm_slli_epi32 (tap.whole, 3), lanes), 4));
    const __m256d b =
        _mm256_cvtps_pd (_mm_i32gather_ps (lines, _mm_add_epi32 (_mm_slli_epi32 (tap.next, 3), lanes), 4));
    return _mm256_fmadd_pd (_mm256_sub_pd (b, a), tap.fraction, a);
}
CORVANE_DSP_END_AVX2_FMA
} // namespace
#endif

void PitchShifterBank::prepare (double sampleRate)
{
    const double rate = sanitisedRate (sampleRate);
    window = windowFor (rate);
    length = (std::size_t) window + 4;
    lines.assign (length * voices, 0.0f);
    glide = glideFor (rate);
    stepShift.fill (1e300); // no real shift, so the first frame works out every step
    clear();
}

void PitchShifterBank::clear()
{
    std::fill (lines.begin(), lines.end(), 0.0f);
    writeIndex = 0;
    gliding = true;
    for (std::size_t k = 0; k < voices; ++k)
    {
        shift[k] = target[k];
        phase[k] = startPhase;
        wet[k] = wetTarget (target[k]);
    }
}

void PitchShifterBank::setShift (std::size_t voice, double semitones)
{
    target[voice] = clampedShift (semitones);
    gliding = true;
}

void PitchShifterBank::updateSteps() noexcept
{
    for (std::size_t k = 0; k < voices; ++k)
        if (shift[k] != stepShift[k])
        {
            step[k] = phaseStep (shift[k], window);
            stepShift[k] = shift[k];
        }
}

void PitchShifterBank::process (const float* in, float* out) noexcept
{
    if (lines.empty())
    {
        std::copy (in, in + voices, out);
        return;
    }
#if CORVANE_DSP_WIDE
    if (simd::hasAvx2Fma())
    {
        processWide (in, out);
        return;
    }
#endif
    processPlain (in, out);
}

void PitchShifterBank::processPlain (const float* in, float* out) noexcept
{
    float* frame = lines.data() + writeIndex * voices;
    bool moved = false;
    for (std::size_t k = 0; k < voices && gliding; ++k)
    {
        const double nextShift = shift[k] + (target[k] - shift[k]) * glide;
        const double nextWet = wet[k] + (wetTarget (target[k]) - wet[k]) * glide;
        moved |= nextShift != shift[k] || nextWet != wet[k];
        shift[k] = nextShift;
        wet[k] = nextWet;
    }
    gliding = moved;
    for (std::size_t k = 0; k < voices; ++k)
    {
        const double weight = raisedCosine (phase[k]);
        const Tap first = tapAt (writeIndex, phase[k], window, length);
        const Tap second = tapAt (writeIndex, secondPhase (phase[k]), window, length);
        const float dry = finiteOrZero (in[k]);
        frame[k] = dry;
        const float* line = lines.data() + k;
        const double shifted =
            read (line, voices, first) * weight + read (line, voices, second) * (1.0 - weight);
        out[k] = (float) (wet[k] * shifted + (double) dry * (1.0 - wet[k]));
    }
    updateSteps();
    for (std::size_t k = 0; k < voices; ++k)
        phase[k] = nextPhase (phase[k], step[k]);
    if (++writeIndex == length)
        writeIndex = 0;
}

#if CORVANE_DSP_WIDE
CORVANE_DSP_BEGIN_AVX2_FMA
void PitchShifterBank::processWide (const float* in, float* out) noexcept
{
    const __m256d one = _mm256_set1_pd (1.0), half = _mm256_set1_pd (0.5), sign = _mm256_set1_pd (-0.0);
    const __m256d glideFour = _mm256_set1_pd (glide), windowFour = _mm256_set1_pd (window);
    const __m256d writeAt = _mm256_set1_pd ((double) writeIndex);

    // x - x is 0 only for a finite x: the rest are written as 0.
    __m256 dry = _mm256_loadu_ps (in);
    dry = _mm256_and_ps (dry, _mm256_cmp_ps (_mm256_sub_ps (dry, dry), _mm256_setzero_ps(), _CMP_EQ_OQ));
    _mm256_storeu_ps (lines.data() + writeIndex * voices, dry);

    __m256d moved = _mm256_setzero_pd();
    if (gliding)
    {
        __m256d glided = _mm256_setzero_pd();
        for (std::size_t h = 0; h < voices; h += 4)
        {
            const __m256d to = _mm256_load_pd (target.data() + h);
            const __m256d s = _mm256_load_pd (shift.data() + h);
            const __m256d nextShift = _mm256_fmadd_pd (_mm256_sub_pd (to, s), glideFour, s);
            _mm256_store_pd (shift.data() + h, nextShift);
            moved = _mm256_or_pd (
                moved, _mm256_cmp_pd (nextShift, _mm256_load_pd (stepShift.data() + h), _CMP_NEQ_UQ));
            const __m256d wetTo = _mm256_and_pd (
                _mm256_cmp_pd (_mm256_andnot_pd (sign, to), _mm256_set1_pd (silentShift), _CMP_GT_OQ), one);
            const __m256d w = _mm256_load_pd (wet.data() + h);
            const __m256d nextWet = _mm256_fmadd_pd (_mm256_sub_pd (wetTo, w), glideFour, w);
            _mm256_store_pd (wet.data() + h, nextWet);
            glided = _mm256_or_pd (glided, _mm256_or_pd (_mm256_cmp_pd (nextShift, s, _CMP_NEQ_UQ),
                                                         _mm256_cmp_pd (nextWet, w, _CMP_NEQ_UQ)));
        }
        gliding = _mm256_movemask_pd (glided) != 0;
    }
    for (std::size_t h = 0; h < voices; h += 4)
    {
        const __m256d w = _mm256_load_pd (wet.data() + h);

        const __m256d p = _mm256_load_pd (phase.data() + h);
        const __m256d weight = raisedCosineFour (p);
        const __m256d other = _mm256_blendv_pd (_mm256_sub_pd (p, half), _mm256_add_pd (p, half),
                                                _mm256_cmp_pd (p, half, _CMP_LT_OQ));
        const __m128i lanes = _mm_setr_epi32 ((int) h, (int) h + 1, (int) h + 2, (int) h + 3);
        const __m256d a = readFour (lines.data(), tapsFour (writeAt, p, windowFour, (int) length), lanes);
        const __m256d b = readFour (lines.data(), tapsFour (writeAt, other, windowFour, (int) length), lanes);
        const __m256d shifted = _mm256_fmadd_pd (a, weight, _mm256_mul_pd (b, _mm256_sub_pd (one, weight)));
        const __m256d dryFour =
            _mm256_cvtps_pd (h == 0 ? _mm256_castps256_ps128 (dry) : _mm256_extractf128_ps (dry, 1));
        const __m256d result = _mm256_fmadd_pd (w, shifted, _mm256_mul_pd (dryFour, _mm256_sub_pd (one, w)));
        _mm_storeu_ps (out + h, _mm256_cvtpd_ps (result));
    }
    if (_mm256_movemask_pd (moved) != 0)
        updateSteps();
    for (std::size_t h = 0; h < voices; h += 4)
    {
        __m256d p = _mm256_add_pd (_mm256_load_pd (phase.data() + h), _mm256_load_pd (step.data() + h));
        p = _mm256_sub_pd (p, _mm256_floor_pd (p));
        p = _mm256_andnot_pd (_mm256_cmp_pd (p, one, _CMP_GE_OQ), p);
        _mm256_store_pd (phase.data() + h, p);
    }
    if (++writeIndex == length)
        writeIndex = 0;
}
CORVANE_DSP_END_AVX2_FMA
#endif
} // namespace corvane::dsp
