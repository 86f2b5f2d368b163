/*
 * Runs eight mono pitch shifters in step over one block of ring lines, with samples interleaved so
 * that frame j of voice k sits at j * voices + k. A frame glides shift and wet amount, writes the
 * dry input, blends two heads half a window apart, then moves phases and writer on; land places a
 * head that has just jumped. Where AVX2 and FMA are present, processBlock works in runs that take
 * phases and weights ahead of the signal and end where a splicing head jumps, because landing
 * searches the samples written so far. processFirstBlock runs the lower voices alone, and
 * restartFrom with replayRest bring the others up from an earlier writer position.
 */
#include "dsp/pitchshift/PitchShifterBank.h"

#include "dsp/pitchshift/ShifterHeads.h"
#include "dsp/simd/WideTaps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace corvane::dsp
{
using namespace shifterheads;

#if CORVANE_DSP_WIDE
namespace
{
CORVANE_DSP_BEGIN_AVX2_FMA
// The series' first `used` terms in float: enough for a float's precision on 0..pi/4.
template <std::size_t used, std::size_t count>
CORVANE_DSP_INLINE __m256 polynomialEight (const double (&terms)[count], __m256 x2)
{
    // Horner's scheme from the last used term down. With used = 5 the sum starts at terms[4] and
    // the loop takes i = 3, 2, 1, 0; with used = 1 the test fails at once and the lone constant is
    // returned.
    static_assert (used <= count);
    __m256 sum = _mm256_set1_ps ((float) terms[used - 1]);
    for (std::size_t i = used - 1; i-- > 0;)
        sum = _mm256_fmadd_ps (sum, x2, _mm256_set1_ps ((float) terms[i]));
    return sum;
}

// raisedCosine for eight phases in float: both series are worked out and the octant picks one.
CORVANE_DSP_INLINE __m256 raisedCosineEight (__m256 p)
{
    constexpr float pi = (float) (twoPi / 2.0);
    // The result is the squared sine of pi * p: 0 at p = 0, 0.5 at a quarter, 1 at a half. A head
    // half a window away has the squared cosine, so 1 - weight serves as the second head's weight
    // without a second call.
    const __m256 half = _mm256_set1_ps (0.5f), quarter = _mm256_set1_ps (0.25f);
    // The curve is symmetric about 0.5, so the upper half folds onto the lower: p = 0.8 becomes q
    // = 0.2. The blend takes its second operand where the comparison holds.
    const __m256 q =
        _mm256_blendv_ps (_mm256_sub_ps (_mm256_set1_ps (1.0f), p), p, _mm256_cmp_ps (p, half, _CMP_LE_OQ));
    const __m256 firstOctant = _mm256_cmp_ps (q, quarter, _CMP_LE_OQ);
    // Keeps x within 0..pi/4, where the short series hold. Up to a quarter x is pi * q; beyond it
    // the distance to the half is used, as cos (pi * (0.5 - q)) equals sin (pi * q). For p = 0.6,
    // q is 0.4, x is 0.1 * pi, and the squared cosine gives about 0.905.
    const __m256 x =
        _mm256_mul_ps (_mm256_set1_ps (pi), _mm256_blendv_ps (_mm256_sub_ps (half, q), q, firstOctant));
    const __m256 x2 = _mm256_mul_ps (x, x);
    // Both polynomials run in x squared, so the sine still needs its factor x while the cosine
    // does not.
    const __m256 s = _mm256_blendv_ps (polynomialEight<6> (cosTerms, x2),
                                       _mm256_mul_ps (x, polynomialEight<5> (sinTerms, x2)), firstOctant);
    return _mm256_mul_ps (s, s);
}

// The loads are aligned ones, so values must stand on a 32-byte boundary. The set takes its high
// half first, hence values + 4 ahead of values.
CORVANE_DSP_INLINE __m256 eightFloats (const double* values)
{
    return _mm256_set_m128 (_mm256_cvtpd_ps (_mm256_load_pd (values + 4)),
                            _mm256_cvtpd_ps (_mm256_load_pd (values)));
}

// A head's read position behind the writer.
CORVANE_DSP_INLINE __m256d behind (__m256d writeAt, __m256d phase, __m256d window)
{
    // Even at phase 0 a head stands 2 samples back, so the sample after its tap is one already
    // written before this frame. The difference can fall below 0, as with writer 100, phase 0.25
    // and window 1920: 100 - 482 = -382. That is why the ring's length goes along to the wrapping
    // call.
    return _mm256_sub_pd (
        writeAt, _mm256_add_pd (simd::unfused (_mm256_mul_pd (phase, window)), _mm256_set1_pd (2.0)));
}

// As behind, for a head that landed offset samples beyond its place.
CORVANE_DSP_INLINE __m256d behind (__m256d writeAt, __m256d phase, __m256d window, __m256d offset)
{
    // The offset pushes the head farther back in time; it never brings it closer to the writer
    // than its phase would as long as it is not negative.
    return _mm256_sub_pd (
        writeAt,
        _mm256_add_pd (_mm256_add_pd (simd::unfused (_mm256_mul_pd (phase, window)), _mm256_set1_pd (2.0)),
                       offset));
}

// The heads' read positions behind the writer, for the voices at phases p and p + 4, their heads
// offsets beyond their places where they landed apart.
template <bool landed>
CORVANE_DSP_INLINE simd::TapsEight tapsEight (__m256d writeAt, __m256d low, __m256d high, __m256d window,
                                              const double* offsets, int length)
{
    // The choice is made at compile time, so runs whose heads all stand at their places pay for
    // neither the offset loads nor the additions. The offsets are loaded unaligned, low four
    // voices first.
    if constexpr (!landed)
        return simd::wrappedTapsEight (behind (writeAt, low, window), behind (writeAt, high, window), length);
    else
        return simd::wrappedTapsEight (behind (writeAt, low, window, _mm256_loadu_pd (offsets)),
                                       behind (writeAt, high, window, _mm256_loadu_pd (offsets + 4)), length);
}

// A frame's two heads, the first's weight and the wet amount, for each voice.
struct Heads
{
    // The weight belongs to head a and head b gets 1 - weight; wet is the share of that blend
    // against the dry sample.
    __m256 a, b, weight, wet;
};

// Each voice's sample at its tap and the one after, which sit side by side in its line: one
// eight-byte load a voice, then two shuffles part the first samples from the second.
template <typename At>
CORVANE_DSP_INLINE __m256 readPairs (float* const* starts, At at, __m256 fraction)
{
    // The index comes through a callable, so one routine serves both voices with taps of their own
    // and voices that share a single one. The load covers two floats, so an index of length - 1
    // also reads slot length, the copy of slot 0.
    const auto pair = [&] (int k) { return (const __m64*) (starts[k] + (std::size_t) at (k)); };
    const auto two = [&] (int k)
    { return _mm_loadh_pi (_mm_loadl_pi (_mm_setzero_ps(), pair (k)), pair (k + 1)); };
    // The voices are grouped 0, 1, 4, 5 and 2, 3, 6, 7 because the 256-bit shuffle works within
    // each half. With s for a tap's sample and n for the next, first holds s0 n0 s1 n1 | s4 n4 s5
    // n5; picking places 0 and 2 of both gives s0 to s7 in order, and places 1 and 3 give n0 to
    // n7.
    const __m256 first = _mm256_insertf128_ps (_mm256_castps128_ps256 (two (0)), two (4), 1);
    const __m256 second = _mm256_insertf128_ps (_mm256_castps128_ps256 (two (2)), two (6), 1);
    const __m256 a = _mm256_shuffle_ps (first, second, 0x88), b = _mm256_shuffle_ps (first, second, 0xdd);
    // Linear interpolation: a fraction of 0 gives the tap's own sample, and 0.5 the mean of the
    // two.
    return _mm256_fmadd_ps (_mm256_sub_ps (b, a), fraction, a);
}

// readPairs for four voices, whose lines start at starts.
CORVANE_DSP_INLINE __m128 readPairsFour (float* const* starts, const std::int32_t* at, __m128 fraction)
{
    const auto pair = [&] (int k) { return (const __m64*) (starts[k] + (std::size_t) at[k]); };
    const auto two = [&] (int k)
    { return _mm_loadh_pi (_mm_loadl_pi (_mm_setzero_ps(), pair (k)), pair (k + 1)); };
    // In a single 128-bit half the voices can be paired in plain order, 0, 1 and 2, 3, and the
    // same two shuffle patterns part the samples.
    const __m128 first = two (0), second = two (2);
    const __m128 a = _mm_shuffle_ps (first, second, 0x88), b = _mm_shuffle_ps (first, second, 0xdd);
    return _mm_fmadd_ps (_mm_sub_ps (b, a), fraction, a);
}

// The whole parts go through memory because each one becomes part of a separate address, while the
// fractions stay in their register for the interpolation.
CORVANE_DSP_INLINE __m256 readEight (float* const* starts, const simd::TapsEight& tap)
{
    alignas (32) std::int32_t at[8];
    _mm256_store_si256 ((__m256i*) at, tap.whole);
    return readPairs (
        starts, [&] (int k) { return at[k]; }, tap.fraction);
}

// The extract gives the float's bits as an int, so they are copied bytewise; assigning the int to
// a float would convert its value instead. The lane is a template argument because the instruction
// takes it as a constant.
template <int lane>
CORVANE_DSP_INLINE void storeLane (float* to, __m128 x)
{
    const int bits = _mm_extract_ps (x, lane);
    std::memcpy (to, &bits, sizeof (bits));
}

// Voice k's sample of x at its line's index at, straight from the register.
CORVANE_DSP_INLINE void storeLanes (float* const* starts, std::size_t at, __m256 x)
{
    const __m128 low = _mm256_castps256_ps128 (x), high = _mm256_extractf128_ps (x, 1);
    _mm_store_ss (starts[0] + at, low);
    storeLane<1> (starts[1] + at, low);
    storeLane<2> (starts[2] + at, low);
    storeLane<3> (starts[3] + at, low);
    _mm_store_ss (starts[4] + at, high);
    storeLane<1> (starts[5] + at, high);
    storeLane<2> (starts[6] + at, high);
    storeLane<3> (starts[7] + at, high);
}

// storeLanes for four voices, whose lines start at starts.
CORVANE_DSP_INLINE void storeFourLanes (float* const* starts, std::size_t at, __m128 x)
{
    _mm_store_ss (starts[0] + at, x);
    storeLane<1> (starts[1] + at, x);
    storeLane<2> (starts[2] + at, x);
    storeLane<3> (starts[3] + at, x);
}

// Multiplies and adds with a single rounding, as a lane of the vector fused instruction does.
// processUniformWide depends on this to give a voice the same glide as glideWide would, bit for
// bit.
CORVANE_DSP_INLINE double fusedOne (double a, double b, double c)
{
    return __builtin_fma (a, b, c); // one instruction here, without the vector's zeroed upper lane
}

// phaseStep of four shifts, within a few units in the last place of its exp2.
CORVANE_DSP_INLINE __m256d phaseStepsFour (__m256d semitones, double window)
{
    // 2^(s / 12) is exp (s * ln 2 / 12), which lets the vector exp do the work. Up 12 semitones
    // gives a ratio of 2 and a step of -1 / window, so the head closes in on the writer; down 12
    // gives 0.5 and +0.5 / window, so it falls back.
    constexpr double lnTwoTwelfth = 0.6931471805599453094 / 12.0;
    const __m256d rises = _ZGVdN4v_exp (_mm256_mul_pd (semitones, _mm256_set1_pd (lnTwoTwelfth)));
    return _mm256_div_pd (_mm256_sub_pd (_mm256_set1_pd (1.0), rises), _mm256_set1_pd (window));
}

// The other head, half a window away.
CORVANE_DSP_INLINE __m256d otherFour (__m256d p)
{
    // Adding below the half and subtracting from it on keeps the result within 0..1 without a
    // floor: 0.25 becomes 0.75 and 0.75 becomes 0.25.
    const __m256d half = _mm256_set1_pd (0.5);
    return _mm256_blendv_pd (_mm256_sub_pd (p, half), _mm256_add_pd (p, half),
                             _mm256_cmp_pd (p, half, _CMP_LT_OQ));
}

// Whether a head of any of eight voices jumped between phases before and after, as jumped says.
CORVANE_DSP_INLINE bool jumpedEight (const double* before, const double* after)
{
    // A step is a tiny part of the window, so a change of more than half of it can only be a wrap:
    // from 0.9999 to 0.0002 counts, in either direction, since the sign bit is masked off. The
    // second head wraps as the first crosses 0.5, which is why both are tested.
    const __m256d sign = _mm256_set1_pd (-0.0), half = _mm256_set1_pd (0.5);
    const auto moved = [&] (__m256d from, __m256d to) CORVANE_DSP_ALWAYS_INLINE
    { return _mm256_cmp_pd (_mm256_andnot_pd (sign, _mm256_sub_pd (to, from)), half, _CMP_GT_OQ); };
    __m256d any = _mm256_setzero_pd();
    for (int h = 0; h < 8; h += 4)
    {
        const __m256d from = _mm256_loadu_pd (before + h), to = _mm256_loadu_pd (after + h);
        any = _mm256_or_pd (any, _mm256_or_pd (moved (from, to), moved (otherFour (from), otherFour (to))));
    }
    // One answer stands for all eight voices; land then finds out which of them jumped.
    return _mm256_movemask_pd (any) != 0;
}

// Four phases one frame on, wrapped to 0..1.
CORVANE_DSP_INLINE __m256d advancedFour (__m256d p, __m256d step)
{
    // The floor handles wraps at both ends: 1.0002 loses 1 and -0.0003 gains 1, becoming 0.9997.
    p = _mm256_add_pd (p, step);
    p = _mm256_sub_pd (p, _mm256_floor_pd (p));
    // A very small negative sum, such as -1e-20, rounds to exactly 1.0 once 1 is added. Masking it
    // to 0 keeps every phase below 1.
    return _mm256_andnot_pd (_mm256_cmp_pd (p, _mm256_set1_pd (1.0), _CMP_GE_OQ), p);
}

// Four phases frames on frame by frame, each frame's phases in phases. A phase's step keeps its
// sign, so the sums lie between the first and the last: where both are within 0..1 none of them
// wraps and each is the plain sum advancedFour gives, without its floor.
template <int frames>
CORVANE_DSP_INLINE __m256d advancedRun (__m256d p, __m256d step, __m256d* phases)
{
    // phases receives the positions after each step, so the starting phase is not among them; a
    // caller that reads at the first frame has to keep its own copy of it.
    const __m256d zero = _mm256_setzero_pd(), one = _mm256_set1_pd (1.0);
    const __m256d start = p;
    for (int f = 0; f < frames; ++f)
        phases[f] = p = _mm256_add_pd (p, step);
    const __m256d inside = _mm256_and_pd (
        _mm256_and_pd (_mm256_cmp_pd (start, zero, _CMP_GE_OQ), _mm256_cmp_pd (start, one, _CMP_LT_OQ)),
        _mm256_and_pd (_mm256_cmp_pd (p, zero, _CMP_GE_OQ), _mm256_cmp_pd (p, one, _CMP_LT_OQ)));
    if (__builtin_expect (_mm256_movemask_pd (inside) == 0xf, 1))
        return p;
    // One lane outside the range is enough to redo all four from the start, overwriting the plain
    // sums. Lanes that did not wrap come out the same again, since their floor is 0.
    p = start;
    for (int f = 0; f < frames; ++f)
        phases[f] = p = advancedFour (p, step);
    return p;
}

// The phases one frame on, wrapped to 0..1.
CORVANE_DSP_INLINE void advanceFour (double* phase, const double* step)
{
    _mm256_store_pd (phase, advancedFour (_mm256_load_pd (phase), _mm256_load_pd (step)));
}

// Eight lanes' samples, each lane a voice at its own writer and phase (the low four and the high
// four), read by both heads, blended by their weights and mixed with dry at wet, each lane as
// frameWide takes a voice.
CORVANE_DSP_INLINE __m256 shiftedEight (float* const* starts, __m256d writeLow, __m256d low,
                                        __m256d writeHigh, __m256d high, __m256d window, int ring, __m256 dry,
                                        __m256 wet)
{
    // The heads are placed by phase alone, with no landing offsets added, so this suits voices
    // whose offsets are 0. Lanes may belong to different frames: each half brings its own writer
    // position along with its phases.
    const __m256 one = _mm256_set1_ps (1.0f);
    const auto tapA =
        simd::wrappedTapsEight (behind (writeLow, low, window), behind (writeHigh, high, window), ring);
    const auto tapB = simd::wrappedTapsEight (behind (writeLow, otherFour (low), window),
                                              behind (writeHigh, otherFour (high), window), ring);
    const __m256 a = readEight (starts, tapA), b = readEight (starts, tapB);
    const __m256 weight = raisedCosineEight (_mm256_set_m128 (_mm256_cvtpd_ps (high), _mm256_cvtpd_ps (low)));
    const __m256 shifted = _mm256_fmadd_ps (a, weight, _mm256_mul_ps (b, _mm256_sub_ps (one, weight)));
    return _mm256_fmadd_ps (wet, shifted, _mm256_mul_ps (dry, _mm256_sub_ps (one, wet)));
}
CORVANE_DSP_END_AVX2_FMA
} // namespace
#endif

// Window and span come first because the ring's length is derived from them, and clear comes last
// because it fills the lines at their final size. Only here are the lines and the scratch space
// sized.
void PitchShifterBank::prepare (double sampleRate)
{
    const double rate = dynamics::sanitiseSampleRate (sampleRate);
    window = windowFor (rate);
    spliceSpan = spliceSpanFor (rate);
    scratch.assign (spliceScratchFor (spliceSpan), 0.0);
    length = lineLengthFor (window, spliceSpan);
    // Every line has one slot beyond the ring, which repeats slot 0, so voice k starts at k *
    // (length + 1). The pair loads rely on that slot when a tap falls on the ring's last sample.
    lines.assign ((length + 1) * voices, 0.0f);
    glide = glideFor (rate);
    // A step depends on the window as well as on the shift, so a new rate must make the stored
    // steps stale even where the shift stays the same.
    stepShift.fill (1e300); // no real shift, so the first frame works out every step
    clear();
}

void PitchShifterBank::clear()
{
    std::fill (lines.begin(), lines.end(), 0.0f);
    writeIndex = 0;
    // Set although every shift is put right on its target: the wide code compares shifts with the
    // ones their steps were made for only while gliding. Without it the next frame could go on
    // with steps belonging to the shifts from before the jump. The flag drops again after a frame
    // in which nothing moves.
    gliding = true;
    offsetFirst.fill (0.0);
    offsetSecond.fill (0.0);
    for (std::size_t k = 0; k < voices; ++k)
    {
        shift[k] = target[k];
        phase[k] = startPhase;
        wet[k] = wetTarget (target[k]);
    }
    // Has to follow the loop and the offset fills, since the flag is worked out from both.
    updateSplicing();
}

void PitchShifterBank::setShift (std::size_t voice, double semitones)
{
    const double to = clampedShift (semitones);
    // Compared before the target is overwritten, or a change could never be seen. The flag is only
    // ever raised here; the frame code lowers it once the glide has come to rest.
    gliding = gliding || to != target[voice];
    target[voice] = to;
    updateSplicing();
}

void PitchShifterBank::setShifts (double semitones)
{
    const double to = clampedShift (semitones);
    // Every voice's old target is looked at, since the voices may have been set apart before: one
    // that differs is enough to start the glide.
    for (const double was : target)
        gliding = gliding || to != was;
    target.fill (to);
    updateSplicing();
}

void PitchShifterBank::updateSteps() noexcept
{
    // The order matters: once voice k - 1 has been handled its step matches its shift, so voice k
    // can copy it. With all eight on one new shift, voice 0 computes the step and the other seven
    // copy it.
    for (std::size_t k = 0; k < voices; ++k)
        if (shift[k] != stepShift[k])
        {
            // Voices that share a shift, as a reverb's pairs do, take the step worked out just before.
            step[k] = k > 0 && shift[k] == stepShift[k - 1] ? step[k - 1] : phaseStep (shift[k], window);
            stepShift[k] = shift[k];
        }
}

// While this flag is off the wide paths neither test for jumps nor land heads. Targets count as
// well as shifts, so the flag is up before a glide reaches the splicing range. Offsets count too,
// so that after a return to a small shift the heads still displaced are followed until their next
// jump puts them back.
void PitchShifterBank::updateSplicing() noexcept
{
    spliceOn = false;
    for (std::size_t k = 0; k < voices; ++k)
        spliceOn = spliceOn || std::abs (shift[k]) >= spliceShift || std::abs (target[k]) >= spliceShift ||
                   offsetFirst[k] != 0.0 || offsetSecond[k] != 0.0;
}

bool PitchShifterBank::landedApart() const noexcept
{
    if (!splicing()) // every head landed where its phase says
        return false;
    // Splicing can be on with every offset still 0, for instance after clear with a large target
    // and before the first jump. The cheaper reads then still apply.
    for (std::size_t k = 0; k < voices; ++k)
        if (offsetFirst[k] != 0.0 || offsetSecond[k] != 0.0)
            return true;
    return false;
}

// Prepares voices first and up to be replayed: their lines are emptied, so nothing older than the
// replay is heard, and from supplies the phases of all eight voices at the replay's first frame.
// The bank's own phases and writer are left alone.
void PitchShifterBank::restartFrom (std::size_t first, const double* from, std::size_t framesBack) noexcept
{
    replayFirst = first;
    for (std::size_t k = first; k < voices; ++k)
        std::fill_n (lines.data() + k * (length + 1), length + 1, 0.0f);
    std::copy_n (from, voices, replayPhase.data());
    // Whole laps of the ring drop out first, and length is added before subtracting because the
    // indices are unsigned. With a ring of 2500, a writer at 10 and 30 frames back, this gives
    // 2480.
    replayAt = (writeIndex + length - framesBack % length) % length;
}

void PitchShifterBank::process (const float* in, float* out) noexcept
{
    // Before prepare there is no ring to write or read, so the eight samples pass through
    // unchanged.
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

void PitchShifterBank::processBlock (const float* in, float* out, int count) noexcept
{
#if CORVANE_DSP_WIDE
    // Before prepare this test fails too, and the loop at the end hands each frame to process,
    // which copies it.
    if (!lines.empty() && simd::hasAvx2Fma())
    {
        for (int done = 0; done < count;)
        {
            const auto at = (std::size_t) done * voices;
            // The run functions keep their phases and weights in arrays of maxRun frames, so
            // longer blocks are cut. Each returns how many frames it took, at least one but fewer
            // than asked where a head jumped, and the kind of run is then chosen afresh.
            const int run = std::min (maxRun, count - done);
            if (uniform())
                done += processUniformWide (in + at, out + at, run);
            else if (gliding)
                done += processGlidingWide (in + at, out + at, run);
            else
                done += processSettledWide (in + at, out + at, run);
        }
        return;
    }
#endif
    for (int j = 0; j < count; ++j)
        process (in + (std::size_t) j * voices, out + (std::size_t) j * voices);
}

// Keeps the slot past the ring's end equal to slot 0. The plain path maintains it as well, so a
// line has the same layout whichever path wrote it.
inline void PitchShifterBank::write (std::size_t voice, float x) noexcept
{
    float* line = lines.data() + voice * (length + 1);
    line[writeIndex] = x;
    if (writeIndex == 0)
        line[length] = x;
}

// A local copy of the line starts and the writer, so a run does not go through the members for
// each frame. Advancing it leaves writeIndex behind: the caller must store c.at back when the run
// is over, and before land.
PitchShifterBank::Cursor PitchShifterBank::cursor() noexcept
{
    Cursor c;
    for (std::size_t k = 0; k < voices; ++k)
        c.starts[k] = lines.data() + k * (length + 1);
    c.at = writeIndex;
    c.length = length;
    return c;
}

void PitchShifterBank::processPlain (const float* in, float* out) noexcept
{
    bool moved = false;
    for (std::size_t k = 0; k < voices && gliding; ++k)
    {
        const double nextShift = shift[k] + (target[k] - shift[k]) * glide;
        const double nextWet = wet[k] + (wetTarget (target[k]) - wet[k]) * glide;
        // A glide covers a fixed share of what remains each frame, so it ends when the addition no
        // longer changes either double. The flag then goes down and later frames skip this loop.
        moved |= nextShift != shift[k] || nextWet != wet[k];
        shift[k] = nextShift;
        wet[k] = nextWet;
    }
    gliding = moved;
    // A voice whose heads stand where an earlier voice's do, as a reverb's pairs do, takes its
    // weight and taps.
    double weights[voices];
    RingTap firsts[voices], seconds[voices];
    for (std::size_t k = 0; k < voices; ++k)
    {
        const auto same = [&] (std::size_t j) {
            return phase[k] == phase[j] && offsetFirst[k] == offsetFirst[j] &&
                   offsetSecond[k] == offsetSecond[j];
        };
        // Upper voices first try their partner four below, then the voice before; lower ones try
        // only the voice before. Voice 6 tries 2 and then 5, voice 3 tries 2, and voice 0 works
        // its own out. The source always has a lower index, so its entries are already filled.
        // Only weights and taps are shared, as every voice reads its own line.
        const std::size_t pair = k >= voices / 2 ? k - voices / 2 : k;
        const std::size_t from = pair != k && same (pair) ? pair : k > 0 && same (k - 1) ? k - 1 : k;
        if (from != k)
        {
            weights[k] = weights[from];
            firsts[k] = firsts[from];
            seconds[k] = seconds[from];
        }
        else
        {
            weights[k] = raisedCosine (phase[k]);
            // The distance behind the writer in samples: phase 0.25 of a 1920-sample window gives
            // 480 + 2, plus whatever the head gained when it last landed.
            firsts[k] = tapBehind (writeIndex, phase[k] * window + 2.0 + offsetFirst[k], length);
            seconds[k] =
                tapBehind (writeIndex, secondPhase (phase[k]) * window + 2.0 + offsetSecond[k], length);
        }
        const double weight = weights[k];
        const RingTap& first = firsts[k];
        const RingTap& second = seconds[k];
        // The cleaned value goes into both the line and the mix. A NaN stored in the line would
        // otherwise return later, whenever a head passes over it.
        const float dry = finiteOrZero (in[k]);
        write (k, dry);
        const float* line = lines.data() + k * (length + 1);
        const double shifted = readTap (line, first) * weight + readTap (line, second) * (1.0 - weight);
        out[k] = (float) (wet[k] * shifted + (double) dry * (1.0 - wet[k]));
    }
    updateSteps();
    // Landing needs to know where each phase came from, and the next loop overwrites them.
    const Lanes before = phase;
    for (std::size_t k = 0; k < voices; ++k)
        phase[k] = nextPhase (phase[k], step[k]);
    // The writer moves before the heads land, so that writer and phases both describe the coming
    // frame, the first one in which a landed head is read.
    if (++writeIndex == length)
        writeIndex = 0;
    land (before.data());
}

void PitchShifterBank::land (const double* before) noexcept
{
    // Must run upwards: with linked pairs voice 5 takes the offsets of voice 1, which has to be
    // settled by then. The copy is made whether or not a head jumped, so the two never drift
    // apart.
    for (std::size_t k = 0; k < voices; ++k)
    {
        if (pairsLinked && k >= voices / 2)
        {
            // A stereo shifter decides on its left line for both.
            offsetFirst[k] = offsetFirst[k - voices / 2];
            offsetSecond[k] = offsetSecond[k - voices / 2];
            continue;
        }
        const bool firstJumped = jumped (before[k], phase[k]),
                   secondJumped = jumped (secondPhase (before[k]), secondPhase (phase[k]));
        // A head that did not jump keeps its offset, since moving it while it is audible would
        // break the sound. The jumping one has a weight near 0.
        if (!firstJumped && !secondJumped)
            continue;
        // As PitchShifter lands its heads, over this voice's line alone.
        const bool spliced = std::abs (shift[k]) >= spliceShift;
        const float* line = lines.data() + k * (length + 1);
        const double placeFirst = phase[k] * window + 2.0,
                     placeSecond = secondPhase (phase[k]) * window + 2.0;
        // The head is lined up with where the other really stands, its offset included. Just after
        // a wrap to phase 0.0001 with a window of 1920, the first head's place is about 2.2
        // samples back and the second's about 962.2. Below spliceShift the head returns to its
        // plain place.
        if (firstJumped)
            offsetFirst[k] = spliced
                                 ? spliceOffset (line, length, writeIndex, placeFirst,
                                                 placeSecond + offsetSecond[k], spliceSpan, scratch.data())
                                 : 0.0;
        if (secondJumped)
            offsetSecond[k] = spliced ? spliceOffset (line, length, writeIndex, placeSecond,
                                                      placeFirst + offsetFirst[k], spliceSpan, scratch.data())
                                      : 0.0;
    }
    // Offsets may just have become 0, which can end splicing, or become something else, which
    // keeps it on.
    updateSplicing();
}

#if CORVANE_DSP_WIDE
CORVANE_DSP_BEGIN_AVX2_FMA
template <typename Read>
CORVANE_DSP_INLINE void PitchShifterBank::mixFrameWide (const float* in, float* out, Cursor& c,
                                                        Read&& read) noexcept
{
    // The frame body shared by the wide paths, which differ only in how read finds the two heads,
    // their weight and the wet amount. The cursor is moved on at the end, so read still sees this
    // frame's writer.
    const __m256 one = _mm256_set1_ps (1.0f);
    // x - x is 0 only for a finite x: the rest are written as 0.
    __m256 dry = _mm256_loadu_ps (in);
    dry = _mm256_and_ps (dry, _mm256_cmp_ps (_mm256_sub_ps (dry, dry), _mm256_setzero_ps(), _CMP_EQ_OQ));
    // The first sample is copied past the end too, so the sample after any tap lies next to it.
    storeLanes (c.starts.data(), c.at, dry);
    if (c.at == 0)
        storeLanes (c.starts.data(), c.length, dry);

    // Called after the store, in the same order as the plain path: write first, then read.
    const Heads heads = read();
    const __m256 shifted =
        _mm256_fmadd_ps (heads.a, heads.weight, _mm256_mul_ps (heads.b, _mm256_sub_ps (one, heads.weight)));
    _mm256_storeu_ps (
        out, _mm256_fmadd_ps (heads.wet, shifted, _mm256_mul_ps (dry, _mm256_sub_ps (one, heads.wet))));
    if (++c.at == c.length)
        c.at = 0;
}

// The input written at the writer and the eight voices read at phases p with head weights weight.
template <bool landed>
CORVANE_DSP_INLINE void PitchShifterBank::frameWide (const float* in, float* out, Cursor& c, const double* p,
                                                     const float* weight, const float* wets) noexcept
{
    // Tap positions are worked out in double, four voices at a time, and shrink to float only as
    // fractions. The phases, weights and wet amounts are loaded aligned, so the caller's arrays
    // must be aligned to 32 bytes.
    const __m256d windowFour = _mm256_set1_pd (window), writeAt = _mm256_set1_pd ((double) c.at);
    const int span = (int) c.length;
    mixFrameWide (
        in, out, c, [&]() __attribute__ ((always_inline)) {
            const __m256d low = _mm256_load_pd (p), high = _mm256_load_pd (p + 4);
            const __m256 a = readEight (c.starts.data(), tapsEight<landed> (writeAt, low, high, windowFour,
                                                                            offsetFirst.data(), span));
            const __m256 b =
                readEight (c.starts.data(), tapsEight<landed> (writeAt, otherFour (low), otherFour (high),
                                                               windowFour, offsetSecond.data(), span));
            return Heads { a, b, _mm256_load_ps (weight), _mm256_load_ps (wets) };
        });
}

// Returns whether some step no longer fits its shift, which is not the same as whether anything
// glided. After clear a shift may stand on its target, so nothing glides, and yet differ from the
// shift its step was made for.
CORVANE_DSP_INLINE bool PitchShifterBank::glideWide() noexcept
{
    const __m256d one = _mm256_set1_pd (1.0), sign = _mm256_set1_pd (-0.0);
    const __m256d glideFour = _mm256_set1_pd (glide);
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
            // The comparison's mask is all ones or all zeros, so masking the constant gives a wet
            // target of 1 where the target's magnitude exceeds silentShift and 0 elsewhere.
            const __m256d wetTo = _mm256_and_pd (
                _mm256_cmp_pd (_mm256_andnot_pd (sign, to), _mm256_set1_pd (silentShift), _CMP_GT_OQ), one);
            const __m256d w = _mm256_load_pd (wet.data() + h);
            const __m256d nextWet = _mm256_fmadd_pd (_mm256_sub_pd (wetTo, w), glideFour, w);
            _mm256_store_pd (wet.data() + h, nextWet);
            glided = _mm256_or_pd (glided, _mm256_or_pd (_mm256_cmp_pd (nextShift, s, _CMP_NEQ_UQ),
                                                         _mm256_cmp_pd (nextWet, w, _CMP_NEQ_UQ)));
        }
        // One voice still moving in shift or wet amount keeps the flag up for the whole bank.
        gliding = _mm256_movemask_pd (glided) != 0;
    }
    return _mm256_movemask_pd (moved) != 0;
}

