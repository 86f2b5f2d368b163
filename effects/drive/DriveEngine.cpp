/*
 * Saturates one or two channels in place, working in short runs of frames. setSettings stores a
 * cleaned target, stepControls glides the live values towards it, and processFrames takes a run
 * through input gain and pre filter, the drive curve at four times the rate, the base rate or a
 * crossfade of both, then the dry and wet mix, tone, post filter, compressor, output gain and soft
 * clipper. The scratch Run hands arrays from stage to stage, while filter, delay and envelope
 * state lives in the channels between runs. prepare has to come before process, as it sets the
 * step sizes.
 */
#include "effects/drive/DriveEngine.h"
#include "dsp/dynamics/DynamicsMath.h"
#include "dsp/simd/WideKernels.h"
#include "dsp/simd/WideTanh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <tuple>
#include <utility>

namespace corvane::drive
{
namespace
{
// Moves by at most step and lands exactly on the goal: 0.95 towards 1 with a step of 0.1 gives
// min(1, 1.05) = 1. The exact landing is what lets ramps be tested with >= 1.0 and the bypass ramp
// be compared with its goal by ==.
double toward (double value, double goal, double step)
{
    return goal > value ? std::min (goal, value + step) : std::max (goal, value - step);
}

double onOff (bool on)
{
    return on ? 1.0 : 0.0;
}

// An exact field by field comparison. setSettings calls it on sanitised values, so two inputs that
// clean to the same number count as no change.
bool sameSettings (const DriveSettings& a, const DriveSettings& b)
{
    const auto fields = [] (const DriveSettings& s)
    {
        // A setting left out of this list could change without clearing settled, and stepControls
        // would go on skipping its steps.
        return std::tie (s.drive, s.mix, s.output, s.input, s.driveType, s.character, s.outputPre, s.low,
                         s.mid, s.high, s.mixDynamics, s.softClip, s.preFilterOn, s.preFilterType,
                         s.preFilterFrequency, s.postFilterOn, s.postFilterType, s.postFilterFrequency,
                         s.oversample4x, s.stereoLink);
    };
    return fields (a) == fields (b);
}

/** The soft clipper on both channels: untouched up to 0.7, then a tanh knee towards 1; both
    tangents, when needed, as one call. Taken and given by value, so the pair never passes through
    memory as two halves read back whole. */
std::pair<double, double> softClipped (double b0, double b1)
{
    // Below the knee the value passes unchanged; above it the result is 0.7 + 0.3 * tanh((m - 0.7)
    // / 0.3). The slope of that at 0.7 is 1, so the two parts join without a corner. An input of
    // 1.0 gives tanh(1) = 0.762 and comes out at about 0.928.
    const double m0 = std::abs (b0), m1 = std::abs (b1);
    if (m0 <= 0.7 && m1 <= 0.7)
        return { b0, b1 };
    // When just one channel passes the knee, the other's t is negative and its tangent is worked
    // out for nothing; the return below picks the untouched value for it.
    double t0 = (m0 - 0.7) / 0.3, t1 = (m1 - 0.7) / 0.3;
#if CORVANE_DSP_WIDE
    const __m128d tangents = _ZGVbN2v_tanh (_mm_set_pd (t1, t0));
    t0 = _mm_cvtsd_f64 (tangents);
    t1 = _mm_cvtsd_f64 (_mm_unpackhi_pd (tangents, tangents));
#else
    t0 = std::tanh (t0);
    t1 = std::tanh (t1);
#endif
    // The curve is computed on magnitudes, so the sign is put back from the input.
    return { m0 > 0.7 ? std::copysign (0.7 + 0.3 * t0, b0) : b0,
             m1 > 0.7 ? std::copysign (0.7 + 0.3 * t1, b1) : b1 };
}

/** The 3:1 gains of a run's envelopes above -18 dBFS, with a 6 dB soft knee: the logarithms and
    exponentials four at a time. */
void compressorGains (const double* envelopes, double* gains, std::size_t count)
{
    // The factor 20 / ln 10 turns natural logarithms into decibels, the 18 moves the threshold to
    // zero, and 1e-9 keeps an envelope of 0 away from the logarithm of zero. finishFrames passes
    // the same array as input and output, so these steps have to keep working in place.
    dsp::dynamics::scaledLogs (envelopes, gains, count, 1e-9, 20.0 / M_LN10, 18.0);
    // Two thirds of the overshoot is taken away: 12 dB over the threshold, past the knee, is cut
    // by 8 dB and leaves 4 dB, which is the 3:1 ratio.
    for (std::size_t i = 0; i < count; ++i)
        gains[i] = -(2.0 / 3.0) * dsp::dynamics::softKnee (gains[i], 6.0);
    dsp::dynamics::dbToGains (gains, gains, count);
}

#if CORVANE_DSP_WIDE
CORVANE_DSP_BEGIN_AVX2_FMA

/** A curve on four values already times the drive gain. */
template <int type>
CORVANE_DSP_INLINE __m256d curveWide (__m256d x)
{
    // The type numbers and formulas mirror shapeSample, which also supplies the normaliser for
    // these vectors. A change to a curve has to be made in both places, or the wide output no
    // longer meets its normaliser.
    if constexpr (type == 1)
        return _ZGVdN4v_atan (_mm256_mul_pd (x, _mm256_set1_pd (M_PI / 2.0)));
    else if constexpr (type == 2)
    {
        // Each step rounded as the scalar form rounds it; the operand order keeps a NaN as clamp does.
        const __m256d limited =
            _mm256_min_pd (_mm256_set1_pd (1.0), _mm256_max_pd (_mm256_set1_pd (-1.0), x));
        const __m256d cube = _mm256_mul_pd (_mm256_mul_pd (limited, limited), limited);
        return _mm256_mul_pd (_mm256_set1_pd (1.5),
                              _mm256_sub_pd (limited, _mm256_div_pd (cube, _mm256_set1_pd (3.0))));
    }
    else if constexpr (type == 3)
    {
        // The curve is odd, so it is worked out on the magnitude as 1 - exp(-|x|) and the input's
        // sign bit is put back with an OR. That works because the rise is never negative and so
        // has its own sign bit clear.
        const __m256d signBit = _mm256_set1_pd (-0.0);
        const __m256d magnitude = _mm256_andnot_pd (signBit, x);
        const __m256d rise = _mm256_sub_pd (_mm256_set1_pd (1.0),
                                            _ZGVdN4v_exp (_mm256_sub_pd (_mm256_setzero_pd(), magnitude)));
        return _mm256_or_pd (rise, _mm256_and_pd (x, signBit));
    }
    else if constexpr (type == 4)
        return dsp::simd::tanhFour (
            _mm256_fmadd_pd (_mm256_mul_pd (_mm256_mul_pd (x, x), x), _mm256_set1_pd (0.5), x));
    else
        return dsp::simd::tanhFour (x);
}

/** A curve at its gain, brought back by its normaliser's reciprocal. */
template <int type>
CORVANE_DSP_INLINE __m256d shapedWide (__m256d in, __m256d gain, __m256d reciprocal)
{
    return _mm256_mul_pd (curveWide<type> (_mm256_mul_pd (in, gain)), reciprocal);
}

/** A curve on four values as one vector. */
void shapeFourWide (int type, double gain, double reciprocal, const double* in, double* out)
{
    const __m256d x = _mm256_loadu_pd (in), g = _mm256_set1_pd (gain), r = _mm256_set1_pd (reciprocal);
    __m256d y;
    // The type is known only at run time here, so the switch picks the instance; a type outside 1
    // to 4 takes the plain tanh, as in shapeSample.
    switch (type)
    {
        case 1:
            y = shapedWide<1> (x, g, r);
            break;
        case 2:
            y = shapedWide<2> (x, g, r);
            break;
        case 3:
            y = shapedWide<3> (x, g, r);
            break;
        case 4:
            y = shapedWide<4> (x, g, r);
            break;
        default:
            y = shapedWide<0> (x, g, r);
            break;
    }
    _mm256_storeu_pd (out, y);
}

/** The gains and reciprocals of the curve now and the one before it, for a stretch of frames. */
struct CurvePair
{
    // The earlier pair affects the result only in shapers built with a before type, that is, while
    // a morph runs.
    double gain, reciprocal, earlierGain, earlierReciprocal;
};

/** A curve on two frames' four values each: the tanh curves eight at a time in single precision,
    within 3e-7 of the double form, and the rest four at a time. */
template <int type>
CORVANE_DSP_INLINE void shapedEight (const __m256d (&in)[2], __m256d gain, __m256d reciprocal,
                                     __m256d (&out)[2])
{
    // Types 0 and 4 both end in a tanh. The gain and the cubic term are applied in double, and
    // only the argument of the tanh is narrowed to float.
    if constexpr (type == 0 || type == 4)
    {
        __m128 narrow[2];
        for (int h = 0; h < 2; ++h)
        {
            __m256d x = _mm256_mul_pd (in[h], gain);
            if constexpr (type == 4)
                x = _mm256_fmadd_pd (_mm256_mul_pd (_mm256_mul_pd (x, x), x), _mm256_set1_pd (0.5), x);
            narrow[h] = _mm256_cvtpd_ps (x);
        }
        // The two frames' four floats are joined into one register of eight, the first frame in
        // the lower half, so that a single tanh call serves both.
        const __m256 curve = dsp::simd::tanhEightOver (
            _mm256_insertf128_ps (_mm256_castps128_ps256 (narrow[0]), narrow[1], 1), _mm256_set1_ps (1.0f));
        // Widened back to double before the reciprocal is applied, so the normalising keeps double
        // precision.
        out[0] = _mm256_mul_pd (_mm256_cvtps_pd (_mm256_castps256_ps128 (curve)), reciprocal);
        out[1] = _mm256_mul_pd (_mm256_cvtps_pd (_mm256_extractf128_ps (curve, 1)), reciprocal);
    }
    else
        for (int h = 0; h < 2; ++h)
            out[h] = shapedWide<type> (in[h], gain, reciprocal);
}

/** The drive stage over frames start to end of both channels' fourfold values in place, two frames
    at a time, the curve types fixed, so nothing is decided per frame; before < 0 when no morph runs. */
template <int now, int before, int channels>
void shapeStretchWide (double* const* four, const double* blends, int start, int end, const CurvePair& curves)
{
    // The gains hold for the whole stretch, because glideControls starts a new stretch whenever a
    // curve changes.
    const __m256d gain = _mm256_set1_pd (curves.gain), reciprocal = _mm256_set1_pd (curves.reciprocal);
    const __m256d earlierGain = _mm256_set1_pd (curves.earlierGain),
                  earlierReciprocal = _mm256_set1_pd (curves.earlierReciprocal);
    for (int n = start; n < end; n += 2)
    {
        // A stretch of odd length ends on a frame of its own; the frame after it is not ours.
        const bool pair = n + 1 < end;
        for (int c = 0; c < channels; ++c)
        {
            // Four oversampled values belong to each frame, so frame n begins at index 4 * n;
            // frame 5 covers 20 to 23.
            double* at = four[c] + 4 * n;
            // Without a partner frame the second vector is zero, and its shaped result is never
            // stored.
            const __m256d values[2] = { _mm256_loadu_pd (at),
                                        pair ? _mm256_loadu_pd (at + 4) : _mm256_setzero_pd() };
            __m256d shaped[2];
            shapedEight<now> (values, gain, reciprocal, shaped);
            if constexpr (before >= 0)
            {
                __m256d earlier[2];
                shapedEight<before> (values, earlierGain, earlierReciprocal, earlier);
                // The four values of a frame share that frame's blend: 0 gives the earlier curve
                // and 1 the present one. A lone last frame reads blends[n] for both halves, so
                // nothing past the stretch is read.
                for (int h = 0; h < 2; ++h)
                    shaped[h] = _mm256_fmadd_pd (_mm256_sub_pd (shaped[h], earlier[h]),
                                                 _mm256_set1_pd (blends[pair ? n + h : n]), earlier[h]);
            }
            _mm256_storeu_pd (at, shaped[0]);
            if (pair)
                _mm256_storeu_pd (at + 4, shaped[1]);
        }
    }
}

using StretchShaper = void (*) (double* const*, const double*, int, int, const CurvePair&);

// Builds one row of the table: a fixed present type against each choice of earlier type.
template <int now, int channels, int... before>
constexpr std::array<StretchShaper, sizeof...(before)> shapersFrom (std::integer_sequence<int, before...>)
{
    // The index is one more than the earlier type, so index 0 becomes -1, the shaper without a
    // morph, and index 3 becomes type 2.
    return { &shapeStretchWide<now, before - 1, channels>... };
}

// Stacks the rows for types 0 to 4. A further curve type needs both sequence lengths and the array
// sizes raised together.
template <int channels, int... now>
constexpr std::array<std::array<StretchShaper, 6>, 5> shaperTable (std::integer_sequence<int, now...>)
{
    return { shapersFrom<now, channels> (std::make_integer_sequence<int, 6>())... };
}

/** By channel count, type now and type before plus one (0: no morph). */
constexpr std::array<std::array<std::array<StretchShaper, 6>, 5>, 2> stretchShapers {
    shaperTable<1> (std::make_integer_sequence<int, 5>()),
    shaperTable<2> (std::make_integer_sequence<int, 5>())
};
CORVANE_DSP_END_AVX2_FMA
#endif
} // namespace

// The scalar form of the curves. It shapes samples when the wide path is off, and in updateCurves
// it yields the normaliser for both paths.
double DriveEngine::shapeSample (int curve, double x)
{
    switch (curve)
    {
        case 1:
            return std::atan (M_PI / 2.0 * x);
        case 2:
        {
            // The cubic turns back beyond 1, so the input is held to that range first. At the
            // limit it gives 1.5 * (1 - 1/3) = 1 with a slope of zero, so it meets the flat part
            // smoothly.
            const double limited = std::clamp (x, -1.0, 1.0);
            return 1.5 * (limited - limited * limited * limited / 3.0);
        }
        case 3:
            // Two branches keep the exponent at or below zero, so a large input of either sign
            // nears 1 or -1 instead of overflowing.
            return x >= 0.0 ? 1.0 - std::exp (-x) : -(1.0 - std::exp (x));
        case 4:
            return std::tanh (x + 0.5 * x * x * x);
        default:
            return std::tanh (x);
    }
}

// Scales the exponent of the drive gain in updateCurves. At full drive the gain is 32^0.6 = 8 for
// index 0, 32 for the default and about 108 for index 2.
double DriveEngine::characterFactor (int characterIndex)
{
    switch (characterIndex)
    {
        case 0:
            return 0.6;
        case 2:
            return 1.35;
        default:
            return 1.0;
    }
}

dsp::BiquadCoefficients DriveEngine::designFilter (int filterType, double frequency, double sampleRate)
{
    constexpr dsp::FrequencyClamp clamp { 10.0, 0.45, std::numeric_limits<double>::infinity() };
    if (filterType == 2)
        return dsp::Biquad::section (dsp::BiquadShape::bandPass, frequency, 0.0, 1.0, sampleRate, clamp);
    // Type 0 is the high-pass and 2, taken above, the band-pass; any other number falls to the
    // low-pass.
    const auto shape = filterType == 0 ? dsp::BiquadShape::highPass : dsp::BiquadShape::lowPass;
    // A hair under the Butterworth Q, as these filters have always sounded.
    return dsp::Biquad::section (shape, frequency, 0.0, 1.41421356 / 2.0, sampleRate, clamp);
}

// Stores a new target without touching the live values; stepControls moves those frame by frame,
// and reset jumps them there.
void DriveEngine::setSettings (const DriveSettings& s)
{
    // The earlier target is kept before it is overwritten. It is already sanitised, so the
    // comparison below sets clean values against clean ones.
    const DriveSettings defaults, before = target;
    target = s;
    target.drive = dsp::dynamics::sanitised (s.drive, defaults.drive, { 0.0, 1.0 });
    target.mix = dsp::dynamics::sanitised (s.mix, defaults.mix, { 0.0, 1.0 });
    target.output = dsp::dynamics::sanitised (s.output, defaults.output, { -18.0, 6.0 });
    target.input = dsp::dynamics::sanitised (s.input, defaults.input, { -24.0, 24.0 });
    target.low = dsp::dynamics::sanitised (s.low, defaults.low, { -12.0, 12.0 });
    target.mid = dsp::dynamics::sanitised (s.mid, defaults.mid, { -12.0, 12.0 });
    target.high = dsp::dynamics::sanitised (s.high, defaults.high, { -12.0, 12.0 });
    target.mixDynamics = dsp::dynamics::sanitised (s.mixDynamics, defaults.mixDynamics, { 0.0, 1.0 });
    target.preFilterFrequency =
        dsp::dynamics::sanitised (s.preFilterFrequency, defaults.preFilterFrequency, { 20.0, 20000.0 });
    target.postFilterFrequency =
        dsp::dynamics::sanitised (s.postFilterFrequency, defaults.postFilterFrequency, { 20.0, 20000.0 });
    // The input gain is converted once here and then glides as a linear factor, whereas the output
    // level glides in decibels and is converted in glideFrame.
    targetInputGain = dsp::dynamics::dbToGain (target.input, dsp::dynamics::DbForm::pow);
    if (!sameSettings (target, before))
    {
        // Clearing settled is what wakes stepControls; unchanged settings leave the flags alone,
        // so repeating the same call costs no new designs.
        settled = curvesSettled = false;
        // A new curve alone leaves the filters' designs as they are.
        DriveSettings sameCurve = target;
        sameCurve.driveType = before.driveType;
        sameCurve.character = before.character;
        // With filtersSettled still set, a filter update that falls after the controls have come
        // to rest again is skipped.
        if (!sameSettings (sameCurve, before))
            filtersSettled = false;
    }
}

void DriveEngine::prepare (double sampleRate)
{
    // The rate divides the step sizes below, so it is forced into a finite, positive range, with
    // 48000 standing in for a value that is not finite.
    rate = std::isfinite (sampleRate) ? std::clamp (sampleRate, 8000.0, 384000.0) : 48000.0;
    // The share of the remaining distance covered per frame by a 20 ms one-pole glide. At 48000 Hz
    // that is 1 - exp(-1/960), about 0.00104.
    c20 = 1.0 - std::exp (-1.0 / (0.02 * rate));
    // A linear step: at 48000 Hz it is 1/480, so a switch crosses from 0 to 1 in 480 frames, or 10
    // ms.
    r10 = 1.0 / (0.01 * rate);
    // The compressor's envelope uses c5 while the level rises and c80 while it falls.
    c5 = 1.0 - std::exp (-1.0 / (0.005 * rate));
    c80 = 1.0 - std::exp (-1.0 / (0.08 * rate));
    lowPass.design();
    // Comes last because it designs the filters at the new rate and starts from cleared channels.
    reset();
}

void DriveEngine::reset()
{
    // Clears the channels' state, filter coefficients included, so updateFilters has to run again
    // before any audio does.
    channels.fill (Channel {});
    drive = target.drive;
    mix = target.mix;
    outputDb = target.output;
    inputGain = targetInputGain;
    low = target.low;
    mid = target.mid;
    high = target.high;
    mixDynamics = target.mixDynamics;
    preFrequency = target.preFilterFrequency;
    postFrequency = target.postFilterFrequency;
    preRamp = onOff (target.preFilterOn);
    postRamp = onOff (target.postFilterOn);
    clipRamp = onOff (target.softClip);
    oversampleRamp = onOff (target.oversample4x);
    positionRamp = onOff (target.outputPre);
    bypassRamp = 0.0;
    // The ramp's true start is not known until process is told whether it is bypassed; the first
    // call then jumps there rather than fading.
    bypassSnaps = true;
    settled = filtersSettled = curvesSettled = false;
    // Equal types with a morph of 1 mean that no crossfade starts after a reset.
    type = previousType = target.driveType;
    character = target.character;
    factor = previousFactor = characterFactor (character);
    morph = 1.0;
    counter = 0;
    // Cleared, the oversampler holds what it would after running on silence.
    oversampledFrames = target.oversample4x ? warmFrames : 0;
    current = previous = Curve {};
    // NaN compares unequal to everything, so the first frame works out outputGain whatever the
    // level is.
    cachedOutputDb = std::numeric_limits<double>::quiet_NaN();
    updateFilters();
}

// Designs the five stages from the gliding frequencies and gains. The pre and post filter types
// come straight from the target, so a type switches at the next design instead of gliding.
void DriveEngine::updateFilters()
{
    using dsp::Biquad, dsp::BiquadShape;
    const double shelfQ = 0.70710678118654752440;
    std::array<dsp::BiquadCoefficients, stageCount> designs;
    designs[pre] = designFilter (target.preFilterType, preFrequency, rate);
    designs[post] = designFilter (target.postFilterType, postFrequency, rate);
    designs[lowShelf] = Biquad::section (BiquadShape::lowShelf, 200.0, low, shelfQ, rate, dsp::nyquistClamp);
    designs[highShelf] =
        Biquad::section (BiquadShape::highShelf, 4000.0, high, shelfQ, rate, dsp::nyquistClamp);
    designs[midPeak] = Biquad::section (BiquadShape::peak, 1000.0, mid, 0.8, rate, dsp::nyquistClamp);
    // Only the coefficients are replaced and the running sums stay, so a gliding filter carries on
    // without a restart. Both channels receive the same designs, which PairedBiquad relies on when
    // it loads the left channel's alone.
    for (auto& channel : channels)
        for (std::size_t stage = 0; stage < designs.size(); ++stage)
            channel.filters[stage].coefficients = designs[stage];
}

void DriveEngine::stepControls()
{
    // A value whose step leaves it where it is stays there until its target moves, so once every
    // value has stopped the steps are skipped until setSettings brings a new target.
    if (!settled)
    {
        // Any value that moves in this frame keeps settled false, so the steps run again in the
        // next one.
        bool moved = false;
        const auto smooth = [this, &moved] (double& value, double goal)
        {
            // The step shrinks with the distance until rounding leaves the value where it is. It
            // may stop a hair short of the goal, so rest is judged by a step that does nothing,
            // not by reaching the goal.
            const double next = value + (goal - value) * c20;
            moved = moved || next != value;
            value = next;
        };
        const auto ramp = [this, &moved] (double& value, bool on)
        {
            const double next = toward (value, onOff (on), r10);
            moved = moved || next != value;
            value = next;
        };
        smooth (drive, target.drive);
        smooth (mix, target.mix);
        smooth (outputDb, target.output);
        // A new type or character starts a crossfade: the curve in use becomes the previous one
        // and the morph restarts. The old pair has to be saved before type and factor are
        // overwritten.
        if (target.driveType != type || target.character != character)
        {
            previousFactor = factor;
            previousType = type;
            type = target.driveType;
            character = target.character;
            factor = characterFactor (character);
            morph = 0.0;
            // Keeps this frame unsettled, so glideFrame calls updateCurves for the new pair.
            moved = true;
        }
        smooth (inputGain, targetInputGain);
        smooth (low, target.low);
        smooth (mid, target.mid);
        smooth (high, target.high);
        smooth (mixDynamics, target.mixDynamics);
        smooth (preFrequency, target.preFilterFrequency);
        smooth (postFrequency, target.postFilterFrequency);
        ramp (preRamp, target.preFilterOn);
        ramp (postRamp, target.postFilterOn);
        ramp (clipRamp, target.softClip);
        // The fourfold path fades in only after the oversampler has run for warmFrames frames, so
        // its filters hold real signal before they are heard.
        ramp (oversampleRamp, target.oversample4x && oversampledFrames >= warmFrames);
        ramp (positionRamp, target.outputPre);
        settled = !moved;
    }
    // The morph steps outside the settled test, as it may still be running when the other values
    // rest. It also steps in the frame that set it to 0, so the first blend heard is r10.
    if (morph < 1.0)
        morph = std::min (1.0, morph + r10);
}

// Refreshes the cached gains of the curves in use and reports whether one changed, which makes
// glideControls begin a new stretch.
bool DriveEngine::updateCurves()
{
    const auto follow = [this] (Curve& curve, int curveType, double k)
    {
        // Exact comparison on purpose: the cache only skips the work for the very same settings.
        if (curve.type == curveType && curve.drive == drive && curve.factor == k)
            return false;
        curve.type = curveType;
        curve.drive = drive;
        curve.factor = k;
        // This is 32^(k * drive): drive 0 gives a gain of 1, and drive 0.5 with a factor of 1
        // gives about 5.66.
        curve.gain = std::exp (k * std::log (32.0) * drive);
        // The normaliser is the curve's output for an input of 1, so a full-scale input comes out
        // at 1 whatever the drive. The gain is at least 1, so the normaliser is not zero and the
        // reciprocal is finite.
        curve.normaliser = shapeSample (curveType, curve.gain);
        curve.reciprocal = 1.0 / curve.normaliser;
        return true;
    };
    // The present curve is updated in a statement of its own, so that a change in it cannot
    // short-circuit the update of the previous one. The previous curve follows the gliding drive
    // too, but only while a morph runs.
    const bool changed = follow (current, type, factor);
    return (morph < 1.0 && follow (previous, previousType, previousFactor)) || changed;
}

CORVANE_DSP_INLINE void DriveEngine::Curve::shapeFour (const double* in, double* out, bool wide) const
{
#if CORVANE_DSP_WIDE
    if (wide)
    {
        shapeFourWide (type, gain, reciprocal, in, out);
        return;
    }
#endif
    for (int p = 0; p < 4; ++p)
        out[p] = shapeSample (type, gain * in[p]) * reciprocal;
}

CORVANE_DSP_INLINE void DriveEngine::shapeFour (const Curve& now, const Curve& before, double blend,
                                                double* values, bool wide)
{
    // The result waits in a local array because the earlier curve still has to read the unshaped
    // input from values.
    double shaped[4];
    now.shapeFour (values, shaped, wide);
    if (blend < 1.0)
    {
        double earlier[4];
        before.shapeFour (values, earlier, wide);
        for (int p = 0; p < 4; ++p)
            shaped[p] = earlier[p] + (shaped[p] - earlier[p]) * blend;
    }
    for (int p = 0; p < 4; ++p)
        values[p] = shaped[p];
}

CORVANE_DSP_INLINE void DriveEngine::shapeRun (Run& run, int channelCount, int count, bool wide)
{
#if CORVANE_DSP_WIDE
    if (wide)
    {
        // Stretches of frames that share their curves, each taken by one loop made for its types.
        double* const four[2] = { run.four[0], run.four[1] };
        for (int k = 0; k < run.stretchCount; ++k)
        {
            const int start = run.stretchStarts[k], end = run.stretchStarts[k + 1];
            const auto& first = run.stretchCurves[(size_t) k];
            // The first frame speaks for the whole stretch, since a morph that begins or ends
            // starts a new one.
            const bool morphing = run.morph[start] < 1.0;
            const CurvePair curves { first.current.gain, first.current.reciprocal, first.previous.gain,
                                     first.previous.reciprocal };
            // Picks the shaper by channel count less one, present type and earlier type plus one.
            // The types index fixed tables here, so they have to lie between 0 and 4.
            stretchShapers[(size_t) channelCount - 1][(size_t) first.current.type]
                          [morphing ? (size_t) first.previous.type + 1 : 0](four, run.morph, start, end,
                                                                            curves);
        }
        return;
    }
#endif
    // The scalar route reads the blend frame by frame and reaches the same curves through
    // shapeFour.
    for (int k = 0; k < run.stretchCount; ++k)
    {
        const auto& curves = run.stretchCurves[(size_t) k];
        for (int n = run.stretchStarts[k]; n < run.stretchStarts[k + 1]; ++n)
            for (int c = 0; c < channelCount; ++c)
                shapeFour (curves.current, curves.previous, run.morph[n], run.four[c] + 4 * n, false);
    }
}

// After a reset the counter is 0 and the first run has at most 31 frames. It ends with the counter
// at 31, so the next run's first frame wraps it and designs the filters. Run::frames must be at
// least 31 to hold that first run and at most 32, or a second design would fall inside a run.
int DriveEngine::framesBeforeFilterUpdate() const
{
    // The filters are designed on a run's first frame only, so every frame of a run shares them.
    return counter == 31 ? Run::frames : 31 - counter;
}

// Hands each frame of a run its controls: the first steadyFrom frames have their own entry, and
// the rest share one.
template <typename Body>
CORVANE_DSP_INLINE void DriveEngine::eachFrame (const Run& run, int count, Body&& body)
{
    int n = 0;
    for (; n < run.steadyFrom; ++n)
        body (run.controls[(size_t) n], n);
    // A copy of its own, so the compiler sees the steady controls stay put.
    const FrameControls steady = run.controlsAt (n);
    for (; n < count; ++n)
        body (steady, n);
}

// Fills the controls of one frame after stepControls has moved the values, and returns whether the
// curves changed.
CORVANE_DSP_INLINE bool DriveEngine::glideFrame (FrameControls& frame, bool bypassed)
{
    bypassRamp = toward (bypassRamp, onOff (bypassed), r10);
    // With all three bands within 0.0001 dB of flat, the tone filters are left out and their state
    // rests.
    frame.toneActive = std::abs (low) > 0.0001 || std::abs (mid) > 0.0001 || std::abs (high) > 0.0001;
    if (++counter > 31)
    {
        counter = 0;
        // Settled values design the same filters again.
        if (!(settled && filtersSettled))
            updateFilters();
        // Records whether this design was made from settled values. The first design after the
        // controls settle therefore still runs, and only those after it are skipped.
        filtersSettled = settled;
    }
    // The curves follow the same rule, checked on every frame rather than once in 32.
    const bool curvesChanged = !(settled && curvesSettled) && updateCurves();
    curvesSettled = settled;
    if (!(outputDb == cachedOutputDb))
    {
        cachedOutputDb = outputDb;
        outputGain = dsp::dynamics::dbToGain (outputDb, dsp::dynamics::DbForm::pow);
    }
    // The drive also weighs the wet signal: drive 0.5 and mix 0.8 blend in 0.4 of it, and drive 0
    // leaves the signal dry.
    frame.amount = drive * mix;
    // G^P before the clipper and G^(1 - P) after it; only a moving ramp needs the powers.
    frame.preClipGain = 1.0;
    frame.postClipGain = outputGain;
    // At a ramp of 1 the whole gain sits before the clipper; at 0 the defaults above already put
    // it after.
    if (positionRamp >= 1.0)
        std::swap (frame.preClipGain, frame.postClipGain);
    else if (positionRamp > 0.0)
    {
        // The two powers multiply to the full gain at any point of the ramp, so only the clipper's
        // drive shifts. With a gain of 0.5 and a ramp of 0.5 each side gets about 0.707.
        frame.preClipGain = std::pow (outputGain, positionRamp);
        frame.postClipGain = std::pow (outputGain, 1.0 - positionRamp);
    }
    frame.oversampleRamp = oversampleRamp;
    frame.postRamp = postRamp;
    frame.clipRamp = clipRamp;
    frame.positionRamp = positionRamp;
    frame.bypassRamp = bypassRamp;
    frame.mixDynamics = mixDynamics;
    frame.inputGain = inputGain;
    frame.preRamp = preRamp;
    return curvesChanged;
}

CORVANE_DSP_INLINE void DriveEngine::inputFrames (Run& run, float* const* io, int channelCount, int offset,
                                                  int count)
{
    eachFrame (run, count,
               [&] (const FrameControls& frame, int n)
               {
                   for (int c = 0; c < channelCount; ++c)
                   {
                       const double in = io[c][offset + n];
                       // A NaN or infinity becomes silence here, before it can lodge in the
                       // filter, delay or envelope state.
                       const double raw = std::isfinite (in) ? in : 0.0;
                       double x = raw;
                       if (std::abs (frame.inputGain - 1.0) > 1e-12)
                           x *= frame.inputGain;
                       // The filter runs even when its ramp is 0, so its state follows the signal
                       // and switching it on fades in a filter already under way.
                       const double filtered = channels[(size_t) c].filters[pre].process (x);
                       run.shaperInput[c][n] = frame.preRamp > 0.0 ? x + (filtered - x) * frame.preRamp : x;
                       // The untouched copy feeds the bypass and has no input gain. The dry copy
                       // below has the gain but not the pre filter.
                       run.untouched[c][n] = raw;
                       run.dry[c][n] = x;
                   }
               });
}

// Moves the controls over a run, splits it into stretches that share their curves, then fills the
// run's input arrays.
CORVANE_DSP_INLINE void DriveEngine::glideControls (Run& run, float* const* io, int channelCount, int offset,
                                                    int count, bool bypassed, bool wide)
{
    bool wasMorphing = false;
    run.stretchCount = 0;
    // A stretch of frames shares its curves and whether they morph.
    const auto stretchesAt = [&] (int n, bool curvesChanged)
    {
        const bool morphing = morph < 1.0;
        if (n == 0 || morphing != wasMorphing || curvesChanged)
        {
            // Keeps copies of both curves, as current and previous may change again later in the
            // run.
            run.stretchCurves[(size_t) run.stretchCount] = { current, previous };
            run.stretchStarts[run.stretchCount++] = n;
        }
        wasMorphing = morphing;
        run.morph[n] = morph;
    };
    const double bypassGoal = onOff (bypassed);
    int n = 0;
    run.baseRateHeard = false;
    // Controls are recorded frame by frame until the values, the curves and the bypass ramp have
    // all come to rest. The n > 0 test makes sure that one frame is recorded for the rest to
    // repeat and that the filter update on the first frame is not missed.
    for (; n < count && !(n > 0 && settled && curvesSettled && bypassRamp == bypassGoal); ++n)
    {
        stepControls();
        auto& frame = run.controls[(size_t) n];
        stretchesAt (n, glideFrame (frame, bypassed));
        // Looking at the recorded frames is enough, since the others repeat the last of them.
        run.baseRateHeard = run.baseRateHeard || frame.oversampleRamp < 1.0;
    }
    // Once settled, a step moves nothing but the morph and a run's later frames design no filters,
    // so the rest of the run repeats the frame before.
    run.steadyFrom = n;
    // The frames that skipped glideFrame still count towards the next filter update. The run's
    // length keeps the counter from passing 31 here.
    counter += count - n;
    for (; n < count && morph < 1.0; ++n)
    {
        morph = std::min (1.0, morph + r10);
        // The morph's end starts a stretch of its own.
        if (morph < 1.0)
            run.morph[n] = morph;
        else
            stretchesAt (n, false);
    }
    // Any frames left come after the morph has ended, so they are filled with 1.
    std::fill (run.morph + n, run.morph + count, morph);
    // Closes the last stretch: stretch k runs from stretchStarts[k] up to stretchStarts[k + 1], so
    // the array holds one entry more than there are stretches.
    run.stretchStarts[run.stretchCount] = count;

    // The frames share the pre filter's design, made on the run's first frame.
#if CORVANE_DSP_WIDE
    if (wide && channelCount == 2)
        inputPairs (run, io, offset, count);
    else
#endif
        inputFrames (run, io, channelCount, offset, count);
    // The copies go through their delay lines whether or not oversampling is on, so the switch
    // does not change their timing.
    for (int c = 0; c < channelCount; ++c)
    {
        channels[(size_t) c].untouched.delay (run.untouched[c], count);
        channels[(size_t) c].dry.delay (run.dry[c], count);
    }
}

// Mixes dry and wet, follows the envelopes, then takes the mix through the later stages and writes
// it to io. The loops are split so that the gains can be worked out for the whole run at once.
CORVANE_DSP_INLINE void DriveEngine::finishFrames (Run& run, float* const* io, int channelCount, int offset,
                                                   int count, bool wide)
{
    // The mix and the envelopes first, then the compressor gains of the whole run together. Linked
    // channels whose envelopes start equal take the same steps, so one channel's gains serve both.
    const bool shared =
        channelCount == 1 || (target.stereoLink && channels[0].envelope == channels[1].envelope);
    bool anyDynamics = false;
    eachFrame (run, count,
               [&] (const FrameControls& frame, int n)
               {
                   auto& mixed = run.mixed[n];
                   // For one channel the unused second value is 0, so the linked peak is that
                   // channel's own level.
                   mixed[1] = 0.0;
                   for (int c = 0; c < channelCount; ++c)
                   {
                       const double wet4 = run.wet[c][n];
                       // While the fourfold path fades in or out, the base-rate result fills the
                       // remainder: at a ramp of 0.25 it carries three quarters.
                       const double wet = frame.oversampleRamp < 1.0
                                              ? (1.0 - frame.oversampleRamp) * run.baseRate[c][n] +
                                                    frame.oversampleRamp * wet4
                                              : wet4;
                       mixed[c] = run.dry[c][n] + (wet - run.dry[c][n]) * frame.amount;
                   }
                   // A fully bypassed frame leaves here with zeros in place and its envelope
                   // unchanged.
                   run.dynamicsGain[0][n] = run.dynamicsGain[1][n] = 0.0;
                   if (frame.bypassRamp >= 1.0)
                       return;
                   const double linkPeak = std::max (std::abs (mixed[0]), std::abs (mixed[1]));
                   const bool dynamicsOn = frame.mixDynamics > 1e-6;
                   anyDynamics = anyDynamics || dynamicsOn;
                   for (int c = 0; c < (shared ? 1 : channelCount); ++c)
                   {
                       auto& envelope = channels[(size_t) c].envelope;
                       const double detector = target.stereoLink ? linkPeak : std::abs (mixed[c]);
                       // Rises with the 5 ms share and falls with the 80 ms one. With the dynamics
                       // off the envelope returns to 0, so switching them on starts from no
                       // reduction.
                       envelope = dynamicsOn
                                      ? envelope + (detector - envelope) * (detector > envelope ? c5 : c80)
                                      : 0.0;
                       run.dynamicsGain[c][n] = envelope;
                   }
               });
    // Copies the shared envelope back, so the channels start equal again in the next run and can
    // go on sharing.
    if (shared && channelCount > 1)
        channels[1].envelope = channels[0].envelope;
    // The envelopes become their gains in place; a frame without dynamics never reads its gain.
    const double* const gains[2] = { run.dynamicsGain[0], run.dynamicsGain[shared ? 0 : 1] };
    for (int c = 0; anyDynamics && c < (shared ? 1 : 2); ++c)
        compressorGains (run.dynamicsGain[c], run.dynamicsGain[c], (std::size_t) count);
#if CORVANE_DSP_WIDE
    if (wide && channelCount == 2)
    {
        finishPairs (run, io, offset, count, gains);
        return;
    }
#else
    std::ignore = wide;
#endif

    eachFrame (run, count,
               [&] (const FrameControls& frame, int n)
               {
                   const auto& mixed = run.mixed[n];
                   if (frame.bypassRamp >= 1.0)
                   {
                       // Fully bypassed, the stages after the mix rest.
                       for (int c = 0; c < channelCount; ++c)
                           io[c][offset + n] = (float) run.untouched[c][n];
                       return;
                   }
                   const bool dynamicsOn = frame.mixDynamics > 1e-6;
                   // Each channel's value kept by name, so the pair stays in registers for the clipper.
                   const auto finishChannel = [&, this] (int c)
                   {
                       auto& channel = channels[(size_t) c];
                       double value = mixed[c];
                       if (frame.toneActive)
                       {
                           value = channel.filters[lowShelf].process (value);
                           value = channel.filters[midPeak].process (value);
                           value = channel.filters[highShelf].process (value);
                       }
                       // Runs at a ramp of 0 as well, so its state is current when the filter is
                       // switched on.
                       const double filtered = channel.filters[post].process (value);
                       if (frame.postRamp > 0.0)
                           value += (filtered - value) * frame.postRamp;
                       // Blends towards the compressed value: a gain of 0.5 at a dynamics mix of
                       // 0.5 leaves 0.75 of the level.
                       if (dynamicsOn)
                           value += (gains[c][n] * value - value) * frame.mixDynamics;
                       if (frame.positionRamp > 0.0)
                           value *= frame.preClipGain;
                       return value;
                   };
                   double first = finishChannel (0), second = channelCount > 1 ? finishChannel (1) : 0.0;
                   if (frame.clipRamp > 0.0)
                   {
                       // The channels are finished first and clipped together, so the two tangents
                       // share one call.
                       const auto [clippedFirst, clippedSecond] = softClipped (first, second);
                       first += (clippedFirst - first) * frame.clipRamp;
                       second += (clippedSecond - second) * frame.clipRamp;
                   }
                   for (int c = 0; c < channelCount; ++c)
                   {
                       double value = (c == 0 ? first : second) * frame.postClipGain;
                       // The bypass crossfade comes last and uses the delayed untouched input, so
                       // no stage above colours it.
                       if (frame.bypassRamp > 0.0)
                           value += (run.untouched[c][n] - value) * frame.bypassRamp;
                       io[c][offset + n] = (float) value;
                   }
               });
}

CORVANE_DSP_INLINE void DriveEngine::processFrames (float* left, float* right, int numSamples, bool bypassed,
                                                    bool wide)
{
    float* const io[2] = { left, right };
    const int channelCount = right != nullptr ? 2 : 1;
    auto& run = scratch;
    // Stage by stage over runs of frames, so no frame's filter sums wait on the one before.
    for (int offset = 0; offset < numSamples;)
    {
        // A run ends where the next filter design falls due or where the block does, whichever
        // comes first.
        const int count = std::min (framesBeforeFilterUpdate(), numSamples - offset);
        // Decided before the controls step, which only move the ramp towards the switch's setting.
        const bool oversampled = oversampleRamp > 0.0 || target.oversample4x;
        glideControls (run, io, channelCount, offset, count, bypassed, wide);
        for (int c = 0; c < channelCount; ++c)
        {
            // The base-rate curve needs the shaper's input after its own delay, while the
            // oversampler reads it undelayed, hence the copy. The delay line runs even when nobody
            // hears it, to stay current for a switch.
            std::copy_n (run.shaperInput[c], count, run.delayed[c]);
            channels[(size_t) c].shaperInput.delay (run.delayed[c], count);
        }
        if (oversampled)
        {
            for (int c = 0; c < channelCount; ++c)
                channels[(size_t) c].oversampler.interpolateRun (run.shaperInput[c], count, lowPass,
                                                                 run.unread, run.four[c]);
            // Shaping sits between interpolation and decimation, so the low-pass can remove what
            // the curve adds above the base rate's range before samples are dropped.
            shapeRun (run, channelCount, count, wide);
        }
        // The base-rate curve is skipped when every frame of the run hears the fourfold path
        // alone.
        for (int k = 0; run.baseRateHeard && k < run.stretchCount; ++k)
        {
            const auto& curves = run.stretchCurves[(size_t) k];
            int n = run.stretchStarts[k];
            const int end = run.stretchStarts[k + 1];
            if (run.morph[n] >= 1.0)
            {
                // One curve: four frames of a channel a vector, heard or not, as each lane's value
                // is its own.
                for (; n + 4 <= end; n += 4)
                    for (int c = 0; c < channelCount; ++c)
                        curves.current.shapeFour (run.delayed[c] + n, run.baseRate[c] + n, wide);
            }
            // Takes the frames left over from the groups of four and those of a morphing stretch,
            // where the blend differs from frame to frame.
            for (; n < end; ++n)
            {
                // The base-rate curve of both channels, as one vector, while it is heard.
                if (run.controlsAt (n).oversampleRamp < 1.0)
                {
                    // The channels use the first two lanes; the idle ones hold 0, which the curves
                    // map to 0.
                    double baseRate[4] = { run.delayed[0][n], channelCount > 1 ? run.delayed[1][n] : 0.0, 0.0,
                                           0.0 };
                    shapeFour (curves.current, curves.previous, run.morph[n], baseRate, wide);
                    run.baseRate[0][n] = baseRate[0];
                    run.baseRate[1][n] = baseRate[1];
                }
            }
        }
        for (int c = 0; c < channelCount; ++c)
        {
            if (oversampled)
                channels[(size_t) c].oversampler.decimateRun (run.four[c], count, lowPass, run.wet[c]);
            else
                std::fill_n (run.wet[c], count, 0.0); // weighed by a ramp at 0
        }
        // Once the path has faded out fully it goes cold, and the next switch-on has to warm it
        // afresh. Switching back during the fade finds it still warm.
        if (!oversampled)
            oversampledFrames = 0;
        else if (oversampledFrames < warmFrames && (oversampledFrames += count) >= warmFrames)
            settled = false; // the ramp may move now
        finishFrames (run, io, channelCount, offset, count, wide);
        offset += count;
    }
}

#if CORVANE_DSP_WIDE
CORVANE_DSP_BEGIN_AVX2_FMA
namespace
{
/** One biquad stage of both channels, its coefficients and state held in registers over a run. */
struct PairedBiquad
{
    // The coefficients stay fixed while z1 and z2 carry the sums, the left channel in the low lane
    // and the right in the high one.
    __m128d b0, b1, b2, a1, a2, z1, z2;

