/*
 * Works out a run of delay frames in three passes: tap reads are added into the wet buffers, those
 * echoes are filtered and damped into the repeats while the LFO phase moves on, and the repeats
 * and input go into the lines while the echoes go to the output. Each pass has a plain form and an
 * AVX2 form, and the entry points at the end choose between them on every call. The passes share
 * no state but what the caller hands in. As the lines are written last, a run has to be shorter
 * than its delays, or the reads would want samples not yet stored.
 */
#include "effects/delay/DelayRunKernels.h"

#include "dsp/simd/WideKernels.h"

#include <cfloat>

namespace corvane::delay::runkernels
{
using namespace framemath;

namespace
{
void addTapReadsPlain (const float* line, std::int64_t length, double delay, std::int64_t start, double gain,
                       double* wet, int count)
{
    const auto lengthAsDouble = (double) length;
    for (int i = 0; i < count; ++i)
        wet[i] += readRing (line, length, lengthAsDouble, delay, start + i) * gain;
}

int feedbackRunPlain (const FeedbackRun& run, FeedbackState& state, int count)
{
    auto s = state; // in locals: each state is a chain from frame to frame
    int wraps = 0;
    for (int i = 0; i < count; ++i)
    {
        s.lfoPhase += run.lfoIncrement;
        // One subtraction is enough as long as the increment is no larger than the turn. With a
        // turn of 1, phase 0.95 and increment 0.1 give 1.05, which becomes 0.05 and counts one
        // wrap.
        if (s.lfoPhase >= run.lfoTurn)
        {
            s.lfoPhase -= run.lfoTurn;
            ++wraps;
        }
        double fL = run.wetL[i], fR = run.wetR[i];
        if (run.filtered)
        {
            // The first filter follows the lows, and taking them from the echo leaves what lies
            // above; the second then smooths that, which limits the top. With the stage off its
            // states stay as they were.
            const double lowL = onePole (s.lowL, fL, run.lowCoefficient);
            const double lowR = onePole (s.lowR, fR, run.lowCoefficient);
            fL = onePole (s.highL, fL - lowL, run.highCoefficient);
            fR = onePole (s.highR, fR - lowR, run.highCoefficient);
        }
        if (run.damped)
        {
            fL = onePole (s.dampL, fL, run.dampingCoefficient);
            fR = onePole (s.dampR, fR, run.dampingCoefficient);
        }
        // Narrowed to float just for the repeats; the filter states carry on in double.
        run.repeatsL[i] = (float) fL;
        run.repeatsR[i] = (float) fR;
    }
    state = s;
    return wraps;
}

/** One frame of writeRun. */
inline void writeFrame (const RunWrite& run, int i)
{
    // Width touches these local copies alone. The lines are fed from the repeats, so widening does
    // not build up from repeat to repeat.
    double wL = run.wetL[i], wR = run.wetR[i];
    if (run.widened)
        widen (wL, wR, run.width);
    // Both inputs are copied before the output overwrites them in place.
    const float inL = run.left[i], inR = run.right != nullptr ? run.right[i] : inL;
    const double xL = flush (inL), xR = flush (inR);
    const double sL = run.repeatsL[i], sR = run.repeatsR[i];
    run.lineL[i] = lineSample (sL, sR, run.crossed, run.feedback, xL);
    run.lineR[i] = lineSample (sR, sL, run.crossed, run.feedback, xR);
    const auto out = mixOutput (run.mix, wL, wR, xL, xR);
    // One channel gets the average of both sides: 0.5 and 0.3 give 0.4.
    if (run.right != nullptr)
    {
        run.left[i] = out.left;
        run.right[i] = out.right;
    }
    else
        run.left[i] = (out.left + out.right) * 0.5f;
}

#if CORVANE_DSP_WIDE
// AVX2 without FMA: every product and sum rounds as the plain form's does.
CORVANE_DSP_TARGET_AVX2 inline __m256d flushFour (__m256d x)
{
    // Clearing the sign bit gives the magnitude, so one pair of comparisons covers both signs.
    const __m256d magnitude = _mm256_andnot_pd (_mm256_set1_pd (-0.0), x);
    // Ordered comparisons are false for NaN, and infinity lies above DBL_MAX, so both turn into 0,
    // as does 1e-30; -0.5 passes unchanged.
    const __m256d kept = _mm256_and_pd (_mm256_cmp_pd (magnitude, _mm256_set1_pd (1e-25), _CMP_GT_OQ),
                                        _mm256_cmp_pd (magnitude, _mm256_set1_pd (DBL_MAX), _CMP_LE_OQ));
    return _mm256_and_pd (x, kept);
}

/** All bits set in a lane that is finite and not too small to matter, as flush keeps it. */
CORVANE_DSP_TARGET_AVX2 inline __m128d keptTwo (__m128d x)
{
    const __m128d magnitude = _mm_andnot_pd (_mm_set1_pd (-0.0), x);
    return _mm_and_pd (_mm_cmpgt_pd (magnitude, _mm_set1_pd (1e-25)),
                       _mm_cmple_pd (magnitude, _mm_set1_pd (DBL_MAX)));
}

CORVANE_DSP_TARGET_AVX2 inline __m128d onePoleTwo (__m128d& state, __m128d x, __m128d coefficient)
{
    // Moves the state towards the input by the coefficient's share: from 0 with input 1 and
    // coefficient 0.25 it goes to 0.25, then to 0.4375.
    const __m128d next = _mm_add_pd (state, _mm_mul_pd (_mm_sub_pd (x, state), coefficient));
    // The test waits beside the chain: only a branch on it, rarely taken while sound passes.
    const __m128d kept = keptTwo (next);
    state = next;
    // A mask of 3 means both lanes may stay. An exact zero fails the test too, so silence takes
    // this branch and simply writes zero again.
    if (__builtin_expect (_mm_movemask_pd (kept) != 3, 0))
        state = _mm_and_pd (next, kept);
    return state;
}

// Both channels side by side, left in the low lane.
CORVANE_DSP_TARGET_AVX2 int feedbackRunWide (const FeedbackRun& run, FeedbackState& state, int count)
{
    // _mm_set_pd takes the high lane first, so right is named before left.
    __m128d low = _mm_set_pd (state.lowR, state.lowL), high = _mm_set_pd (state.highR, state.highL);
    __m128d damp = _mm_set_pd (state.dampR, state.dampL);
    const __m128d lowCoefficient = _mm_set1_pd (run.lowCoefficient);
    const __m128d highCoefficient = _mm_set1_pd (run.highCoefficient);
    const __m128d dampingCoefficient = _mm_set1_pd (run.dampingCoefficient);
    double phase = state.lfoPhase;
    int wraps = 0;
    for (int i = 0; i < count; ++i)
    {
        phase += run.lfoIncrement;
        if (phase >= run.lfoTurn)
        {
            phase -= run.lfoTurn;
            ++wraps;
        }
        __m128d f = _mm_set_pd (run.wetR[i], run.wetL[i]);
        if (run.filtered)
        {
            const __m128d lows = onePoleTwo (low, f, lowCoefficient);
            f = onePoleTwo (high, _mm_sub_pd (f, lows), highCoefficient);
        }
        if (run.damped)
            f = onePoleTwo (damp, f, dampingCoefficient);
        // The two floats land in the lowest lanes. The first store takes left from lane 0; the
        // shuffle brings right down from lane 1 for the second.
        const __m128 repeats = _mm_cvtpd_ps (f);
        _mm_store_ss (run.repeatsL + i, repeats);
        _mm_store_ss (run.repeatsR + i, _mm_shuffle_ps (repeats, repeats, 1));
    }
    // Undoes the packing from the top, low lane to left and high lane to right. A stage that was
    // off gets back the values it came with.
    const auto keep = [] (double& left, double& right, __m128d both)
    {
        _mm_storel_pd (&left, both);
        _mm_storeh_pd (&right, both);
    };
    keep (state.lowL, state.lowR, low);
    keep (state.highL, state.highR, high);
    keep (state.dampL, state.dampR, damp);
    state.lfoPhase = phase;
    return wraps;
}

CORVANE_DSP_TARGET_AVX2 void addTapReadsWide (const float* line, std::int64_t length, double delay,
                                              std::int64_t start, double gain, double* wet, int count)
{
    const auto lengthAsDouble = (double) length;
    // At least 1 keeps the newer of the two interpolated samples from lying past the frame itself;
    // at most length - 2 means that adding the length once makes any position in the ring
    // positive.
    const __m256d clamped = _mm256_set1_pd (std::clamp (delay, 1.0, lengthAsDouble - 2.0));
    const __m256d ringLength = _mm256_set1_pd (lengthAsDouble), one = _mm256_set1_pd (1.0);
    const __m256d gains = _mm256_set1_pd (gain);
    // Indexes are 32-bit lanes here, so the ring's length must fit in an int.
    const __m128i end = _mm_set1_epi32 ((int) length), ones = _mm_set1_epi32 (1);
    int i = 0;
    for (; i + 4 <= count; i += 4)
    {
        const __m128i at = _mm_add_epi32 (_mm_set1_epi32 ((int) (start + i)), _mm_setr_epi32 (0, 1, 2, 3));
        __m256d position = _mm256_sub_pd (_mm256_cvtepi32_pd (at), clamped);
        // The mask lets the length through just where the position is negative. Frame 100 with a
        // delay of 300.25 in a ring of 48000 gives -200.25, then 47799.75: whole 47799, fraction
        // 0.75.
        const __m256d negative = _mm256_cmp_pd (position, _mm256_setzero_pd(), _CMP_LT_OQ);
        position = _mm256_add_pd (position, _mm256_and_pd (negative, ringLength));
        __m128i whole = _mm256_cvttpd_epi32 (position);
        const __m256d fraction = _mm256_sub_pd (position, _mm256_cvtepi32_pd (whole));
        // A position a hair below zero can round to the full length once the length is added, and
        // this sends it back to index 0. The fraction is taken beforehand, while whole still
        // matches the position; afterwards it would come out as the ring's length.
        whole = _mm_andnot_si128 (_mm_cmpeq_epi32 (whole, end), whole);
        __m128i next = _mm_add_epi32 (whole, ones);
        // The neighbour of the ring's last sample is its first.
        next = _mm_andnot_si128 (_mm_cmpeq_epi32 (next, end), next);
        // A steady delay reads four neighbouring samples, unless a frame's position wraps.
        const int first = _mm_cvtsi128_si32 (whole);
        const __m128i along = _mm_add_epi32 (_mm_set1_epi32 (first), _mm_setr_epi32 (0, 1, 2, 3));
        __m256d a, b;
        // The two loads together touch five samples, first to first + 4, so the last of them must
        // still lie inside the ring. Otherwise the gathers below fetch each lane by its own
        // wrapped index.
        if (_mm_movemask_epi8 (_mm_cmpeq_epi32 (whole, along)) == 0xffff && first + 4 < (int) length)
        {
            a = _mm256_cvtps_pd (_mm_loadu_ps (line + first));
            b = _mm256_cvtps_pd (_mm_loadu_ps (line + first + 1));
        }
        else
        {
            a = _mm256_cvtps_pd (_mm_i32gather_ps (line, whole, 4));
            b = _mm256_cvtps_pd (_mm_i32gather_ps (line, next, 4));
        }
        // Linear interpolation: a fraction of 0.75 takes a quarter of a and three quarters of b.
        const __m256d read =
            _mm256_add_pd (_mm256_mul_pd (a, _mm256_sub_pd (one, fraction)), _mm256_mul_pd (b, fraction));
        _mm256_storeu_pd (wet + i, _mm256_add_pd (_mm256_loadu_pd (wet + i), _mm256_mul_pd (read, gains)));
    }
    // The plain form finishes the last 0 to 3 frames, with start and wet moved on by those already
    // done: of 10 frames, 8 are read above and 2 here.
    addTapReadsPlain (line, length, delay, start + i, gain, wet + i, count - i);
}

CORVANE_DSP_TARGET_AVX2 inline __m128 lineFour (__m256d own, __m256d other, __m256d straight, __m256d crossed,
                                                __m256d feedback, __m256d dry)
{
    // With crossed at 1 and straight at 0 a line takes the other side's repeat: own 0.5, other
    // 0.2, feedback 0.35 and dry 0.1 give 0.17.
    const __m256d sum = _mm256_add_pd (
        _mm256_mul_pd (_mm256_add_pd (_mm256_mul_pd (own, straight), _mm256_mul_pd (other, crossed)),
                       feedback),
        dry);
    // Flushing has to come before the limits: _mm256_max_pd returns its second operand for a NaN,
    // which would put -32 into the line instead of 0.
    const __m256d held =
        _mm256_min_pd (_mm256_max_pd (flushFour (sum), _mm256_set1_pd (-32.0)), _mm256_set1_pd (32.0));
    return _mm256_cvtpd_ps (held);
}

CORVANE_DSP_TARGET_AVX2 void writeRunWide (const RunWrite& run, int count)
{
    const __m256d half = _mm256_set1_pd (0.5), width = _mm256_set1_pd (run.width);
    const __m256d crossed = _mm256_set1_pd (run.crossed), straight = _mm256_set1_pd (1.0 - run.crossed);
    const __m256d feedback = _mm256_set1_pd (run.feedback);
    const __m256d outputGain = _mm256_set1_pd (run.mix.outputGain),
                  masterGain = _mm256_set1_pd (run.mix.masterGain);
    const __m256d mix = _mm256_set1_pd (run.mix.mix), dryShare = _mm256_set1_pd (1.0 - run.mix.mix);
    const __m128 halfFloat = _mm_set1_ps (0.5f);
    int i = 0;
    for (; i + 4 <= count; i += 4)
    {
        __m256d wL = _mm256_loadu_pd (run.wetL + i), wR = _mm256_loadu_pd (run.wetR + i);
        if (run.widened)
        {
            // Half the sum stays and half the difference is scaled: 0.6 and 0.2 at width 1.2 have
            // mid 0.4 and side 0.24, giving 0.64 and 0.16.
            const __m256d mid = _mm256_mul_pd (_mm256_add_pd (wL, wR), half);
            const __m256d side = _mm256_mul_pd (_mm256_mul_pd (_mm256_sub_pd (wL, wR), half), width);
            wL = _mm256_add_pd (mid, side);
            wR = _mm256_sub_pd (mid, side);
        }
        // The group's inputs are loaded before its outputs are stored, since both use the same
        // memory.
        const __m256d xL = flushFour (_mm256_cvtps_pd (_mm_loadu_ps (run.left + i)));
        const __m256d xR =
            run.right != nullptr ? flushFour (_mm256_cvtps_pd (_mm_loadu_ps (run.right + i))) : xL;
        const __m256d sL = _mm256_cvtps_pd (_mm_loadu_ps (run.repeatsL + i));
        const __m256d sR = _mm256_cvtps_pd (_mm_loadu_ps (run.repeatsR + i));
        _mm_storeu_ps (run.lineL + i, lineFour (sL, sR, straight, crossed, feedback, xL));
        _mm_storeu_ps (run.lineR + i, lineFour (sR, sL, straight, crossed, feedback, xR));
        __m256d yL = _mm256_mul_pd (wL, outputGain), yR = _mm256_mul_pd (wR, outputGain);
        // Wet only skips the dry share; the other modes blend, so a mix of 0.3 gives 0.7 of the
        // input plus 0.3 of the echoes.
        if (run.mix.mode != wetOnlyOutput)
        {
            yL = _mm256_add_pd (_mm256_mul_pd (xL, dryShare), _mm256_mul_pd (yL, mix));
            yR = _mm256_add_pd (_mm256_mul_pd (xR, dryShare), _mm256_mul_pd (yR, mix));
        }
        __m128 outL = _mm256_cvtpd_ps (_mm256_mul_pd (yL, masterGain));
        __m128 outR = _mm256_cvtpd_ps (_mm256_mul_pd (yR, masterGain));
        if (run.mix.mode == monoOutput)
            outL = outR = _mm_mul_ps (_mm_add_ps (outL, outR), halfFloat);
        if (run.right != nullptr)
        {
            _mm_storeu_ps (run.left + i, outL);
            _mm_storeu_ps (run.right + i, outR);
        }
        else
            _mm_storeu_ps (run.left + i, _mm_mul_ps (_mm_add_ps (outL, outR), halfFloat));
    }
    for (; i < count; ++i)
        writeFrame (run, i);
}
#endif
} // namespace

void addTapReads (const float* line, std::int64_t length, double delay, std::int64_t start, double gain,
                  double* wet, int count)
{
#if CORVANE_DSP_WIDE
    // The check must come before the call, as a processor without AVX2 cannot execute the wide
    // form.
    if (dsp::simd::hasAvx2())
        return addTapReadsWide (line, length, delay, start, gain, wet, count);
#endif
    addTapReadsPlain (line, length, delay, start, gain, wet, count);
}

int feedbackRun (const FeedbackRun& run, FeedbackState& state, int count)
{
#if CORVANE_DSP_WIDE
    if (dsp::simd::hasAvx2())
        return feedbackRunWide (run, state, count);
#endif
    return feedbackRunPlain (run, state, count);
}

// The line pointers simply advance with the frame and do not wrap, so the caller has to end a run
// at the ring's end.
void writeRun (const RunWrite& run, int count)
{
#if CORVANE_DSP_WIDE
    if (dsp::simd::hasAvx2())
        return writeRunWide (run, count);
#endif
    for (int i = 0; i < count; ++i)
        writeFrame (run, i);
}
} // namespace corvane::delay::runkernels