CORVANE_DSP_INLINE void PitchShifterBank::updateStepsWide() noexcept
{
    // Voices that all share one shift, as a reverb's pairs do, take one step.
    const __m256d first = _mm256_set1_pd (shift[0]);
    const __m256d same = _mm256_and_pd (_mm256_cmp_pd (_mm256_load_pd (shift.data()), first, _CMP_EQ_OQ),
                                        _mm256_cmp_pd (_mm256_load_pd (shift.data() + 4), first, _CMP_EQ_OQ));
    if (_mm256_movemask_pd (same) != 0xf)
    {
        updateSteps();
        return;
    }
    // One scalar phaseStep serves all eight lanes, and stepShift is stored alongside it; without
    // that the next glide would find the steps stale again.
    const __m256d s = _mm256_set1_pd (phaseStep (shift[0], window));
    for (std::size_t h = 0; h < voices; h += 4)
    {
        _mm256_store_pd (step.data() + h, s);
        _mm256_store_pd (stepShift.data() + h, first);
    }
}

void PitchShifterBank::processWide (const float* in, float* out) noexcept
{
    // The steps are brought up to date only after the read, which uses the phases as they stand,
    // but before those phases are advanced.
    const bool moved = glideWide();
    alignas (32) float weight[voices], wets[voices];
    _mm256_store_ps (weight, raisedCosineEight (eightFloats (phase.data())));
    _mm256_store_ps (wets, eightFloats (wet.data()));
    auto c = cursor();
    if (landedApart())
        frameWide<true> (in, out, c, phase.data(), weight, wets);
    else
        frameWide<false> (in, out, c, phase.data(), weight, wets);
    writeIndex = c.at;
    if (moved)
        updateSteps();
    const Lanes before = phase;
    for (std::size_t h = 0; h < voices; h += 4)
        advanceFour (phase.data() + h, step.data() + h);
    // With splicing off every offset is 0 and a landing would set 0 again, so the test can be
    // skipped. The writer has been stored back by now, as land reads it.
    if (splicing() && jumpedEight (before.data(), phase.data()))
        land (before.data());
}

