/*
 * Delays the input through two modulated lines with filtered feedback and mixes the taps with a
 * fixed 5 ms dry delay, in place, in stereo or mono. New settings only set targets; the frame loop
 * glides towards them and, once a step changes nothing, marks the engine settled. A settled engine
 * without tape, extra taps or extra waveform takes a faster path, which works out a stretch of
 * delays ahead and then runs both channels side by side. Both paths share the lines, indices,
 * filter states and LFO clock, so a block may take either one. The lines must be allocated by
 * prepare before process does anything.
 */
#include "effects/flanger/FlangerEngine.h"

#include "dsp/delay/RingRead.h"
#include "dsp/dynamics/DynamicsMath.h"
#include "dsp/modulation/TempoModulator.h"
#include "dsp/simd/WideKernels.h"

#include <algorithm>
#include <cmath>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace corvane::flanger
{
namespace
{
constexpr double twoPi = 6.283185307179586;
constexpr double pi = 3.141592653589793;

/** The fraction of a phase in 0 .. 2, as x - floor(x) but without the call. */
CORVANE_DSP_INLINE double wrap (double x) noexcept
{
    return fractionOf (x);
}

// Moves a fixed share of the way to the target. Near the target the increment becomes too small to
// change the double, so the value comes to rest, possibly just short of it; smoothingHasSettled
// relies on that.
void step (double& value, double target, double coefficient) noexcept
{
    value += (target - value) * coefficient;
}

/** Triangle blended toward the sine by shape: the LFO of a phase. */
CORVANE_DSP_INLINE double lfoOf (double p, double shape) noexcept
{
    // The triangle is -1 at phase 0, 0 at 0.25 and 1 at 0.5. Shapes between 0 and 1 occur while
    // the shape setting glides.
    const double s = sineOfPhase (p);
    const double t = 1.0 - 4.0 * std::abs (p - 0.5);
    return s + (t - s) * shape;
}

/** A still sweep's delays of a channel: the LFO of the clock's phase, offset by a fraction of a
    turn, through the swing, at most maxDelay. */
struct Sweep
{
    // The sweep loops read only the second channel's offset; the left runs at the clock's own
    // phase. maxDelay keeps a tap inside the ring.
    double shape, offset, maxDelay;
    Swing swing;
};

/** The delay of a frame of a still sweep at channel phase p. */
CORVANE_DSP_INLINE double sweepDelay (double p, const Sweep& w) noexcept
{
    return std::min (w.swing.at (lfoOf (p, w.shape)), w.maxDelay);
}

/** Both channels' delays of count frames of a still sweep, one frame at a time. */
CORVANE_DSP_INLINE void sweepFrames (const LfoPhase& clock, int from, int count, const Sweep (&w)[2],
                                     double* left, double* right) noexcept
{
    // count is the end of the range, not the number of frames to do, so the vector forms can hand
    // over the frames they have left at k.
    for (int k = from; k < count; ++k)
    {
        const double p = clock.at (k);
        left[k] = sweepDelay (p, w[0]);
        right[k] = sweepDelay (wrap (p + w[1].offset), w[1]);
    }
}

// The same, two or four frames at a time: each lane takes the scalar form's steps in its order, so
// every form gives the same bits. Both channels in one pass, whose sums do not wait on each other.
// At shape 0 the sine alone is the blend to the bit, as (t - s) × 0 adds nothing.
#if defined(__SSE2__)
CORVANE_DSP_INLINE __m128d fractionNarrow (__m128d x) noexcept
{
    // Truncation equals floor because the phases here are not negative: 1.75 gives 1 and leaves
    // 0.75. The value passes through a 32-bit integer, so it must stay well within that range.
    return _mm_sub_pd (x, _mm_cvtepi32_pd (_mm_cvttpd_epi32 (x)));
}

CORVANE_DSP_INLINE __m128d delaysNarrow (__m128d p, const Sweep& w) noexcept
{
    const __m128d half = _mm_set1_pd (0.5), quarter = _mm_set1_pd (0.25), sign = _mm_set1_pd (-0.0);
    // Folds the phase into -0.25 .. 0.25, where the polynomial is used, keeping the sine's value:
    // phase 0.1 gives x 0.4 and y 0.1, phase 0.9 gives x -0.4 and y -0.1.
    const __m128d x = _mm_sub_pd (half, p);
    const __m128d y =
        _mm_or_pd (_mm_sub_pd (quarter, _mm_andnot_pd (sign, _mm_sub_pd (quarter, _mm_andnot_pd (sign, x)))),
                   _mm_and_pd (x, sign));
    // An odd polynomial in y, summed in pairs by powers of its square. The grouping decides how
    // the sums round, so this form and delaysWide must keep the same one.
    const __m128d u = _mm_mul_pd (y, y), u2 = _mm_mul_pd (u, u), u4 = _mm_mul_pd (u2, u2);
    const auto term = [] (int i) CORVANE_DSP_ALWAYS_INLINE { return _mm_set1_pd (sineTerms[i]); };
    const __m128d low = _mm_add_pd (_mm_add_pd (term (0), _mm_mul_pd (term (1), u)),
                                    _mm_mul_pd (_mm_add_pd (term (2), _mm_mul_pd (term (3), u)), u2));
    const __m128d high =
        _mm_add_pd (_mm_add_pd (term (4), _mm_mul_pd (term (5), u)), _mm_mul_pd (term (6), u2));
    const __m128d sine = _mm_mul_pd (y, _mm_add_pd (low, _mm_mul_pd (high, u4)));
    __m128d lfo = sine;
    if (w.shape != 0.0)
    {
        const __m128d triangle = _mm_sub_pd (
            _mm_set1_pd (1.0), _mm_mul_pd (_mm_set1_pd (4.0), _mm_andnot_pd (sign, _mm_sub_pd (p, half))));
        lfo = _mm_add_pd (sine, _mm_mul_pd (_mm_sub_pd (triangle, sine), _mm_set1_pd (w.shape)));
    }
    const __m128d d =
        _mm_add_pd (_mm_mul_pd (lfo, _mm_set1_pd (w.swing.slope)), _mm_set1_pd (w.swing.centre));
    // A tap is read before its frame is written, so the newest sample it can use is one behind. A
    // shorter delay would blend in the slot about to be overwritten.
    return _mm_min_pd (_mm_set1_pd (w.maxDelay), _mm_max_pd (_mm_set1_pd (1.0), d));
}

void sweepDelays (const LfoPhase& clock, int count, const Sweep (&sweeps)[2], double* left,
                  double* right) noexcept
{
    // Copies, so the stores cannot be taken to change them.
    const Sweep w[2] = { sweeps[0], sweeps[1] };
    // Each phase is the anchor plus a whole number of steps, not the previous phase plus a step,
    // so rounding does not build up and the frames can be worked out independently.
    const __m128d anchor = _mm_set1_pd (clock.anchor), step = _mm_set1_pd (clock.step),
                  offset = _mm_set1_pd (w[1].offset);
    // Whole numbers of steps, exact in doubles however they are summed.
    __m128d steps = _mm_set_pd ((double) clock.count + 1.0, (double) clock.count);
    int k = 0;
    for (; k + 2 <= count; k += 2, steps = _mm_add_pd (steps, _mm_set1_pd (2.0)))
    {
        const __m128d p = fractionNarrow (_mm_add_pd (anchor, _mm_mul_pd (steps, step)));
        _mm_storeu_pd (left + k, delaysNarrow (p, w[0]));
        _mm_storeu_pd (right + k, delaysNarrow (fractionNarrow (_mm_add_pd (p, offset)), w[1]));
    }
    // An odd count leaves one frame: of 5, the loop does frames 0 to 3 and this does frame 4.
    sweepFrames (clock, k, count, w, left, right);
}

#if CORVANE_DSP_WIDE
CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE __m256d fractionWide (__m256d x) noexcept
{
    // Truncation rounds as the conversion to int and back does, in one step.
    return _mm256_sub_pd (x, _mm256_round_pd (x, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC));
}

CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE __m256d termWide (int i) noexcept
{
    return _mm256_set1_pd (sineTerms[i]);
}

// Repeats delaysNarrow operation for operation on four lanes. A change to one belongs in the other
// and in the scalar form too, or the delays would depend on the processor.
CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE __m256d delaysWide (__m256d p, const Sweep& w) noexcept
{
    const __m256d half = _mm256_set1_pd (0.5), quarter = _mm256_set1_pd (0.25), sign = _mm256_set1_pd (-0.0);
    const __m256d x = _mm256_sub_pd (half, p);
    const __m256d y = _mm256_or_pd (
        _mm256_sub_pd (quarter, _mm256_andnot_pd (sign, _mm256_sub_pd (quarter, _mm256_andnot_pd (sign, x)))),
        _mm256_and_pd (x, sign));
    const __m256d u = _mm256_mul_pd (y, y), u2 = _mm256_mul_pd (u, u), u4 = _mm256_mul_pd (u2, u2);
    const __m256d low =
        _mm256_add_pd (_mm256_add_pd (termWide (0), _mm256_mul_pd (termWide (1), u)),
                       _mm256_mul_pd (_mm256_add_pd (termWide (2), _mm256_mul_pd (termWide (3), u)), u2));
    const __m256d high = _mm256_add_pd (_mm256_add_pd (termWide (4), _mm256_mul_pd (termWide (5), u)),
                                        _mm256_mul_pd (termWide (6), u2));
    const __m256d sine = _mm256_mul_pd (y, _mm256_add_pd (low, _mm256_mul_pd (high, u4)));
    __m256d lfo = sine;
    if (w.shape != 0.0)
    {
        const __m256d triangle = _mm256_sub_pd (
            _mm256_set1_pd (1.0),
            _mm256_mul_pd (_mm256_set1_pd (4.0), _mm256_andnot_pd (sign, _mm256_sub_pd (p, half))));
        lfo = _mm256_add_pd (sine, _mm256_mul_pd (_mm256_sub_pd (triangle, sine), _mm256_set1_pd (w.shape)));
    }
    const __m256d d =
        _mm256_add_pd (_mm256_mul_pd (lfo, _mm256_set1_pd (w.swing.slope)), _mm256_set1_pd (w.swing.centre));
    return _mm256_min_pd (_mm256_set1_pd (w.maxDelay), _mm256_max_pd (_mm256_set1_pd (1.0), d));
}

// Needs a processor with AVX2, which process checks before it takes the wide path. Up to three
// frames are left to the scalar form.
CORVANE_DSP_TARGET_AVX2 void sweepDelaysWide (const LfoPhase& clock, int count, const Sweep (&sweeps)[2],
                                              double* left, double* right) noexcept
{
    const Sweep w[2] = { sweeps[0], sweeps[1] };
    const __m256d anchor = _mm256_set1_pd (clock.anchor), step = _mm256_set1_pd (clock.step),
                  offset = _mm256_set1_pd (w[1].offset);
    const double n = clock.count;
    // The arguments run from the highest lane down, so the first frame sits in the lowest lane and
    // the stores come out in order.
    __m256d steps = _mm256_set_pd (n + 3.0, n + 2.0, n + 1.0, n);
    int k = 0;
    for (; k + 4 <= count; k += 4, steps = _mm256_add_pd (steps, _mm256_set1_pd (4.0)))
    {
        const __m256d p = fractionWide (_mm256_add_pd (anchor, _mm256_mul_pd (steps, step)));
        _mm256_storeu_pd (left + k, delaysWide (p, w[0]));
        _mm256_storeu_pd (right + k, delaysWide (fractionWide (_mm256_add_pd (p, offset)), w[1]));
    }
    sweepFrames (clock, k, count, w, left, right);
}
#endif
#else
void sweepDelays (const LfoPhase& clock, int count, const Sweep (&w)[2], double* left, double* right) noexcept
{
    sweepFrames (clock, 0, count, w, left, right);
}
#endif

/** The lines' next samples: the feedback, crossed by the blend, over the input. */
[[gnu::always_inline]] inline void writeLinesAt (double* left, double* right, int index,
                                                 const double (&fb)[2], const double (&in)[2], double fbEff,
                                                 double cross) noexcept
{
    // At cross 0 a line is fed its own channel, at 1 the other one: fb of 1 and 0 with fbEff 0.5
    // and silent input then writes 0 and 0.5. Both are worked out from fb, so the first write does
    // not affect the second. The clamp bounds what goes round the loop.
    left[index] = std::clamp ((fb[0] + (fb[1] - fb[0]) * cross) * fbEff + in[0], -4.0, 4.0);
    right[index] = std::clamp ((fb[1] + (fb[0] - fb[1]) * cross) * fbEff + in[1], -4.0, 4.0);
}

/** A frame's inputs, a non-finite sample as 0; in mono the right is the left. */
[[gnu::always_inline]] inline void readFrame (const float* left, const float* right, int n,
                                              double (&x)[2]) noexcept
{
    // A NaN let in here would go round the feedback line and the filters and stay there long after
    // the input had recovered.
    const float inL = left[n];
    x[0] = std::isfinite (inL) ? (double) inL : 0.0;
    x[1] = x[0];
    if (right != nullptr)
    {
        const float inR = right[n];
        x[1] = std::isfinite (inR) ? (double) inR : 0.0;
    }
}

/** Writes a frame (the right only in stereo) and raises the peaks by it. */
[[gnu::always_inline]] inline void writeFrame (float* left, float* right, int n, double outL, double outR,
                                               double& peakL, double& peakR) noexcept
{
    // The peaks are taken from the doubles, before they narrow to float. In mono the right peak
    // still follows the computed right output, though nothing is written for it.
    peakL = std::max (peakL, std::abs (outL));
    peakR = std::max (peakR, std::abs (outR));
    left[n] = (float) outL;
    if (right != nullptr)
        right[n] = (float) outR;
}

/** The extra waveform at LFO phase p: 1 square, 2 saw, 3 the held random value. */
double extraWave (int waveform, double p, double held) noexcept
{
    // At phase 0.25 the square gives 1 and the saw -0.5. A waveform other than 1 or 2 gives the
    // held value.
    return waveform == 1 ? (p < 0.5 ? 1.0 : -1.0) : waveform == 2 ? 2.0 * p - 1.0 : held;
}

#if defined(__SSE2__)
/** A stretch of the still sweep, each channel's values in a row of its own. */
struct StillRows
{
    // Must be at least the stretch of processStill, which fills these rows without a further
    // check.
    static constexpr int longest = 128;
    double x[2][longest], dry[2][longest], in[2][longest], wet[2][longest], fraction[2][longest];
    int whole[2][longest], next[2][longest];
};

/** Ring slots (at + k) mod length for k below count into out, or out's values into the slots. */
template <bool fromRing>
void ringSpan (double* ring, int length, int at, double* out, int count) noexcept
{
    // Splits the span where the ring ends: length 10, at 8 and count 5 take slots 8 and 9, then 0
    // to 2. This handles one wrap, so count must not exceed length and at must be below it.
    const int first = std::min (count, length - at);
    if (fromRing)
    {
        std::copy (ring + at, ring + at + first, out);
        std::copy (ring, ring + (count - first), out + first);
    }
    else
    {
        std::copy (out, out + first, ring + at);
        std::copy (out + first, out + count, ring);
    }
}

/** The still sweep with the work that carries nothing from frame to frame taken out of the frame
    loop: inputs, the dry lines and the taps' places for a whole stretch first, the output mix
    after it, each as a loop of its own that vectorises. The feedback filters and line writes run
    the left channel in the low lane and the right in the high one. Every value goes through the
    scalar loop's steps in the same order, so the bits are the same. */
struct StillLanes
{
    // Values that hold for the whole block. processStill fills them by position, so their order
    // here must match its list.
    int length;
    double throughZero, cross, fbEff, wetShare, dryShare, gain, sideGain, aHigh, aLow;
    bool lowCutOff, bypassed;

    // Runs one stretch of at most StillRows::longest frames. The write indices, filter states and
    // peaks come in by reference and leave updated, so the next stretch carries on from them.
    // Input is read in full before output is written, which lets the block be processed in place.
    template <typename State>
    void run (float* left, float* right, int count, const double* leftDelays, const double* rightDelays,
              double* const (&wetLines)[2], double* const (&dryData)[2], int dryLength, State (&state)[2],
              int& write, int& dryWrite, double& peakL, double& peakR, StillRows& rows) const noexcept
    {
        const float* inputs[2] = { left, right != nullptr ? right : left };
        // Clears the sign bit, which gives the absolute value.
        const __m128d magnitude = _mm_castsi128_pd (_mm_set1_epi64x (0x7fffffffffffffff));
        const __m128d largest = _mm_set1_pd (std::numeric_limits<double>::max());
        for (int c = 0; c < 2; ++c)
        {
            // A value that is not finite fails the comparison and enters as 0.
            const auto sanitised = [&] (__m128d raw)
            { return _mm_and_pd (raw, _mm_cmple_pd (_mm_and_pd (raw, magnitude), largest)); };
            int k = 0;
            // Loads eight bytes, exactly the two floats needed, before widening them to doubles.
            for (; k + 2 <= count; k += 2)
                _mm_storeu_pd (rows.x[c] + k, sanitised (_mm_cvtps_pd (_mm_castpd_ps (_mm_load_sd (
                                                  reinterpret_cast<const double*> (inputs[c] + k))))));
            // An odd last frame is loaded alone, so nothing is read past the end of the block.
            if (k < count)
                _mm_store_sd (rows.x[c] + k, sanitised (_mm_cvtps_pd (_mm_load_ss (inputs[c] + k))));
        }

        // The dry read of a frame is the slot after its write, which the stretch reaches only
        // after a line's length less one frames: pieces that short read before they write.
        for (int done = 0, d = dryWrite; done < count;)
        {
            // With 41 slots a stretch of 128 goes in pieces of 40, 40, 40 and 8. A longer piece
            // would read slots it is itself due to fill, and get old samples.
            const int piece = std::min (count - done, dryLength - 1);
            const int read = d + 1 == dryLength ? 0 : d + 1;
            for (int c = 0; c < 2; ++c)
            {
                ringSpan<true> (dryData[c], dryLength, read, rows.dry[c] + done, piece);
                ringSpan<false> (dryData[c], dryLength, d, rows.x[c] + done, piece);
            }
            done += piece;
            d = (d + piece) % dryLength;
            dryWrite = d;
        }

        const double ends = (double) length;
        const double* delays[2] = { leftDelays, rightDelays };
        for (int c = 0; c < 2; ++c)
        {
            // At throughZero 1 the lines take the undelayed input while the dry part of the output
            // stays late, so a tap shorter than the dry delay comes out ahead of it. At 0 the
            // lines take the delayed signal and the wet lags the dry.
            for (int k = 0; k < count; ++k)
                rows.in[c][k] = rows.dry[c][k] + (rows.x[c][k] - rows.dry[c][k]) * throughZero;
            for (int k = 0; k < count; ++k)
            {
                // A single subtraction is enough as long as the stretch is no longer than the
                // line.
                const int at = write + k < length ? write + k : write + k - length;
                // With 1000 slots, at 5 and a delay of 10.25 the position is -5.25, which becomes
                // 994.75: slots 994 and 995 with a fraction of 0.75.
                double q = (double) at - delays[c][k];
                q += q < 0.0 ? ends : 0.0;
                int i = (int) q;
                // Taken before the index wraps: a position rounded up to the length leaves a
                // fraction of 0 here, but would leave the whole length if the index had already
                // become 0.
                rows.fraction[c][k] = q - (double) i;
                // A position a hair below 0 rounds up to the length once it is added: the start.
                i = i == length ? 0 : i;
                rows.whole[c][k] = i;
                rows.next[c][k] = i + 1 == length ? 0 : i + 1;
            }
        }

        // These gains bring the passbands to 1: the high pass at half the sample rate, the low
        // pass at 0 Hz.
        const __m128d hpGain = _mm_set1_pd ((1.0 + aHigh) / 2.0), hpFeedback = _mm_set1_pd (aHigh);
        const __m128d lpGain = _mm_set1_pd ((1.0 - aLow) / 2.0), lpFeedback = _mm_set1_pd (aLow);
        const __m128d crossed = _mm_set1_pd (cross), feedback = _mm_set1_pd (fbEff), low = _mm_set1_pd (-4.0),
                      high = _mm_set1_pd (4.0);
        // The high lane is given first, hence the right channel before the left.
        __m128d hpIn = _mm_set_pd (state[1].hpIn, state[0].hpIn),
                hpOut = _mm_set_pd (state[1].hpOut, state[0].hpOut);
        __m128d lpIn = _mm_set_pd (state[1].lpIn, state[0].lpIn),
                lpOut = _mm_set_pd (state[1].lpOut, state[0].lpOut);
        int w = write;
        // A run of frames whose taps all lie behind what the run writes reads all its taps before
        // its feedback filters and line writes, which alone carry a value from frame to frame.
        constexpr int longestRun = 16;
        __m128d taps[longestRun];
        for (int start = 0; start < count;)
        {
            // Frame k of the run reads at most k + 1 samples behind the run's first write when its
            // delay is at least k + 2.
            int run = 1;
            // Frame k with a delay of at least k + 2 reads no later than one slot behind the first
            // write. With delays of 5, frames 1 to 3 pass and frame 4, which needs 6, does not, so
            // the run is 4 frames. The first frame needs no test, as a lone frame reads before it
            // writes.
            while (run < longestRun && start + run < count &&
                   std::min (leftDelays[start + run], rightDelays[start + run]) >= run + 2.0)
                ++run;

            for (int k = 0; k < run; ++k)
            {
                const int n = start + k;
                const __m128d a = _mm_set_pd (wetLines[1][rows.whole[1][n]], wetLines[0][rows.whole[0][n]]);
                const __m128d b = _mm_set_pd (wetLines[1][rows.next[1][n]], wetLines[0][rows.next[0][n]]);
                taps[k] = _mm_add_pd (
                    a, _mm_mul_pd (_mm_sub_pd (b, a), _mm_set_pd (rows.fraction[1][n], rows.fraction[0][n])));
            }

            for (int k = 0; k < run; ++k)
            {
                const __m128d wet = taps[k];
                // Uses the previous input and output, so both are replaced only after the sum.
                const __m128d y =
                    _mm_add_pd (_mm_mul_pd (hpGain, _mm_sub_pd (wet, hpIn)), _mm_mul_pd (hpFeedback, hpOut));
                hpIn = wet;
                hpOut = y;
                // With the low cut off the high pass is left out of the path, but its state keeps
                // following the signal, so it does not resume from old values when the cut is
                // raised.
                const __m128d f = lowCutOff ? wet : y;
                const __m128d v =
                    _mm_add_pd (_mm_mul_pd (lpGain, _mm_add_pd (f, lpIn)), _mm_mul_pd (lpFeedback, lpOut));
                lpIn = f;
                lpOut = v;
                const int n = start + k;
                const __m128d in = _mm_set_pd (rows.in[1][n], rows.in[0][n]);
                // Swaps the lanes, so each channel sees the other's feedback for the cross blend.
                const __m128d swapped = _mm_shuffle_pd (v, v, 1);
                const __m128d line = _mm_add_pd (
                    _mm_mul_pd (_mm_add_pd (v, _mm_mul_pd (_mm_sub_pd (swapped, v), crossed)), feedback), in);
                const __m128d limited = _mm_min_pd (high, _mm_max_pd (low, line));
                _mm_storel_pd (wetLines[0] + w, limited);
                _mm_storeh_pd (wetLines[1] + w, limited);
                _mm_storel_pd (rows.wet[0] + n, wet);
                _mm_storeh_pd (rows.wet[1] + n, wet);
                if (++w == length)
                    w = 0;
            }
            start += run;
        }

        // The output mix: mid and side of the two taps, then the shares of wet and dry.
        double outs[2][StillRows::longest];
        for (int k = 0; k < count; ++k)
        {
            const double wetL = rows.wet[0][k], wetR = rows.wet[1][k];
            // Taps of 0.6 and 0.2 give a mid of 0.4 and a side of 0.2 times sideGain: 0 sends 0.4
            // to both channels, 1 returns the taps as they were, and 2 doubles their difference.
            const double mid = (wetL + wetR) / 2.0;
            const double side = (wetL - wetR) / 2.0 * sideGain;
            const double dryL = rows.dry[0][k], dryR = rows.dry[1][k];
            outs[0][k] = bypassed ? dryL : (wetShare * (mid + side) + dryShare * dryL) * gain;
            outs[1][k] = bypassed ? dryR : (wetShare * (mid - side) + dryShare * dryR) * gain;
        }
        // Four maxima side by side per channel: the largest is the same in any order.
        float* outputs[2] = { left, right };
        double* peaks[2] = { &peakL, &peakR };
        for (int c = 0; c < 2; ++c)
        {
            // Starts from the peak so far, so the stretches of one block add up to one maximum.
            __m128d top[2] = { _mm_set1_pd (*peaks[c]), _mm_set1_pd (*peaks[c]) };
            int k = 0;
            for (; k + 4 <= count; k += 4)
                for (int h = 0; h < 2; ++h)
                    top[h] = _mm_max_pd (top[h], _mm_and_pd (_mm_loadu_pd (outs[c] + k + 2 * h), magnitude));
            double lanes[4];
            _mm_storeu_pd (lanes, top[0]);
            _mm_storeu_pd (lanes + 2, top[1]);
            double peak = std::max (std::max (lanes[0], lanes[1]), std::max (lanes[2], lanes[3]));
            for (; k < count; ++k)
                peak = std::max (peak, std::abs (outs[c][k]));
            *peaks[c] = peak;
            // In mono the right output is null; its peak has been raised above, but no samples are
            // written.
            if (outputs[c] != nullptr)
                for (k = 0; k < count; ++k)
                    outputs[c][k] = (float) outs[c][k];
        }

        // Each lane back to its channel's field.
        const auto store = [&state] (__m128d both, double State::*field)
        {
            _mm_storel_pd (&(state[0].*field), both);
            _mm_storeh_pd (&(state[1].*field), both);
        };
        store (hpIn, &State::hpIn);
        store (hpOut, &State::hpOut);
        store (lpIn, &State::lpIn);
        store (lpOut, &State::lpOut);
        write = w;
    }
};
#endif

// Zero maps to zero for ever, so the state must start non-zero, as the seeds in reset do.
std::uint32_t xorshift (std::uint32_t x) noexcept
{
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}
} // namespace

// Works on the caller's object, which therefore ends up holding the values in use. Later code
// leans on these ranges: at least 2 stages gives the averaging of taps a valid divisor, and a
// phase of at most 360 degrees keeps an offset phase within what wrap takes.
void sanitise (Settings& s) noexcept
{
    const Settings d;
    s.rate = dsp::dynamics::sanitised (s.rate, d.rate, { 0.02, 10.0 });
    s.depth = dsp::dynamics::sanitised (s.depth, d.depth, { 0.0, 1.0 });
    s.manual = dsp::dynamics::sanitised (s.manual, d.manual, { 0.1, 10.0 });
    s.feedback = dsp::dynamics::sanitised (s.feedback, d.feedback, { -0.95, 0.95 });
    s.mix = dsp::dynamics::sanitised (s.mix, d.mix, { 0.0, 1.0 });
    s.output = dsp::dynamics::sanitised (s.output, d.output, { -18.0, 6.0 });
    s.phase = dsp::dynamics::sanitised (s.phase, d.phase, { 0.0, 360.0 });
    s.width = dsp::dynamics::sanitised (s.width, d.width, { 0.0, 2.0 });
    s.lowCut = dsp::dynamics::sanitised (s.lowCut, d.lowCut, { 0.0, 1000.0 });
    s.highCut = dsp::dynamics::sanitised (s.highCut, d.highCut, { 500.0, 20000.0 });
    s.tempo = dsp::dynamics::sanitised (s.tempo, d.tempo, { 30.0, 300.0 });
    s.stereoOffset = dsp::dynamics::sanitised (s.stereoOffset, d.stereoOffset, { -1.0, 1.0 });
    s.spread = dsp::dynamics::sanitised (s.spread, d.spread, { 0.0, 1.0 });
    s.division = std::clamp (s.division, 0, 4);
    s.shape = std::clamp (s.shape, 0, 1);
    s.variant = std::clamp (s.variant, 0, 2);
    s.voicing = std::clamp (s.voicing, 0, 2);
    s.stages = std::clamp (s.stages, 2, 8);
    s.stereoMode = std::clamp (s.stereoMode, 0, 2);
    s.waveExtra = std::clamp (s.waveExtra, 0, 3);
}

// Multipliers for the depth and the feedback. Those above 1 can carry a product past its setting's
// own range, so process caps the depth at 1 and the feedback at 0.95 again after multiplying.
Voicing voicingOf (int voicing) noexcept
{
    if (voicing == 0)
        return { 0.5, 0.5 };
    if (voicing == 2)
        return { 1.25, 1.4 };
    return { 1.0, 1.0 };
}

// Cycles a second for one cycle per division: 120 bpm and a division of one beat give 2 Hz.
double syncedRate (double tempo, int division) noexcept
{
    using dsp::TempoModulator;
    return tempo /
           (60.0 *
            TempoModulator::divisionBeats[std::clamp (division, 0, TempoModulator::divisionCount - 1)]);
}

// Whole samples, 240 at 48 kHz, so the dry signal needs no interpolation.
int dryDelayOf (double sampleRate) noexcept
{
    return (int) std::lround (sampleRate * 0.005);
}

// The swing is the base less one sample, times the depth, so full depth reaches down to exactly
// one sample. At 48 kHz a base of 2 ms has its centre at 96 and a slope of 95, sweeping 1 to 191
// samples. A base shorter than a sample does not swing.
Swing swingOf (double baseMs, double depth, double sampleRate) noexcept
{
    const double perMs = sampleRate / 1000.0;
    return { std::max (baseMs - 1000.0 / sampleRate, 0.0) * depth * perMs, baseMs * perMs };
}

// Goes through swingOf as the still sweep does, so both paths get the same delay from the same LFO
// value.
double modulatedDelay (double baseMs, double depth, double lfo, double sampleRate) noexcept
{
    return swingOf (baseMs, depth, sampleRate).at (lfo);
}

// The corner is held to 0.45 of the sample rate, where the tangent is still finite. A corner of 0
// gives 1, and one at a quarter of the sample rate gives about 0.
double cornerCoefficient (double corner, double sampleRate) noexcept
{
    const double t = std::tan (pi * std::min (0.45 * sampleRate, corner) / sampleRate);
    return (1.0 - t) / (1.0 + t);
}

Engine::Engine() noexcept = default;

// Bounds the caller's settings in place, then moves only the targets; process glides to them. The
// comparison has to come before target is overwritten. Equal settings keep the engine settled, so
// sending the same values again does not cost it the fast path.
void Engine::setParameters (Settings& settings) noexcept
{
    sanitise (settings);
    settled = settled && tieSettings (settings) == tieSettings (target);
    target = settings;
    goal = blendTargets();
    goalRate = target.sync ? syncedRate (target.tempo, target.division) : target.rate;
}

// Allocates the lines, so it belongs outside the audio callback. It ends in reset, so a change of
// sample rate also clears what was playing.
void Engine::prepare (double sampleRate, int)
{
    rate = dsp::dynamics::sanitiseSampleRate (sampleRate);
    dryDelaySamples = dryDelayOf (rate);
    smoother = 1.0 - std::exp (-1.0 / (rate * 0.02));
    extraSmoother = 1.0 - std::exp (-1.0 / (rate * 0.004));
    tapeCoefficient = 1.0 - std::exp (-twoPi * 6000.0 / rate);
    // A 10 ms base at full depth swings to just under 20 ms, which fits. Bases stretched further
    // by the stereo offset or the spread are held to the line by maxDelay.
    const auto length = (size_t) std::ceil (rate * 0.021) + 4;
    for (auto& line : lines)
        line.assign (length, 0.0);
    // One slot more than the delay: a frame is written first and the next slot, the oldest, is
    // then read, so 241 slots give 240 samples.
    for (auto& line : dryLines)
        line.assign ((size_t) dryDelaySamples + 1, 0.0);
    reset();
}

// Turns switches into numbers, so that flipping one becomes a glide. Inverting the polarity, for
// instance, passes through 0 and fades the wet signal out and back in. The compensation is not set
// here, as smooth derives its target itself.
Engine::Blends Engine::blendTargets() const noexcept
{
    const auto voicing = voicingOf (target.voicing);
    Blends b;
    b.throughZero = target.throughZero ? 1.0 : 0.0;
    b.polarity = target.invert ? -1.0 : 1.0;
    b.shape = (double) target.shape;
    b.depth = voicing.depth;
    b.feedback = voicing.feedback;
    b.mono = target.stereoMode == 0 ? 1.0 : 0.0;
    b.cross = target.stereoMode == 2 ? 1.0 : 0.0;
    b.extra = target.waveExtra > 0 ? 1.0 : 0.0;
    b.tape = target.variant == 1 ? 1.0 : 0.0;
    b.multi = target.variant == 2 ? 1.0 : 0.0;
    return b;
}

void Engine::reset() noexcept
{
    for (auto* group : { &lines, &dryLines })
        for (auto& line : *group)
            std::fill (line.begin(), line.end(), 0.0);
    writeIndex = dryIndex = 0;
    for (auto& c : channels)
        c = {};
    // Different non-zero seeds give the channels different random values, and fixed ones make them
    // repeat after a reset.
    channels[0].random = 2463534242u;
    channels[1].random = 1013904223u;
    peaks = {};
    lfo = {};
    tapeClock = 0.0;
    // Jumps to the targets instead of gliding. The rate is then replaced, because the smoothed
    // rate follows goalRate, which holds the synced rate when sync is on.
    smoothed = target;
    smoothed.rate = goalRate;
    blends = goal;
    blends.compensation = 1.0;
    // The extra waveform starts at its value at each channel's first phase too, so a prepare gives
    // the same sound whatever played before.
    rememberedExtra = target.waveExtra > 0 ? target.waveExtra : 1;
    for (int c = 0; c < 2; ++c)
        channels[(size_t) c].extra =
            extraWave (rememberedExtra, wrap (c == 0 ? 0.0 : smoothed.phase / 360.0), 0.0);
    // The compensation starts at 1 and may still have to glide, so the full loop runs until a
    // trial step shows that nothing moves.
    settled = false;
}

// Takes the values as arguments and leaves the engine alone, so smoothingHasSettled can try a step
// on copies. Sync, tempo and division are already folded into goalRate, and the switches into
// goal.
void Engine::smooth (Settings& s, Blends& b) const noexcept
{
    const double k = smoother;
    step (s.rate, goalRate, k);
    step (s.depth, target.depth, k);
    step (s.manual, target.manual, k);
    step (s.feedback, target.feedback, k);
    step (s.mix, target.mix, k);
    step (s.output, target.output, k);
    step (s.phase, target.phase, k);
    step (s.width, target.width, k);
    step (s.lowCut, target.lowCut, k);
    step (s.highCut, target.highCut, k);
    step (s.stereoOffset, target.stereoOffset, k);
    step (s.spread, target.spread, k);

    step (b.throughZero, goal.throughZero, k);
    step (b.polarity, goal.polarity, k);
    step (b.shape, goal.shape, k);
    step (b.depth, goal.depth, k);
    step (b.feedback, goal.feedback, k);
    step (b.mono, goal.mono, k);
    step (b.cross, goal.cross, k);
    step (b.extra, goal.extra, k);
    step (b.tape, goal.tape, k);
    step (b.multi, goal.multi, k);

    // Uses the values just stepped above. The clamp keeps the divisor below at 0.0975 or more.
    const double fbEff = std::clamp (s.feedback * b.feedback, -0.95, 0.95);
    // Estimates how much the feedback raises the wet power and undoes it: mix 0.5 and fbEff 0.8
    // give 0.5 / 0.36 + 0.5, about 1.89, and so a gain of about 0.73.
    const double compensationTarget =
        target.autoGain ? 1.0 / std::sqrt (s.mix / (1.0 - fbEff * fbEff) + (1.0 - s.mix)) : 1.0;
    step (b.compensation, compensationTarget, k);
}

// A step depends only on the current values and the targets, so if one trial step on copies
// returns the same numbers, so will those after it. The comparison is with the previous values,
// not the targets, which rounding may keep just out of reach.
bool Engine::smoothingHasSettled() const noexcept
{
    auto s = smoothed;
    auto b = blends;
    smooth (s, b);
    return tieSmoothed (s) == tieSmoothed (smoothed) && tieBlends (b) == tieBlends (blends);
}

void Engine::updateFilters() noexcept
{
    if (smoothed.lowCut != filteredLowCut)
    {
        filteredLowCut = smoothed.lowCut;
        aHigh = cornerCoefficient (filteredLowCut, rate);
    }
    if (smoothed.highCut != filteredHighCut)
    {
        filteredHighCut = smoothed.highCut;
        aLow = cornerCoefficient (filteredHighCut, rate);
    }
}

double Engine::lfoAt (double p) const noexcept
{
    return lfoOf (p, blends.shape);
}

// Has to run before the frame's line write, while writeIndex still names the slot to be filled.
// Masking the channel keeps the index at 0 or 1, and a line not yet allocated reads as silence.
double Engine::readTap (int channel, double delay) const noexcept
{
    const auto& line = lines[(size_t) (channel & 1)];
    if (line.empty())
        return 0.0;
    return dsp::readBehind (line.data(), line.size(), (std::size_t) writeIndex, delay);
}

// Works in place; a null right pointer means mono. Without a left buffer or allocated lines it
// returns before touching the peaks.
void Engine::process (float* left, float* right, int count, bool bypassed) noexcept
{
    if (left == nullptr || lines[0].empty())
        return;
    peaks = {};
    // Settled says that nothing moves any more, not that a share came to rest at 0, so the blends
    // are tested as well: the still path leaves these parts out altogether.
    if (settled && target.variant == 0 && target.waveExtra == 0 && blends.tape == 0.0 &&
        blends.multi == 0.0 && blends.extra == 0.0)
    {
#if CORVANE_DSP_WIDE
        if (dsp::simd::hasAvx2())
        {
            processStillWide (left, right, count, bypassed);
            return;
        }
#endif
        processStill (left, right, count, bypassed, false);
        return;
    }
    const int length = (int) lines[0].size();
    const int dryLength = (int) dryLines[0].size();
    // Three short of the length, so that both slots a tap lies between still hold samples of the
    // past.
    const double maxDelay = (double) (length - 3);
    // Kept between frames and worked out again only when the output setting moves, as the
    // conversion uses a power.
    double gainDb = smoothed.output, gain = dsp::dynamics::dbToGain (gainDb, dsp::dynamics::DbForm::pow);

    for (int n = 0; n < count; ++n)
    {
        if (!settled)
            smooth (smoothed, blends);
        // Keeps the last waveform chosen, so that switching it off fades out that same waveform.
        if (target.waveExtra > 0)
            rememberedExtra = target.waveExtra;
        const double fbEff = std::clamp (smoothed.feedback * blends.feedback, -0.95, 0.95);
        const double depthEff = std::min (smoothed.depth * blends.depth, 1.0);
        const double mix = smoothed.mix;

        // The share keeps a part running while it fades out after being switched off; once the
        // share is 0 the work is skipped.
        const bool tape = blends.tape > 0.0 || target.variant == 1;
        const bool multi = blends.multi > 0.0 || target.variant == 2;
        const bool extra = blends.extra > 0.0 || target.waveExtra > 0;

        double wow = 0.0;
        if (tape)
        {
            tapeClock += 1.0 / rate;
            // Ten seconds hold 65 turns of 6.5 Hz and 6 turns of 0.6 Hz, both whole, so the wobble
            // does not jump here.
            if (tapeClock >= 10.0)
                tapeClock -= 10.0;
            // In milliseconds, at most 0.18, which is about 8.6 samples at 48 kHz.
            wow = (0.03 * std::sin (twoPi * 6.5 * tapeClock + 1.3) +
                   0.15 * std::sin (twoPi * 0.6 * tapeClock)) *
                  blends.tape;
        }

        double x[2];
        readFrame (left, right, n, x);
        updateFilters();

        double dry[2], wet[2], fb[2], in[2];
        const int dryRead = dryIndex + 1 == dryLength ? 0 : dryIndex + 1;
        for (int c = 0; c < 2; ++c)
        {
            auto& ch = channels[(size_t) c];
            auto& dryLine = dryLines[(size_t) c];
            dryLine[(size_t) dryIndex] = x[c];
            dry[c] = dryLine[(size_t) dryRead];

            const double p = wrap (lfo.phase + (c == 0 ? 0.0 : smoothed.phase / 360.0));
            double value = lfoAt (p);
            if (extra)
            {
                // A phase lower than the last one means a new cycle, so a channel draws its random
                // value at its own turn, not at the clock's.
                if (p < ch.previousPhase)
                {
                    ch.random = xorshift (ch.random);
                    // Maps the 32-bit number to between -1 and 1, with 2^31 landing on 0.
                    ch.held = (double) ch.random * 4.656612873077393e-10 - 1.0; // 2^-31
                }
                // The square, the saw and the random value jump, and the 4 ms smoothing keeps the
                // delay from jumping with them.
                step (ch.extra, extraWave (rememberedExtra, p, ch.held), extraSmoother);
                value += (ch.extra - value) * blends.extra;
            }
            ch.previousPhase = p;

            // Moves the channels' bases in opposite directions: an offset of 1 turns 4 ms into 2
            // ms on the left and 6 ms on the right.
            const double base =
                (c == 0 ? 1.0 - 0.5 * smoothed.stereoOffset : 1.0 + 0.5 * smoothed.stereoOffset) *
                smoothed.manual;
            double d = modulatedDelay (base, depthEff, value, rate);
            // The wobble is added after the swing's own lower bound, so the one-sample minimum has
            // to be applied again.
            if (tape)
                d = std::max (d + rate * wow / 1000.0, 1.0);
            d = std::min (d, maxDelay);
            const double tap = readTap (c, d);

            double w = tap;
            if (multi)
            {
                double sum = tap;
                const int stages = target.stages;
                // The further taps are spread evenly over the cycle with longer bases: 4 stages at
                // spread 1 use phases 0.25, 0.5 and 0.75 ahead and bases of 1.35, 1.7 and 2.05
                // times. They follow the plain LFO, without the extra waveform or the wobble.
                for (int k = 1; k < stages; ++k)
                {
                    const double pk = wrap ((double) k / stages + p);
                    const double bk = (k * 0.35 * smoothed.spread + 1.0) * base;
                    const double dk = std::min (maxDelay, modulatedDelay (bk, depthEff, lfoAt (pk), rate));
                    sum += readTap (c, dk);
                }
                w = tap + (sum / stages - tap) * blends.multi;
            }
            wet[c] = w;

            // Feeds back the first tap, not the average w, so the number of stages does not change
            // the loop.
            double v = feedbackFilter (ch, tap, smoothed.lowCut < 1e-8, aHigh, aLow);
            if (tape)
            {
                // Leaves quiet signals nearly as they are and limits loud ones to 0.625: 1 becomes
                // about 0.58.
                const double u = v + (std::tanh (1.6 * v) / 1.6 - v) * blends.tape;
                ch.tape += (u - ch.tape) * tapeCoefficient;
                v = u + (ch.tape - u) * blends.tape;
            }
            fb[c] = v;
            in[c] = dry[c] + (x[c] - dry[c]) * blends.throughZero;
        }

        // Waits until both channels have been read and filtered, as the cross blend needs both
        // feedback values.
        writeLinesAt (lines[0].data(), lines[1].data(), writeIndex, fb, in, fbEff, blends.cross);

        const double mid = (wet[0] + wet[1]) / 2.0;
        const double side = (wet[0] - wet[1]) / 2.0 * smoothed.width * (1.0 - blends.mono);
        // Bypass puts out the dry line, so the signal keeps the same delay whether bypassed or
        // not. The lines, filters and LFO go on running meanwhile.
        double outL = dry[0], outR = dry[1];
        if (!bypassed)
        {
            if (smoothed.output != gainDb)
            {
                gainDb = smoothed.output;
                gain = dsp::dynamics::dbToGain (gainDb, dsp::dynamics::DbForm::pow);
            }
            const double g = gain * blends.compensation;
            const double wetShare = mix * blends.polarity;
            outL = (wetShare * (mid + side) + (1.0 - mix) * dry[0]) * g;
            outR = (wetShare * (mid - side) + (1.0 - mix) * dry[1]) * g;
        }
        writeFrame (left, right, n, outL, outR, peaks[0], peaks[1]);

        if (++writeIndex == length)
            writeIndex = 0;
        if (++dryIndex == dryLength)
            dryIndex = 0;
        lfo.advance (smoothed.rate / rate);
    }
    // Once a step moves nothing, none will until the targets change: skipping them is exact.
    if (!settled)
        settled = smoothingHasSettled();
}

// The loop above with nothing gliding and no tape, extra taps or extra waveform, so the sweep of a
// stretch is known ahead: its delays are worked out first, four at a time, with the same
// arithmetic, and the loop only reads, filters and writes.
#if CORVANE_DSP_WIDE
__attribute__ ((flatten)) CORVANE_DSP_TARGET_AVX2 void
Engine::processStillWide (float* left, float* right, int count, bool bypassed) noexcept
{
    // The flatten attribute pulls processStill and what it calls into this function where
    // possible, so that code is compiled for AVX2 as well. It must be reached only after the
    // processor check in process.
    processStill (left, right, count, bypassed, true);
}
#endif

// Expects a settled engine with the tape, multi and extra shares at 0, as process ensures. The
// settings then hold for the whole block, so gains, shares and swings are worked out once up here.
CORVANE_DSP_INLINE void Engine::processStill (float* left, float* right, int count, bool bypassed,
                                              [[maybe_unused]] bool wide) noexcept
{
    const int length = (int) lines[0].size();
    const int dryLength = (int) dryLines[0].size();
    const double maxDelay = (double) (length - 3);
    const double gain = dsp::dynamics::dbToGain (smoothed.output, dsp::dynamics::DbForm::pow);
    const double fbEff = std::clamp (smoothed.feedback * blends.feedback, -0.95, 0.95);
    const double depthEff = std::min (smoothed.depth * blends.depth, 1.0);
    const double mix = smoothed.mix;
    const double advance = smoothed.rate / rate;
    const Sweep sweeps[2] = {
        { blends.shape, 0.0, maxDelay,
          swingOf ((1.0 - 0.5 * smoothed.stereoOffset) * smoothed.manual, depthEff, rate) },
        { blends.shape, smoothed.phase / 360.0, maxDelay,
          swingOf ((1.0 + 0.5 * smoothed.stereoOffset) * smoothed.manual, depthEff, rate) },
    };
    const double g = gain * blends.compensation;
    const double wetShare = mix * blends.polarity;
    const double sideGain = smoothed.width * (1.0 - blends.mono);
    const bool lowCutOff = smoothed.lowCut < 1e-8;
    // Must come before aHigh and aLow are copied below, or the block would run on the old
    // coefficients.
    updateFilters();

    // Locals, so the stores into the lines cannot be taken to move the state.
    double* const wetLines[2] = { lines[0].data(), lines[1].data() };
    double* const dryData[2] = { dryLines[0].data(), dryLines[1].data() };
    // Working copies, written back after the last stretch, as are the two indices.
    Channel state[2] = { channels[0], channels[1] };
    int write = writeIndex, dryWrite = dryIndex;
    double peakL = 0.0, peakR = 0.0;
    const double throughZero = blends.throughZero, cross = blends.cross, aH = aHigh, aL = aLow;

    // Must not exceed StillRows::longest, as the rows are filled for a whole stretch at once.
    constexpr int stretch = 128;
    double delays[2][stretch];
#if defined(__SSE2__)
    StillRows rows;
#endif
    for (int start = 0, todo = 0; start < count; start += todo)
    {
        lfo.rebase (advance);
        // Ends a stretch at 128 frames, at the end of the block or where the clock asks for it,
        // whichever comes first; 300 frames take at least three stretches.
        todo = std::min ({ stretch, count - start, lfo.stillFor() });
#if CORVANE_DSP_WIDE
        if (wide)
            sweepDelaysWide (lfo, todo, sweeps, delays[0], delays[1]);
        else
#endif
            sweepDelays (lfo, todo, sweeps, delays[0], delays[1]);
        // To the stretch's last frame, then past it as the frame loop would.
        lfo.count += todo - 1;
        // The stretch's delays are already stored, so the clock can move on before the audio is
        // processed.
        lfo.phase = lfo.at (0);
        lfo.advance (advance);

#if defined(__SSE2__)
        // Both channels side by side, each lane through the same steps as the loop below.
        const StillLanes lanes { length, throughZero, cross, fbEff, wetShare,  1.0 - mix,
                                 g,      sideGain,    aH,    aL,    lowCutOff, bypassed };
        lanes.run (left + start, right == nullptr ? nullptr : right + start, todo, delays[0], delays[1],
                   wetLines, dryData, dryLength, state, write, dryWrite, peakL, peakR, rows);
        // The frame loop below serves builds without SSE2.
        continue;
#endif
        for (int i = 0; i < todo; ++i)
        {
            const int n = start + i;
            double x[2];
            readFrame (left, right, n, x);
            double dry[2], wet[2], fb[2], in[2];
            const int dryRead = dryWrite + 1 == dryLength ? 0 : dryWrite + 1;
            for (int c = 0; c < 2; ++c)
            {
                dryData[c][dryWrite] = x[c];
                dry[c] = dryData[c][dryRead];
                // Reads the tap before writeLinesAt fills the slot at write, the order that the
                // one-sample minimum delay counts on.
                wet[c] =
                    dsp::readBehind (wetLines[c], (std::size_t) length, (std::size_t) write, delays[c][i]);
                fb[c] = feedbackFilter (state[c], wet[c], lowCutOff, aH, aL);
                in[c] = dry[c] + (x[c] - dry[c]) * throughZero;
            }
            writeLinesAt (wetLines[0], wetLines[1], write, fb, in, fbEff, cross);

            const double mid = (wet[0] + wet[1]) / 2.0;
            const double side = (wet[0] - wet[1]) / 2.0 * sideGain;
            double outL = dry[0], outR = dry[1];
            if (!bypassed)
            {
                outL = (wetShare * (mid + side) + (1.0 - mix) * dry[0]) * g;
                outR = (wetShare * (mid - side) + (1.0 - mix) * dry[1]) * g;
            }
            writeFrame (left, right, n, outL, outR, peakL, peakR);

            if (++write == length)
                write = 0;
            if (++dryWrite == dryLength)
                dryWrite = 0;
        }
    }
    // Hands the state back to the engine, so the next block can continue on either path.
    channels[0] = state[0];
    channels[1] = state[1];
    writeIndex = write;
    dryIndex = dryWrite;
    peaks = { peakL, peakR };
}
} // namespace corvane::flanger
