/*
 * Reads eight voices from one delay line and mixes them, keeping each quantity as an array of
 * eight lanes. A frame goes through glideAll, which moves delays, pans, levels and switches
 * towards their targets, then readRun, which interpolates the line, then weighRun, which filters,
 * weighs and sums what the caller passes as shifted. read and weigh do this for one frame; the run
 * forms hold the glided values still for the whole run and do not glide themselves. With AVX2 and
 * FMA the wide forms take over, working on the same filter and gain state.
 */
#include "effects/doubler/DoublerVoiceLanes.h"
#include "dsp/dynamics/DynamicsMath.h"

#include "dsp/pitchshift/ShifterHeads.h"
#include "dsp/simd/WideTaps.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace corvane::doubler
{
namespace
{
constexpr std::size_t lanes = maxVoices;
static_assert (lanes == 8, "the wide forms run the voices as two vectors of four");

#if CORVANE_DSP_WIDE
CORVANE_DSP_BEGIN_AVX2_FMA
// Ors into moved the lanes whose value the step changed.
CORVANE_DSP_INLINE void glideFour (double* value, const double* to, __m256d coefficient, __m256d& moved)
{
    // One step is v + (to - v) * coefficient, so 0 towards 1 at 0.25 goes to 0.25. The aligned
    // loads need each array on a 32-byte boundary.
    const __m256d v = _mm256_load_pd (value);
    const __m256d next = _mm256_fmadd_pd (_mm256_sub_pd (_mm256_load_pd (to), v), coefficient, v);
    _mm256_store_pd (value, next);
    // Once a step is too small to change the double, the lane counts as settled; the unordered
    // compare counts a value that is not a number as moved.
    moved = _mm256_or_pd (moved, _mm256_cmp_pd (next, v, _CMP_NEQ_UQ));
}

// Four voices' delays in samples, rounded on their own before the writer's index takes them away.
CORVANE_DSP_INLINE __m256d backFour (double sampleRate, const double* delayMs)
{
    // At 48000 Hz a delay of 8 ms gives 384 samples.
    return dsp::simd::unfused (_mm256_mul_pd (
        _mm256_mul_pd (_mm256_set1_pd (sampleRate), _mm256_load_pd (delayMs)), _mm256_set1_pd (0.001)));
}

CORVANE_DSP_INLINE double sumOfFour (__m256d v)
{
    // Adds lanes 0 + 2 and 1 + 3, then those two results; sumsOfFour depends on this order.
    const __m128d pair = _mm_add_pd (_mm256_castpd256_pd128 (v), _mm256_extractf128_pd (v, 1));
    return _mm_cvtsd_f64 (_mm_add_sd (pair, _mm_unpackhi_pd (pair, pair)));
}

// sumOfFour of four frames' vectors at once, frame f in lane f: the same additions in the same
// pairs, so the same bits.
CORVANE_DSP_INLINE __m256d sumsOfFour (const __m256d* v)
{
    const __m256d first =
        _mm256_add_pd (_mm256_permute2f128_pd (v[0], v[1], 0x20), _mm256_permute2f128_pd (v[0], v[1], 0x31));
    const __m256d second =
        _mm256_add_pd (_mm256_permute2f128_pd (v[2], v[3], 0x20), _mm256_permute2f128_pd (v[2], v[3], 0x31));
    // The horizontal add leaves the frames in the order 0, 2, 1, 3; 0xd8 swaps the middle two.
    return _mm256_permute4x64_pd (_mm256_hadd_pd (first, second), 0xd8);
}
CORVANE_DSP_END_AVX2_FMA
#endif
} // namespace

// Jumps straight to the targets and empties the filters. gliding is left true, which costs one
// more pass: it finds nothing to move and clears the flag.
void VoiceLanes::reset() noexcept
{
    delayMs = toDelayMs;
    pan = toPan;
    levelDb = toLevelDb;
    on = toOn;
    gliding = true;
    lowState.fill (0.0);
    toneState.fill (0.0);
    gainDb.fill (std::numeric_limits<double>::quiet_NaN()); // never equal, so every gain is worked out
}

// Converts just the levels that differ from the one their gain was made from, since a pow per
// voice and frame would be wasted on settled levels.
void VoiceLanes::updateGains() noexcept
{
    for (std::size_t k = 0; k < lanes; ++k)
        if (levelDb[k] != gainDb[k])
        {
            gainDb[k] = levelDb[k];
            gain[k] = dsp::dynamics::dbToGain (levelDb[k], dsp::dynamics::DbForm::pow);
        }
}

void VoiceLanes::read (const std::vector<float>& line, std::size_t writeIndex, double sampleRate,
                       double smoothing, float* delayed) noexcept
{
    // The glide comes first, so this frame is read at the delays it has moved to. delayed must
    // have room for eight floats, taken as one row of a run.
    glideAll (smoothing);
    readRun (line, writeIndex, sampleRate, 1, (float (*)[lanes]) delayed);
}

void VoiceLanes::weigh (const float* shifted, const Tone& tone, VoiceOut voiceOut, Sums sums) noexcept
{
    weighRun ((const float (*)[lanes]) shifted, &tone, 1, voiceOut, sums);
}

void VoiceLanes::readRun (const std::vector<float>& line, std::size_t writeIndex, double sampleRate,
                          int count, float (*delayed)[maxVoices], std::size_t used) noexcept
{
#if CORVANE_DSP_WIDE
    if (dsp::simd::hasAvx2Fma())
    {
        // Short runs are read frame by frame; longer ones go voice by voice in pieces of at most
        // maxColumn frames, each with the write index moved on and wrapped.
        if (count < 8)
            readRunWide (line, writeIndex, sampleRate, count, delayed, used);
        else
            for (int done = 0; done < count; done += maxColumn)
                readColumnsWide (line, (writeIndex + (std::size_t) done) % line.size(), sampleRate,
                                 std::min (maxColumn, count - done), delayed + done, used);
        return;
    }
#endif
    (void) used;
    // This form fills all eight lanes whatever used says, while the wide ones may leave lanes past
    // used unwritten, so callers must not rely on those.
    const auto length = line.size();
    for (int j = 0; j < count; ++j)
    {
        for (std::size_t k = 0; k < lanes; ++k)
        {
            const auto tap =
                dsp::shifterheads::tapBehind (writeIndex, sampleRate * delayMs[k] * 0.001, length);
            // A fraction of 0.25 takes 0.75 of the sample at whole and 0.25 of the one at next.
            const double f = tap.fraction;
            delayed[j][k] = (float) (line[tap.whole] * (1.0 - f) + line[tap.next] * f);
        }
        if (++writeIndex == length)
            writeIndex = 0;
    }
}

void VoiceLanes::weighRun (const float (*shifted)[maxVoices], const Tone* tones, int count, VoiceOut voiceOut,
                           Sums sums, std::size_t used) noexcept
{
#if CORVANE_DSP_WIDE
    if (dsp::simd::hasAvx2Fma())
    {
        weighRunWide (shifted, tones, count, voiceOut, sums, used);
        return;
    }
#endif
    (void) used;
    updateGains();
    for (int j = 0; j < count; ++j)
    {
        const auto& tone = tones[j];
        struct
        {
            double sum = 0.0, total = 0.0, panned = 0.0;
        } frame;
        for (std::size_t k = 0; k < lanes; ++k)
        {
            const double x = shifted[j][k];
            // One low-pass follows x and is taken off it, a second smooths the rest, and amount
            // blends the result in. With empty filters, x = 1, low = 0.1, high = 0.5 and amount =
            // 0.5, the states become 0.1 and 0.45 and n = 0.725.
            lowState[k] += (x - lowState[k]) * tone.low;
            toneState[k] += ((x - lowState[k]) - toneState[k]) * tone.high;
            const double n = x + (toneState[k] - x) * tone.amount;

            // on scales the gain, so a voice at 0 drops out of all three sums. A weight of 0.5, n
            // = 0.8 and pan = -0.8 add 0.4, 0.5 and -0.32 to sum, total and panned.
            const double w = on[k] * gain[k];
            voiceOut[j][k] = (float) (w * n);
            frame.sum += w * n;
            frame.total += w;
            frame.panned += w * n * pan[k];
        }
        sums.sum[j] = frame.sum;
        sums.total[j] = frame.total;
        sums.panned[j] = frame.panned;
    }
}

void VoiceLanes::glideAll (double smoothing) noexcept
{
    // Settled lanes cost nothing here, but new targets are ignored until gliding is raised again,
    // so whoever sets a target must raise it.
    if (!gliding)
        return;
#if CORVANE_DSP_WIDE
    if (dsp::simd::hasAvx2Fma())
    {
        glideWide (smoothing);
        return;
    }
#endif
    bool moved = false;
    for (std::size_t k = 0; k < lanes; ++k)
    {
        // The call stands left of the ||, so it runs even when an earlier value has moved; the
        // other way round the remaining values would be skipped in this step.
        moved = glideMoves (delayMs[k], toDelayMs[k], smoothing) || moved;
        moved = glideMoves (pan[k], toPan[k], smoothing) || moved;
        moved = glideMoves (levelDb[k], toLevelDb[k], smoothing) || moved;
        moved = glideMoves (on[k], toOn[k], smoothing) || moved;
    }
    gliding = moved;
}

#if CORVANE_DSP_WIDE
CORVANE_DSP_BEGIN_AVX2_FMA
void VoiceLanes::glideWide (double smoothing) noexcept
{
    const __m256d coefficient = _mm256_set1_pd (smoothing);
    __m256d moved = _mm256_setzero_pd();
    for (std::size_t h = 0; h < lanes; h += 4)
    {
        glideFour (delayMs.data() + h, toDelayMs.data() + h, coefficient, moved);
        glideFour (pan.data() + h, toPan.data() + h, coefficient, moved);
        glideFour (levelDb.data() + h, toLevelDb.data() + h, coefficient, moved);
        glideFour (on.data() + h, toOn.data() + h, coefficient, moved);
    }
    gliding = _mm256_movemask_pd (moved) != 0;
}

template <std::size_t used>
CORVANE_DSP_INLINE void VoiceLanes::readRunOf (const std::vector<float>& line, std::size_t writeIndex,
                                               double sampleRate, int count,
                                               float (*delayed)[maxVoices]) noexcept
{
    const __m256d one = _mm256_set1_pd (1.0);
    __m256d back[2];
    for (std::size_t h = 0; h < lanes; h += 4)
        back[h / 4] = backFour (sampleRate, delayMs.data() + h);
    const auto length = line.size();
    for (int j = 0; j < count; ++j)
    {
        // Taking the delay off can go below zero, as 100 - 384 does near the line's start, hence
        // the wrapped taps. The indices are 32-bit, so the line's length must fit an int.
        const __m256d writeAt = _mm256_set1_pd ((double) writeIndex);
        for (std::size_t h = 0; h < used; h += 4)
        {
            const auto tap = dsp::simd::wrappedTaps (_mm256_sub_pd (writeAt, back[h / 4]), (int) length);
            const __m256d f = tap.fraction;
            const __m256d a = _mm256_cvtps_pd (_mm_i32gather_ps (line.data(), tap.whole, 4));
            const __m256d b = _mm256_cvtps_pd (_mm_i32gather_ps (line.data(), tap.next, 4));
            // a * (1 - f) is rounded, then b * f is fused in; the lambda between in readColumnsOf
            // keeps this order for equal bits.
            const __m256d value = _mm256_fmadd_pd (b, f, _mm256_mul_pd (a, _mm256_sub_pd (one, f)));
            _mm_storeu_ps (delayed[j] + h, _mm256_cvtpd_ps (value));
        }
        if (++writeIndex == length)
            writeIndex = 0;
    }
}

template <std::size_t used>
CORVANE_DSP_INLINE void VoiceLanes::readColumnsOf (const std::vector<float>& line, std::size_t writeIndex,
                                                   double sampleRate, int count,
                                                   float (*delayed)[maxVoices]) noexcept
{
    // A settled voice's delay stands still, so its frames read neighbouring samples at one fraction:
    // a voice at a time, four frames a vector, where the run does not pass the line's end.
    const auto length = line.size();
    alignas (32) double backs[lanes];
    for (std::size_t h = 0; h < lanes; h += 4)
        _mm256_store_pd (backs + h, backFour (sampleRate, delayMs.data() + h));
    // count may not exceed maxColumn, and maxColumn must be a multiple of 4, or the aligned loads
    // and stores below would miss their 16-byte boundaries in later rows.
    alignas (32) float columns[lanes][maxColumn];
    // Fused as the frame-by-frame reads are, so both give the same bits.
    const auto between = [] (float a, float b, double f)
    { return (float) std::fma ((double) b, f, a * (1.0 - f)); };
    for (std::size_t k = 0; k < used; ++k)
    {
        const auto tap = dsp::shifterheads::tapBehind (writeIndex, backs[k], length);
        // The run reads count + 1 samples from whole on. In a line of 1000 with 64 frames, whole =
        // 935 ends on index 999 and fits; 936 would pass the end, so each frame's tap is then
        // worked out and wrapped singly.
        if (tap.whole + (std::size_t) count + 1 > length)
        {
            for (int j = 0; j < count; ++j)
            {
                const auto at =
                    dsp::shifterheads::tapBehind ((writeIndex + (std::size_t) j) % length, backs[k], length);
                columns[k][j] = between (line[at.whole], line[at.next], at.fraction);
            }
            continue;
        }
        const double f = tap.fraction;
        const float* from = line.data() + tap.whole;
        const __m256d fraction = _mm256_set1_pd (f), rest = _mm256_set1_pd (1.0 - f);
        int j = 0;
        for (; j + 4 <= count; j += 4)
        {
            const __m256d a = _mm256_cvtps_pd (_mm_loadu_ps (from + j));
            const __m256d b = _mm256_cvtps_pd (_mm_loadu_ps (from + j + 1));
            _mm_store_ps (columns[k] + j,
                          _mm256_cvtpd_ps (_mm256_fmadd_pd (b, fraction, _mm256_mul_pd (a, rest))));
        }
        for (; j < count; ++j)
            columns[k][j] = between (from[j], from[j + 1], f);
    }
    // Back to frames four at a time, the columns' fours turned in registers.
    int j = 0;
    for (; j + 4 <= count; j += 4)
    {
        if constexpr (used == 2)
        {
            // Two voices interleave into pairs, and each store writes two floats, leaving the
            // other six of the row as they were.
            const __m128 first = _mm_load_ps (columns[0] + j), second = _mm_load_ps (columns[1] + j);
            const __m128 early = _mm_unpacklo_ps (first, second), late = _mm_unpackhi_ps (first, second);
            _mm_storel_pi ((__m64*) delayed[j], early);
            _mm_storeh_pi ((__m64*) delayed[j + 1], early);
            _mm_storel_pi ((__m64*) delayed[j + 2], late);
            _mm_storeh_pi ((__m64*) delayed[j + 3], late);
        }
        else
            for (std::size_t k = 0; k < used; k += 4)
            {
                __m128 r0 = _mm_load_ps (columns[k] + j), r1 = _mm_load_ps (columns[k + 1] + j);
                __m128 r2 = _mm_load_ps (columns[k + 2] + j), r3 = _mm_load_ps (columns[k + 3] + j);
                _MM_TRANSPOSE4_PS (r0, r1, r2, r3);
                _mm_storeu_ps (delayed[j] + k, r0);
                _mm_storeu_ps (delayed[j + 1] + k, r1);
                _mm_storeu_ps (delayed[j + 2] + k, r2);
                _mm_storeu_ps (delayed[j + 3] + k, r3);
            }
    }
    for (; j < count; ++j)
        for (std::size_t k = 0; k < used; ++k)
            delayed[j][k] = columns[k][j];
}

template <std::size_t used>
CORVANE_DSP_INLINE void VoiceLanes::weighRunOf (const float (*shifted)[maxVoices], const Tone* tones,
                                                int count, VoiceOut voiceOut, Sums sums) noexcept
{
    // Levels stand still but for a glide: one test for all eight.
    const __m256d movedLow =
        _mm256_cmp_pd (_mm256_load_pd (levelDb.data()), _mm256_load_pd (gainDb.data()), _CMP_NEQ_UQ);
    const __m256d movedHigh =
        _mm256_cmp_pd (_mm256_load_pd (levelDb.data() + 4), _mm256_load_pd (gainDb.data() + 4), _CMP_NEQ_UQ);
    // After a reset gainDb is not a number and compares unequal, so the gains are made before
    // their next use.
    if (_mm256_movemask_pd (_mm256_or_pd (movedLow, movedHigh)) != 0)
        updateGains();
    __m256d w[2], panOf[2], lowPass[2], toned[2];
    for (std::size_t h = 0; h < lanes; h += 4)
    {
        // Weights, pans and filter states stay in registers for the run; all eight lanes are
        // loaded, as total below takes in every voice's weight.
        w[h / 4] = _mm256_mul_pd (_mm256_load_pd (on.data() + h), _mm256_load_pd (gain.data() + h));
        panOf[h / 4] = _mm256_load_pd (pan.data() + h);
        lowPass[h / 4] = _mm256_load_pd (lowState.data() + h);
        toned[h / 4] = _mm256_load_pd (toneState.data() + h);
    }
    // The weights stand still for the run, so one total serves every frame.
    const double total = sumOfFour (_mm256_add_pd (_mm256_add_pd (_mm256_setzero_pd(), w[0]), w[1]));
    // One frame's filters and weights; its sums are left across the voices' lanes.
    const auto frame = [&] (int j, __m256d& sum, __m256d& panned) CORVANE_DSP_ALWAYS_INLINE
    {
        const __m256d low = _mm256_set1_pd (tones[j].low), high = _mm256_set1_pd (tones[j].high);
        const __m256d amount = _mm256_set1_pd (tones[j].amount);
        const __m256d keepLow = _mm256_set1_pd (1.0 - tones[j].low);
        const __m256d keepHigh = _mm256_set1_pd (1.0 - tones[j].high);
        sum = _mm256_setzero_pd();
        panned = _mm256_setzero_pd();
        // Voices past used weigh nothing: leaving them out changes no sum but for the sign of a zero.
        for (std::size_t h = used; h < lanes; h += 4)
            _mm_storeu_ps (voiceOut[j] + h, _mm_setzero_ps());
        for (std::size_t h = 0; h < used; h += 4)
        {
            const __m256d x = _mm256_cvtps_pd (_mm_loadu_ps (shifted[j] + h));
            auto& lp = lowPass[h / 4];
            auto& tn = toned[h / 4];
            // As s (1 - c) + x c: from frame to frame each filter's chain is one fused step.
            lp = _mm256_fmadd_pd (lp, keepLow, _mm256_mul_pd (x, low));
            // lp is already this frame's value, as in the scalar form, so swapping these two steps
            // would change the sound.
            tn = _mm256_fmadd_pd (tn, keepHigh, _mm256_mul_pd (_mm256_sub_pd (x, lp), high));
            const __m256d n = _mm256_fmadd_pd (_mm256_sub_pd (tn, x), amount, x);
            const __m256d weighed = _mm256_mul_pd (w[h / 4], n);
            _mm_storeu_ps (voiceOut[j] + h, _mm256_cvtpd_ps (weighed));
            sum = _mm256_add_pd (sum, weighed);
            panned = _mm256_fmadd_pd (weighed, panOf[h / 4], panned);
        }
        sums.total[j] = total;
    };
    int j = 0;
    // Four frames, then their sums added up across in one go.
    for (; j + 4 <= count; j += 4)
    {
        // frame carries the filters on from call to call, so the frames must run in rising order.
        __m256d sumsOf[4], pannedOf[4];
        for (int f = 0; f < 4; ++f)
            frame (j + f, sumsOf[f], pannedOf[f]);
        _mm256_storeu_pd (sums.sum + j, sumsOfFour (sumsOf));
        _mm256_storeu_pd (sums.panned + j, sumsOfFour (pannedOf));
    }
    for (; j < count; ++j)
    {
        __m256d sum, panned;
        frame (j, sum, panned);
        sums.sum[j] = sumOfFour (sum);
        sums.panned[j] = sumOfFour (panned);
    }
    // Without this the next run would start from old filter states; lanes past used keep theirs.
    for (std::size_t h = 0; h < used; h += 4)
    {
        _mm256_store_pd (lowState.data() + h, lowPass[h / 4]);
        _mm256_store_pd (toneState.data() + h, toned[h / 4]);
    }
}
void VoiceLanes::readRunWide (const std::vector<float>& line, std::size_t writeIndex, double sampleRate,
                              int count, float (*delayed)[maxVoices], std::size_t used) noexcept
{
    // Lanes go by fours here, so anything but eight voices reads the first four.
    if (used == lanes)
        readRunOf<lanes> (line, writeIndex, sampleRate, count, delayed);
    else
        readRunOf<lanes / 2> (line, writeIndex, sampleRate, count, delayed);
}

void VoiceLanes::readColumnsWide (const std::vector<float>& line, std::size_t writeIndex, double sampleRate,
                                  int count, float (*delayed)[maxVoices], std::size_t used) noexcept
{
    // Reading voice by voice can stop after two, which the frame-by-frame form cannot.
    if (used == lanes)
        readColumnsOf<lanes> (line, writeIndex, sampleRate, count, delayed);
    else if (used == lanes / 2)
        readColumnsOf<lanes / 2> (line, writeIndex, sampleRate, count, delayed);
    else
        readColumnsOf<lanes / 4> (line, writeIndex, sampleRate, count, delayed);
}

void VoiceLanes::weighRunWide (const float (*shifted)[maxVoices], const Tone* tones, int count,
                               VoiceOut voiceOut, Sums sums, std::size_t used) noexcept
{
    // Two voices also run four lanes, so shifted must hold finite numbers in lanes 2 and 3: a zero
    // weight times infinity or a value that is not a number would spoil the sums.
    if (used == lanes)
        weighRunOf<lanes> (shifted, tones, count, voiceOut, sums);
    else
        weighRunOf<lanes / 2> (shifted, tones, count, voiceOut, sums);
}
CORVANE_DSP_END_AVX2_FMA
#endif
} // namespace corvane::doubler