int PitchShifterBank::processGlidingWide (const float* in, float* out, int count) noexcept
{
    // As processSettledWide, with each frame's glide before its phase and weights.
    alignas (32) double phases[maxRun][voices];
    alignas (32) float weights[maxRun][voices], wets[maxRun][voices];
    int jumpedAt = 0;
    // Read once for the run: the flag changes in the setters, clear and land, and none of them
    // runs inside the loop.
    const bool splices = splicing();
    for (int j = 0; j < count; ++j)
    {
        const bool moved = glideWide();
        _mm256_store_ps (weights[j], raisedCosineEight (eightFloats (phase.data())));
        _mm256_store_ps (wets[j], eightFloats (wet.data()));
        if (moved)
            updateStepsWide();
        for (std::size_t h = 0; h < voices; h += 4)
        {
            // Keeps the phase that frame j reads at; the member then already holds frame j + 1's.
            _mm256_store_pd (phases[j] + h, _mm256_load_pd (phase.data() + h));
            advanceFour (phase.data() + h, step.data() + h);
        }
        // Lowering count ends the loop here as well. A jump after frame 4 makes the run 5 frames
        // long, and glide, steps and phases have then moved exactly 5 frames, so nothing has to be
        // undone.
        if (splices && jumpedEight (phases[j], phase.data()))
            jumpedAt = count = j + 1;
    }
    auto c = cursor();
    const auto frames = [&] (auto landed) CORVANE_DSP_ALWAYS_INLINE
    {
        for (int j = 0; j < count; ++j)
            frameWide<decltype (landed)::value> (in + (std::size_t) j * voices,
                                                 out + (std::size_t) j * voices, c, phases[j], weights[j],
                                                 wets[j]);
    };
    // Decided once for the run, as offsets change only in land, which waits until every frame has
    // been rendered.
    if (landedApart())
        frames (std::true_type {});
    else
        frames (std::false_type {});
    // Must come before land, whose search starts from writeIndex and needs the last frame's
    // samples in the lines.
    writeIndex = c.at;
    if (jumpedAt > 0)
        land (phases[count - 1]);
    return count;
}