    /** The channels share the coefficients: the left's are loaded. */
    PairedBiquad (const dsp::BiquadState& left, const dsp::BiquadState& right)
        : b0 (_mm_set1_pd (left.coefficients[0]))
        , b1 (_mm_set1_pd (left.coefficients[1]))
        , b2 (_mm_set1_pd (left.coefficients[2]))
        , a1 (_mm_set1_pd (left.coefficients[3]))
        , a2 (_mm_set1_pd (left.coefficients[4]))
        , z1 (_mm_set_pd (right.s1, left.s1))
        , z2 (_mm_set_pd (right.s2, left.s2))
    {
    }

    // Two-sum biquad form: y = b0 x + z1, then z1 = b1 x - a1 y + z2 and z2 = b2 x - a2 y. The
    // order matters, since z1 needs z2 from the sample before.
    CORVANE_DSP_INLINE __m128d run (__m128d x)
    {
        const __m128d y = _mm_fmadd_pd (b0, x, z1);
        z1 = _mm_fnmadd_pd (a1, y, _mm_fmadd_pd (b1, x, z2));
        z2 = _mm_fnmadd_pd (a2, y, _mm_mul_pd (b2, x));
        return y;
    }

    // Has to be called after the run, or the next one would start from the old sums.
    void store (dsp::BiquadState& left, dsp::BiquadState& right) const
    {
        left.s1 = _mm_cvtsd_f64 (z1);
        left.s2 = _mm_cvtsd_f64 (z2);
        right.s1 = _mm_cvtsd_f64 (_mm_unpackhi_pd (z1, z1));
        right.s2 = _mm_cvtsd_f64 (_mm_unpackhi_pd (z2, z2));
    }
};

CORVANE_DSP_INLINE __m128d blended (__m128d from, __m128d to, double amount)
{
    return _mm_fmadd_pd (_mm_sub_pd (to, from), _mm_set1_pd (amount), from);
}

/** softClipped on a pair: the tangents only when a value passes 0.7. */
CORVANE_DSP_INLINE __m128d softClippedPair (__m128d value)
{
    // Clearing the sign bit gives the magnitude, and the comparison marks the lanes above the
    // knee.
    const __m128d signBit = _mm_set1_pd (-0.0), knee = _mm_set1_pd (0.7);
    const __m128d magnitude = _mm_andnot_pd (signBit, value);
    const __m128d over = _mm_cmpgt_pd (magnitude, knee);
    if (_mm_movemask_pd (over) == 0)
        return value;
    const __m128d tangents = _ZGVbN2v_tanh (_mm_div_pd (_mm_sub_pd (magnitude, knee), _mm_set1_pd (0.3)));
    const __m128d clipped =
        _mm_or_pd (_mm_fmadd_pd (_mm_set1_pd (0.3), tangents, knee), _mm_and_pd (value, signBit));
    // Takes the clipped value only in the marked lanes, so a channel below the knee passes
    // unchanged beside one that clips.
    return _mm_blendv_pd (value, clipped, over);
}
} // namespace

// The two-channel form of inputFrames: the same steps in the same order, with both channels in one
// vector.
void DriveEngine::inputPairs (Run& run, float* const* io, int offset, int count)
{
    auto& left = channels[0].filters[pre];
    auto& right = channels[1].filters[pre];
    PairedBiquad stage (left, right);
    // Infinity is greater than the largest double, and a NaN fails any ordered comparison, so both
    // give an all-zero mask.
    const __m128d signBit = _mm_set1_pd (-0.0), largest = _mm_set1_pd (std::numeric_limits<double>::max());
    // Splits a pair into the separate channel arrays, low lane to the left and high lane to the
    // right.
    const auto store = [] (__m128d pair, double (&to)[2][Run::frames], int n)
    {
        _mm_storel_pd (to[0] + n, pair);
        _mm_storeh_pd (to[1] + n, pair);
    };
    eachFrame (run, count,
               [&] (const FrameControls& frame, int n)
               {
                   const __m128d in = _mm_cvtps_pd (
                       _mm_unpacklo_ps (_mm_load_ss (io[0] + offset + n), _mm_load_ss (io[1] + offset + n)));
                   // A value that is not finite fails the comparison and counts as silence.
                   const __m128d raw = _mm_and_pd (in, _mm_cmple_pd (_mm_andnot_pd (signBit, in), largest));
                   __m128d x = raw;
                   if (std::abs (frame.inputGain - 1.0) > 1e-12)
                       x = _mm_mul_pd (x, _mm_set1_pd (frame.inputGain));
                   const __m128d filtered = stage.run (x);
                   store (frame.preRamp > 0.0 ? blended (x, filtered, frame.preRamp) : x, run.shaperInput, n);
                   store (raw, run.untouched, n);
                   store (x, run.dry, n);
               });
    stage.store (left, right);
}

// The two-channel form of finishFrames' last loop. The stages have to keep the same order in both,
// or the sound would depend on the processor it runs on.
void DriveEngine::finishPairs (const Run& run, float* const* io, int offset, int count,
                               const double* const* gains)
{
    auto& left = channels[0].filters;
    auto& right = channels[1].filters;
    // All four stages are loaded even if the tone is inactive; a stage that does not run is stored
    // back with its sums unchanged.
    PairedBiquad lowStage (left[lowShelf], right[lowShelf]), midStage (left[midPeak], right[midPeak]),
        highStage (left[highShelf], right[highShelf]), postStage (left[post], right[post]);
    eachFrame (run, count,
               [&] (const FrameControls& frame, int n)
               {
                   const __m128d untouched = _mm_set_pd (run.untouched[1][n], run.untouched[0][n]);
                   __m128d value = untouched;
                   // Fully bypassed frames skip the filters, so the stages rest as they do in the
                   // scalar loop.
                   if (frame.bypassRamp < 1.0)
                   {
                       value = _mm_loadu_pd (run.mixed[n]);
                       if (frame.toneActive)
                           value = highStage.run (midStage.run (lowStage.run (value)));
                       const __m128d filtered = postStage.run (value);
                       if (frame.postRamp > 0.0)
                           value = blended (value, filtered, frame.postRamp);
                       if (frame.mixDynamics > 1e-6)
                           value = blended (value, _mm_mul_pd (_mm_set_pd (gains[1][n], gains[0][n]), value),
                                            frame.mixDynamics);
                       if (frame.positionRamp > 0.0)
                           value = _mm_mul_pd (value, _mm_set1_pd (frame.preClipGain));
                       if (frame.clipRamp > 0.0)
                           value = blended (value, softClippedPair (value), frame.clipRamp);
                       value = _mm_mul_pd (value, _mm_set1_pd (frame.postClipGain));
                       if (frame.bypassRamp > 0.0)
                           value = blended (value, untouched, frame.bypassRamp);
                   }
                   const __m128 out = _mm_cvtpd_ps (value);
                   _mm_store_ss (io[0] + offset + n, out);
                   // Moves the second float to the lowest position, from which it is written to
                   // the right channel.
                   io[1][offset + n] = _mm_cvtss_f32 (_mm_movehdup_ps (out));
               });
    lowStage.store (left[lowShelf], right[lowShelf]);
    midStage.store (left[midPeak], right[midPeak]);
    highStage.store (left[highShelf], right[highShelf]);
    postStage.store (left[post], right[post]);
}
CORVANE_DSP_END_AVX2_FMA
#endif

void DriveEngine::process (float* left, float* right, int numSamples, bool bypassed)
{
    // A null right pointer means one channel, but without a left one there is nothing to process.
    if (left == nullptr || numSamples <= 0)
        return;
    // The first block after a reset takes the bypass state at once; later changes fade at r10 per
    // frame.
    if (bypassSnaps)
    {
        bypassRamp = onOff (bypassed);
        bypassSnaps = false;
    }
#if CORVANE_DSP_WIDE
    // The processor is asked at run time, so a build with the wide code still runs the scalar loop
    // where AVX2 or FMA is lacking.
    if (dsp::simd::hasAvx2Fma())
    {
        processWide (left, right, numSamples, bypassed);
        return;
    }
#endif
    processFrames (left, right, numSamples, bypassed, false);
}

#if CORVANE_DSP_WIDE
// The same loop compiled for AVX2 with everything it calls here folded in.
__attribute__ ((flatten)) CORVANE_DSP_TARGET_AVX2_FMA void
DriveEngine::processWide (float* left, float* right, int numSamples, bool bypassed)
{
    // Only to be reached after the hasAvx2Fma check in process, as this body uses those
    // instructions throughout.
    processFrames (left, right, numSamples, bypassed, true);
}
#endif

} // namespace corvane::drive