int PitchShifterBank::processSettledWide (const float* in, float* out, int count) noexcept
{
    // Every phase and head weight first: they need nothing of the signal, so the weights' long
    // series overlap from frame to frame instead of holding up each frame's reads.
    alignas (32) double phases[maxRun][voices];
    alignas (32) float weights[maxRun][voices];
    int jumpedAt = 0;
    const bool splices = splicing();
    for (int j = 0; j < count; ++j)
    {
        _mm256_store_ps (weights[j], raisedCosineEight (eightFloats (phase.data())));
        for (std::size_t h = 0; h < voices; h += 4)
        {
            _mm256_store_pd (phases[j] + h, _mm256_load_pd (phase.data() + h));
            advanceFour (phase.data() + h, step.data() + h);
        }
        if (splices && jumpedEight (phases[j], phase.data()))
            jumpedAt = count = j + 1;
    }
    // Nothing glides in this run, so one set of wet amounts serves every frame.
    alignas (32) float wets[voices];
    _mm256_store_ps (wets, eightFloats (wet.data()));
    auto c = cursor();
    const auto frames = [&] (auto landed) CORVANE_DSP_ALWAYS_INLINE
    {
        for (int j = 0; j < count; ++j)
            frameWide<decltype (landed)::value> (in + (std::size_t) j * voices,
                                                 out + (std::size_t) j * voices, c, phases[j], weights[j],
                                                 wets);
    };
    if (landedApart())
        frames (std::true_type {});
    else
        frames (std::false_type {});
    writeIndex = c.at;
    // The last rendered frame's phases are the ones from before the jump; the members already hold
    // those after it.
    if (jumpedAt > 0)
        land (phases[count - 1]);
    return count;
}

// Takes voices 0 to 3 or 4 to 7. in and out point at the half's own four samples, while p, weight
// and wets cover all eight voices and are indexed from first. With lastTwo the half's first two
// voices are read but their lines are not written.
template <int half, bool lastTwo>
CORVANE_DSP_INLINE void PitchShifterBank::frameHalfWide (const float* in, float* out, Cursor& c,
                                                         const double* p, const float* weight,
                                                         const float* wets) noexcept
{
    // Voice by voice as mixFrameWide and frameWide take the eight, so the same bits.
    constexpr int first = 4 * half;
    float* const* starts = c.starts.data() + first;
    const __m128 one = _mm_set1_ps (1.0f);
    __m128 dry = _mm_loadu_ps (in);
    dry = _mm_and_ps (dry, _mm_cmpeq_ps (_mm_sub_ps (dry, dry), _mm_setzero_ps()));
    const auto store = [&] (std::size_t at)
    {
        if constexpr (lastTwo)
        {
            storeLane<2> (starts[2] + at, dry);
            storeLane<3> (starts[3] + at, dry);
        }
        else
            storeFourLanes (starts, at, dry);
    };
    store (c.at);
    if (c.at == 0)
        store (c.length);

    const __m256d windowFour = _mm256_set1_pd (window), writeAt = _mm256_set1_pd ((double) c.at);
    const __m256d phases = _mm256_load_pd (p + first);
    // Taps come from the phases alone, with no landing offsets.
    const auto tapA = simd::wrappedTaps (behind (writeAt, phases, windowFour), (int) c.length);
    const auto tapB = simd::wrappedTaps (behind (writeAt, otherFour (phases), windowFour), (int) c.length);
    alignas (16) std::int32_t atA[4], atB[4];
    _mm_store_si128 ((__m128i*) atA, tapA.whole);
    _mm_store_si128 ((__m128i*) atB, tapB.whole);
    const __m128 a = readPairsFour (starts, atA, _mm256_cvtpd_ps (tapA.fraction));
    const __m128 b = readPairsFour (starts, atB, _mm256_cvtpd_ps (tapB.fraction));
    const __m128 w = _mm_load_ps (weight + first), share = _mm_load_ps (wets + first);
    const __m128 shifted = _mm_fmadd_ps (a, w, _mm_mul_ps (b, _mm_sub_ps (one, w)));
    _mm_storeu_ps (out, _mm_fmadd_ps (share, shifted, _mm_mul_ps (dry, _mm_sub_ps (one, share))));
    // Each call moves the cursor a whole frame, so a caller that runs both halves for one frame
    // has to step it back in between.
    if (++c.at == c.length)
        c.at = 0;
}

// Renders voices 0 to 3 and leaves the upper four's lines and output slots untouched. Wet amounts
// and steps are read once and held for the whole block: nothing glides here and no head is landed,
// so it fits a bank at rest on its targets with splicing off.
void PitchShifterBank::processLowerBlock (const float* in, float* out, int count) noexcept
{
    alignas (32) float wets[voices];
    _mm256_store_ps (wets, eightFloats (wet.data()));
    const __m128 wetLow = _mm_load_ps (wets);
    const __m256 wetTwo = _mm256_set_m128 (wetLow, wetLow);
    const __m256d windowFour = _mm256_set1_pd (window);
    // Every voice's phase moves on as processSettledWide moves it, the upper four too, so that they
    // stand where they would have when those voices are taken up again. In registers, so the
    // phases' chain runs alongside the reads rather than ahead of them.
    const __m256d stepLow = _mm256_load_pd (step.data()), stepHigh = _mm256_load_pd (step.data() + 4);
    __m256d phaseLow = _mm256_load_pd (phase.data()), phaseHigh = _mm256_load_pd (phase.data() + 4);
    for (int done = 0; done < count;)
    {
        const int run = std::min (maxRun, count - done);
        auto c = cursor();
        const auto ring = c.length;
        // Lanes 4 to 7 are the same four voices one frame later, so their line starts repeat.
        float* const starts[voices] = { c.starts[0], c.starts[1], c.starts[2], c.starts[3],
                                        c.starts[0], c.starts[1], c.starts[2], c.starts[3] };
        int j = 0;
        // Two frames a vector, each voice's lane as frameWide takes it. The second frame's writes come
        // before the first's reads, which never reach within two samples of the writer.
        for (; j + 2 <= run; j += 2)
        {
            const float* from = in + (std::size_t) (done + j) * voices;
            float* to = out + (std::size_t) (done + j) * voices;
            // Either frame can fall on slot 0, so both are checked for the copy past the end. With
            // a ring of 2500 and the writer at 2499, the second frame lands in slot 0 and is
            // repeated in slot 2500.
            const std::size_t first = c.at, second = first + 1 == ring ? 0 : first + 1;
            __m256 dry = _mm256_set_m128 (_mm_loadu_ps (from + voices), _mm_loadu_ps (from));
            dry = _mm256_and_ps (dry,
                                 _mm256_cmp_ps (_mm256_sub_ps (dry, dry), _mm256_setzero_ps(), _CMP_EQ_OQ));
            const __m128 dryFirst = _mm256_castps256_ps128 (dry), drySecond = _mm256_extractf128_ps (dry, 1);
            storeFourLanes (starts, first, dryFirst);
            if (first == 0)
                storeFourLanes (starts, ring, dryFirst);
            storeFourLanes (starts, second, drySecond);
            if (second == 0)
                storeFourLanes (starts, ring, drySecond);

            __m256d next[2], resting[2];
            // The first frame reads at the phase from before the run and the second at next[0];
            // next[1] is what phaseLow carries into the following pair. The upper voices' phases
            // are advanced but their positions are not used.
            const __m256d low = phaseLow;
            phaseLow = advancedRun<2> (phaseLow, stepLow, next);
            phaseHigh = advancedRun<2> (phaseHigh, stepHigh, resting);
            const __m256d high = next[0];
            const __m256 mixed =
                shiftedEight (starts, _mm256_set1_pd ((double) first), low, _mm256_set1_pd ((double) second),
                              high, windowFour, (int) ring, dry, wetTwo);
            _mm_storeu_ps (to, _mm256_castps256_ps128 (mixed));
            _mm_storeu_ps (to + voices, _mm256_extractf128_ps (mixed, 1));
            c.at = second + 1 == ring ? 0 : second + 1;
        }
        // An odd run leaves one frame over. It goes through the four-lane routine, after which
        // both halves' phases are moved on by hand, since that routine does not touch them.
        if (j < run)
        {
            alignas (32) double phases[voices];
            alignas (32) float weights[voices];
            _mm256_store_pd (phases, phaseLow);
            _mm256_store_pd (phases + 4, phaseHigh);
            _mm256_store_ps (weights, raisedCosineEight (eightFloats (phases)));
            const auto at = (std::size_t) (done + j) * voices;
            frameHalfWide<0> (in + at, out + at, c, phases, weights, wets);
            phaseLow = advancedFour (phaseLow, stepLow);
            phaseHigh = advancedFour (phaseHigh, stepHigh);
        }
        // The next chunk takes a fresh cursor, which starts from this member.
        writeIndex = c.at;
        done += run;
    }
    _mm256_store_pd (phase.data(), phaseLow);
    _mm256_store_pd (phase.data() + 4, phaseHigh);
}

void PitchShifterBank::processPairBlock (const float* in, float* out, int count) noexcept
{
    alignas (32) float wets[voices];
    _mm256_store_ps (wets, eightFloats (wet.data()));
    // Lanes alternate voice 0, voice 1 through the whole vector, so the wet amounts do as well.
    const __m128 wetPair = _mm_unpacklo_ps (_mm_set1_ps (wets[0]), _mm_set1_ps (wets[1]));
    const __m256 wetFour = _mm256_set_m128 (wetPair, wetPair);
    const __m256d windowFour = _mm256_set1_pd (window);
    const __m256d stepLow = _mm256_load_pd (step.data()), stepHigh = _mm256_load_pd (step.data() + 4);
    __m256d phaseLow = _mm256_load_pd (phase.data()), phaseHigh = _mm256_load_pd (phase.data() + 4);
    auto c = cursor();
    const auto ring = c.length;
    float* const starts[voices] = { c.starts[0], c.starts[1], c.starts[0], c.starts[1],
                                    c.starts[0], c.starts[1], c.starts[0], c.starts[1] };
    const auto pairAt = [] (const float* from) { return (const __m64*) from; };
    int j = 0;
    // Four frames a vector, the two voices' lanes side by side and each as frameWide takes it; the
    // later frames' writes come before the first's reads, which never reach within two samples of
    // the writer. Voices 2 and 3 give 0, their lines left alone.
    for (; j + 4 <= count; j += 4)
    {
        const float* from = in + (std::size_t) j * voices;
        float* to = out + (std::size_t) j * voices;
        std::size_t at[4];
        at[0] = c.at;
        // Each frame's slot is wrapped separately, since the ring's end can fall anywhere among
        // the four.
        for (int f = 1; f < 4; ++f)
            at[f] = at[f - 1] + 1 == ring ? 0 : at[f - 1] + 1;
        // Two floats are loaded per frame, voices 0 and 1, so early holds frames 0 and 1 and late
        // holds frames 2 and 3.
        const __m128 early =
            _mm_loadh_pi (_mm_loadl_pi (_mm_setzero_ps(), pairAt (from)), pairAt (from + voices));
        const __m128 late = _mm_loadh_pi (_mm_loadl_pi (_mm_setzero_ps(), pairAt (from + 2 * voices)),
                                          pairAt (from + 3 * voices));
        __m256 dry = _mm256_set_m128 (late, early);
        dry = _mm256_and_ps (dry, _mm256_cmp_ps (_mm256_sub_ps (dry, dry), _mm256_setzero_ps(), _CMP_EQ_OQ));
        alignas (32) float dries[voices];
        _mm256_store_ps (dries, dry);
        for (int f = 0; f < 4; ++f)
        {
            // In dries, frame f's two voices lie at 2 * f and 2 * f + 1.
            starts[0][at[f]] = dries[2 * f];
            starts[1][at[f]] = dries[2 * f + 1];
            if (at[f] == 0)
            {
                starts[0][ring] = dries[2 * f];
                starts[1][ring] = dries[2 * f + 1];
            }
        }

        // frame[0] is the phase before the run and frame[1] to frame[4] those after each step. The
        // four frames read at the first four; the last equals the new phaseLow.
        __m256d frame[5], resting[4];
        frame[0] = phaseLow;
        phaseLow = advancedRun<4> (phaseLow, stepLow, frame + 1);
        phaseHigh = advancedRun<4> (phaseHigh, stepHigh, resting);
        // Takes the low half of each operand, which holds voices 0 and 1, so the lanes run frame 0
        // voice 0, frame 0 voice 1, frame 1 voice 0, frame 1 voice 1. The writer positions below
        // follow the same order, listed from the highest lane down.
        const __m256d early01 = _mm256_permute2f128_pd (frame[0], frame[1], 0x20);
        const __m256d late01 = _mm256_permute2f128_pd (frame[2], frame[3], 0x20);
        const __m256d writeEarly =
            _mm256_set_pd ((double) at[1], (double) at[1], (double) at[0], (double) at[0]);
        const __m256d writeLate =
            _mm256_set_pd ((double) at[3], (double) at[3], (double) at[2], (double) at[2]);
        const __m256 mixed = shiftedEight (starts, writeEarly, early01, writeLate, late01, windowFour,
                                           (int) ring, dry, wetFour);
        const __m128 zero = _mm_setzero_ps();
        const __m128 mixedEarly = _mm256_castps256_ps128 (mixed),
                     mixedLate = _mm256_extractf128_ps (mixed, 1);
        // The first move keeps the lower two lanes and the second brings the upper two down; both
        // fill the other two places with 0. Each store therefore covers the output slots of voices
        // 0 to 3 for one frame.
        _mm_storeu_ps (to, _mm_movelh_ps (mixedEarly, zero));
        _mm_storeu_ps (to + voices, _mm_movehl_ps (zero, mixedEarly));
        _mm_storeu_ps (to + 2 * voices, _mm_movelh_ps (mixedLate, zero));
        _mm_storeu_ps (to + 3 * voices, _mm_movehl_ps (zero, mixedLate));
        c.at = at[3] + 1 == ring ? 0 : at[3] + 1;
    }
    // The last frames as the lower four take them: voices 2 and 3 then write stand-ins, which a
    // wake replaces.
    for (; j < count; ++j)
    {
        alignas (32) double phases[voices];
        alignas (32) float weights[voices];
        _mm256_store_pd (phases, phaseLow);
        _mm256_store_pd (phases + 4, phaseHigh);
        _mm256_store_ps (weights, raisedCosineEight (eightFloats (phases)));
        const auto at = (std::size_t) j * voices;
        frameHalfWide<0> (in + at, out + at, c, phases, weights, wets);
        phaseLow = advancedFour (phaseLow, stepLow);
        phaseHigh = advancedFour (phaseHigh, stepHigh);
    }
    writeIndex = c.at;
    _mm256_store_pd (phase.data(), phaseLow);
    _mm256_store_pd (phase.data() + 4, phaseHigh);
}

// Renders voices replayFirst and up for frames the bank has already passed, with the current steps
// and wet amounts. It keeps its own writer and phases, so the bank's are undisturbed and a replay
// can be spread over several calls.
void PitchShifterBank::replayRest (const float* in, float* out, int count) noexcept
{
    alignas (32) float weights[voices], wets[voices];
    _mm256_store_ps (wets, eightFloats (wet.data()));
    auto c = cursor();
    c.at = replayAt;
    for (int j = 0; j < count; ++j)
    {
        // The voices before replayFirst take part only in reads, which land within their lines.
        const auto at = (std::size_t) j * voices;
        _mm256_store_ps (weights, raisedCosineEight (eightFloats (replayPhase.data())));
        // The frame reads at the phases from before the advance, so they are copied first.
        alignas (32) double phases[voices];
        std::copy_n (replayPhase.data(), voices, phases);
        for (std::size_t h = 0; h < voices; h += 4)
            advanceFour (replayPhase.data() + h, step.data() + h);
        // Needed only when the replay starts in the lower half. The half is rendered into a buffer
        // so that the output of the voices before replayFirst is not overwritten: with replayFirst
        // = 2, only slots 2 and 3 are copied and the upper call fills 4 to 7.
        if (replayFirst < voices / 2)
        {
            alignas (16) float lower[voices / 2];
            frameHalfWide<0, true> (in + at, lower, c, phases, weights, wets);
            c.at = c.at == 0 ? c.length - 1 : c.at - 1; // one frame, both halves
            std::copy (lower + replayFirst, lower + voices / 2, out + at + replayFirst);
        }
        frameHalfWide<1> (in + at + voices / 2, out + at + voices / 2, c, phases, weights, wets);
    }
    replayAt = c.at;
}

void PitchShifterBank::processFirstBlock (const float* in, float* out, int count,
                                          std::size_t running) noexcept
{
    // Below half the bank, voices 0 and 1 alone are rendered, four frames to a vector; from there
    // on it is the lower four, two frames to a vector.
    if (running < voices / 2)
        processPairBlock (in, out, count);
    else
        processLowerBlock (in, out, count);
}

bool PitchShifterBank::uniform() const noexcept
{
    // Exact equality is asked for, since voice 0's values will stand for all eight. The landing
    // offsets are left out on purpose of this comparison: processUniformWide applies them voice by
    // voice.
    const auto same = [] (const Lanes& lanes)
    {
        const __m256d first = _mm256_set1_pd (lanes[0]);
        return _mm256_movemask_pd (_mm256_and_pd (
                   _mm256_cmp_pd (_mm256_load_pd (lanes.data()), first, _CMP_EQ_OQ),
                   _mm256_cmp_pd (_mm256_load_pd (lanes.data() + 4), first, _CMP_EQ_OQ))) == 0xf;
    };
    return same (target) && same (shift) && same (phase) && same (wet) && same (step) && same (stepShift);
}

int PitchShifterBank::processUniformWide (const float* in, float* out, int count) noexcept
{
    // Voice 0's arithmetic as glideWide and advanceFour do it, once a frame; the head weights and taps
    // then take eight frames to a vector instead of eight equal voices. Gliding steps come from the
    // vector exp, so they agree with updateStepsWide's only within a few units in the last place.
    constexpr int padded = maxRun + 8;
    // The vector loops write in fours and eights and so run past count; the eight extra entries
    // give them room.
    alignas (32) double phases[padded], writers[padded], shifts[padded], steps[padded];
    alignas (32) float weights[padded], wets[padded], fractionA[padded], fractionB[padded];
    alignas (32) std::int32_t wholeA[padded], wholeB[padded];
    bool movedAt[padded];
    const double to = target[0], wetTo = std::abs (to) > silentShift ? 1.0 : 0.0;
    // The first pass may lower the flag at a frame beyond the jump, so a second pass has to start
    // from the value it had.
    const bool wasGliding = gliding;
    double p = 0.0, s = 0.0, w = 0.0, st = 0.0, ss = 0.0;
    bool anyMoved = false, jumpedAtEnd = false;
    // Where a splicing voice's head jumps, the run ends at that frame: it is worked out again that far.
    for (bool again = true; again;)
    {
        // Each pass begins from the members, which apart from gliding are untouched until the run
        // is done. A second pass is needed because the glide is worked out for the whole count
        // before the jump is found. With a count of 16 and a jump after frame 4, the count becomes
        // 5; the repeat meets the same jump on its last frame and stops.
        again = false;
        p = phase[0], s = shift[0], w = wet[0], st = step[0], ss = stepShift[0];
        anyMoved = false;
        gliding = wasGliding;
        if (gliding)
        {
            for (int j = 0; j < count; ++j)
            {
                bool moved = false;
                if (gliding)
                {
                    const double nextShift = fusedOne (to - s, glide, s),
                                 nextWet = fusedOne (wetTo - w, glide, w);
                    // As in glideWide, tells whether the step is stale, measured against the shift
                    // it was made for rather than against the last frame's.
                    moved = nextShift != ss;
                    gliding = nextShift != s || nextWet != w;
                    s = nextShift;
                    w = nextWet;
                }
                wets[j] = (float) w;
                shifts[j] = s;
                movedAt[j] = moved;
                anyMoved |= moved;
                if (moved)
                    ss = s;
            }
            // A gliding shift moves every frame: its steps four at a time rather than an exp2 a frame.
            std::fill (shifts + count, shifts + count + 4, 0.0);
            if (anyMoved)
                for (int j = 0; j < count; j += 4)
                    _mm256_store_pd (steps + j, phaseStepsFour (_mm256_load_pd (shifts + j), window));
        }
        else
            std::fill (wets, wets + count, (float) w);
        std::size_t writer = writeIndex;
        for (int j = 0; j < count && !again; ++j)
        {
            // In a frame where the shift did not move, the step from before stays in force.
            if (anyMoved && movedAt[j])
                st = steps[j];
            phases[j] = p;
            writers[j] = (double) writer;
            if (++writer == length)
                writer = 0;
            // The scalar twin of advancedFour, including the last line that turns a rounded-up 1.0
            // into 0.
            p += st;
            p -= _mm_cvtsd_f64 (_mm_floor_sd (_mm_setzero_pd(), _mm_set_sd (p)));
            p = p >= 1.0 ? 0.0 : p;
            if (splicing() && (jumped (phases[j], p) || jumped (secondPhase (phases[j]), secondPhase (p))))
            {
                jumpedAtEnd = true;
                again = j + 1 < count;
                count = j + 1;
            }
        }
    }
    // Fills up the last group of eight with positions that give valid taps. A count of 5 pads
    // entries 5 to 7; a count of 8 pads 8 to 15, which the arrays still hold.
    for (int j = count; j < count + 8 - count % 8; ++j)
        phases[j] = writers[j] = 0.0;

    const __m256d windowFour = _mm256_set1_pd (window);
    for (int j = 0; j < count; j += 8)
    {
        // The lanes are now eight successive frames of one voice, so each has its own writer
        // position, and the ring's end may fall in the middle of a vector.
        _mm256_store_ps (weights + j, raisedCosineEight (eightFloats (phases + j)));
        const __m256d low = _mm256_load_pd (phases + j), high = _mm256_load_pd (phases + j + 4);
        const __m256d writeLow = _mm256_load_pd (writers + j), writeHigh = _mm256_load_pd (writers + j + 4);
        const auto a = simd::wrappedTapsEight (behind (writeLow, low, windowFour),
                                               behind (writeHigh, high, windowFour), (int) length);
        const auto b =
            simd::wrappedTapsEight (behind (writeLow, otherFour (low), windowFour),
                                    behind (writeHigh, otherFour (high), windowFour), (int) length);
        _mm256_store_si256 ((__m256i*) (wholeA + j), a.whole);
        _mm256_store_si256 ((__m256i*) (wholeB + j), b.whole);
        _mm256_store_ps (fractionA + j, a.fraction);
        _mm256_store_ps (fractionB + j, b.fraction);
    }

    auto c = cursor();
    if (landedApart())
    {
        // Each voice's heads stand their own whole samples beyond the shared places.
        const __m256i backFirst =
            _mm256_set_m128i (_mm256_cvtpd_epi32 (_mm256_load_pd (offsetFirst.data() + 4)),
                              _mm256_cvtpd_epi32 (_mm256_load_pd (offsetFirst.data())));
        const __m256i backSecond =
            _mm256_set_m128i (_mm256_cvtpd_epi32 (_mm256_load_pd (offsetSecond.data() + 4)),
                              _mm256_cvtpd_epi32 (_mm256_load_pd (offsetSecond.data())));
        const __m256i ring = _mm256_set1_epi32 ((int) length);
        const auto wrapped = [&] (std::int32_t at, __m256i back, std::int32_t* into) CORVANE_DSP_ALWAYS_INLINE
        {
            // Where the offset exceeds the index the difference is negative and one ring length is
            // added: index 10 and offset 30 in a ring of 2500 give 2480.
            const __m256i i = _mm256_sub_epi32 (_mm256_set1_epi32 (at), back);
            _mm256_store_si256 (
                (__m256i*) into,
                _mm256_add_epi32 (
                    i, _mm256_and_si256 (_mm256_cmpgt_epi32 (back, _mm256_set1_epi32 (at)), ring)));
        };
        for (int j = 0; j < count; ++j)
            mixFrameWide (
                in + (std::size_t) j * voices, out + (std::size_t) j * voices,
                c, [&]() __attribute__ ((always_inline)) {
                    alignas (32) std::int32_t atA[voices], atB[voices];
                    wrapped (wholeA[j], backFirst, atA);
                    wrapped (wholeB[j], backSecond, atB);
                    const __m256 a = readPairs (
                        c.starts.data(), [&] (int k) { return atA[k]; }, _mm256_set1_ps (fractionA[j]));
                    const __m256 b = readPairs (
                        c.starts.data(), [&] (int k) { return atB[k]; }, _mm256_set1_ps (fractionB[j]));
                    return Heads { a, b, _mm256_set1_ps (weights[j]), _mm256_set1_ps (wets[j]) };
                });
    }
    else
        for (int j = 0; j < count; ++j)
            mixFrameWide (
                in + (std::size_t) j * voices, out + (std::size_t) j * voices,
                c, [&]() __attribute__ ((always_inline)) {
                    // All eight voices use one index and one fraction, each within its own line.
                    const __m256 a = readPairs (
                        c.starts.data(), [&] (int) { return wholeA[j]; }, _mm256_set1_ps (fractionA[j]));
                    const __m256 b = readPairs (
                        c.starts.data(), [&] (int) { return wholeB[j]; }, _mm256_set1_ps (fractionB[j]));
                    return Heads { a, b, _mm256_set1_ps (weights[j]), _mm256_set1_ps (wets[j]) };
                });
    writeIndex = c.at;
    // Voice 0's state goes back to every voice, so the bank stays uniform and the next run can
    // come this way again.
    phase.fill (p);
    shift.fill (s);
    wet.fill (w);
    step.fill (st);
    stepShift.fill (ss);
    // Here the voices can part: each searches its own line, so their offsets may differ even
    // though their phases are equal.
    if (jumpedAtEnd)
    {
        Lanes before;
        before.fill (phases[count - 1]);
        land (before.data());
    }
    return count;
}
CORVANE_DSP_END_AVX2_FMA
#endif

#if !CORVANE_DSP_WIDE
// Without AVX2 no owner runs the halves apart: the lower run is the whole bank's.
void PitchShifterBank::processFirstBlock (const float* in, float* out, int count, std::size_t) noexcept
{
    // The count of running voices is ignored, as every voice is rendered and stays up to date.
    processBlock (in, out, count);
}

// Nothing is left to replay once every voice has run, so the output is left as it is.
void PitchShifterBank::replayRest (const float*, float*, int) noexcept {}
#endif
} // namespace corvane::dsp
