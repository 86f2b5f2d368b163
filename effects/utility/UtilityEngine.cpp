#include "effects/utility/UtilityEngine.h"

#include "dsp/dynamics/DynamicsMath.h"
#include "dsp/simd/WideKernels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace corvane::utility
{
namespace
{
constexpr float pi = 3.14159265f;

float gainOf (float db) noexcept
{
    return db <= -100.0f ? 0.0f : std::pow (10.0f, db * 0.05f);
}

float rampTowards (float mix, float target, float step) noexcept
{
    return mix < target ? std::min (mix + step, target) : std::max (mix - step, target);
}

float stageTarget (bool on, bool bypassFx) noexcept
{
    return on && !bypassFx ? 1.0f : 0.0f;
}

// A one-pole smoother can stall an ulp short of its target; this close it counts as there.
bool settled (float value, float target) noexcept
{
    return std::abs (value - target) <= 1.0e-6f * std::max (1.0f, std::abs (target));
}

// Width, level and trim of the idle path; with record set, the input also goes into the two
// delay lines, in the same pass. The baseline's loop and the wide form's tail: the wide form does
// the same operations in the same order, so the same bits.
// Whether a sample's exponent bits are all ones: a NaN or an infinity.
CORVANE_DSP_INLINE std::uint32_t nonFiniteBit (float x) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    return (bits & 0x7f800000u) == 0x7f800000u ? 1u : 0u;
}

// Width, level and trim of the idle path; with record set, the input also goes into the two
// delay lines, in the same pass. The baseline's loop and the wide form's tail: the wide form does
// the same operations in the same order, so the same bits. With check set, tells whether any input
// sample was a NaN or an infinity.
template <bool record, bool check = false>
CORVANE_DSP_INLINE bool widthLevelTrim (float* left, float* right, float* recordLeft, float* recordRight,
                                        int count, float w, float gl, float gr, float t) noexcept
{
    std::uint32_t found = 0;
    for (int i = 0; i < count; ++i)
    {
        const float l = left[i], r = right[i];
        if constexpr (record)
        {
            recordLeft[i] = l;
            recordRight[i] = r;
        }
        if constexpr (check)
            found |= nonFiniteBit (l) | nonFiniteBit (r);
        const float mid = (l + r) * 0.5f, side = (l - r) * 0.5f;
        left[i] = gl * (mid + w * side) * t;
        right[i] = gr * (mid - w * side) * t;
    }
    return found != 0;
}

#if CORVANE_DSP_WIDE
// Written out: the compiled plain loop tested the four pointers for overlap and made the recording
// two library copies, a third of a short block's pass. The check adds up each frame's sum times
// zero, a NaN once any sum is not finite: every NaN or infinity in the input makes one, and so does
// a finite pair whose sum overflows, which only sends the block the usual way.
template <bool record, bool check = false>
CORVANE_DSP_TARGET_AVX2 bool widthLevelTrimWide (float* left, float* right, float* recordLeft,
                                                 float* recordRight, int count, float w, float gl, float gr,
                                                 float t) noexcept
{
    const __m256 half = _mm256_set1_ps (0.5f), width = _mm256_set1_ps (w), gainL = _mm256_set1_ps (gl),
                 gainR = _mm256_set1_ps (gr), trim = _mm256_set1_ps (t);
    const __m256 zero = _mm256_setzero_ps();
    __m256 probe = zero;
    int i = 0;
    for (; i + 8 <= count; i += 8)
    {
        const __m256 l = _mm256_loadu_ps (left + i), r = _mm256_loadu_ps (right + i);
        if constexpr (record)
        {
            _mm256_storeu_ps (recordLeft + i, l);
            _mm256_storeu_ps (recordRight + i, r);
        }
        const __m256 sum = _mm256_add_ps (l, r);
        if constexpr (check)
            probe = _mm256_add_ps (probe, _mm256_mul_ps (sum, zero));
        const __m256 mid = _mm256_mul_ps (sum, half),
                     side = _mm256_mul_ps (width, _mm256_mul_ps (_mm256_sub_ps (l, r), half));
        _mm256_storeu_ps (left + i, _mm256_mul_ps (_mm256_mul_ps (gainL, _mm256_add_ps (mid, side)), trim));
        _mm256_storeu_ps (right + i, _mm256_mul_ps (_mm256_mul_ps (gainR, _mm256_sub_ps (mid, side)), trim));
    }
    const bool tailFound =
        widthLevelTrim<record, check> (left + i, right + i, record ? recordLeft + i : nullptr,
                                       record ? recordRight + i : nullptr, count - i, w, gl, gr, t);
    return tailFound || (check && _mm256_movemask_ps (_mm256_cmp_ps (probe, probe, _CMP_UNORD_Q)) != 0);
}
#endif

// wide: whether to take the AVX2 form, asked by the caller before it loads anything, so its values
// need not be kept over the question.
template <bool record, bool check = false>
bool widthLevelTrimOf (bool wide, float* left, float* right, float* recordLeft, float* recordRight, int count,
                       float w, float gl, float gr, float t) noexcept
{
#if CORVANE_DSP_WIDE
    if (wide)
        return widthLevelTrimWide<record, check> (left, right, recordLeft, recordRight, count, w, gl, gr, t);
#else
    (void) wide;
#endif
    return widthLevelTrim<record, check> (left, right, recordLeft, recordRight, count, w, gl, gr, t);
}

// One frame through the DC filter at a mix: the filter always runs, so switching it on does not
// click. in1 and out1 are the filter's last input and output.
CORVANE_DSP_INLINE void dcFrame (float& left, float& right, float pole, float mix, float& inL1, float& inR1,
                                 float& outL1, float& outR1) noexcept
{
    const float x = left, y = right;
    const float dcX = x - inL1 + pole * outL1, dcY = y - inR1 + pole * outR1;
    inL1 = x;
    inR1 = y;
    outL1 = dcX;
    outR1 = dcY;
    left = (dcX - x) * mix + x;
    right = (dcY - y) * mix + y;
}

// True when one more step leaves the value's bits as they are, so every later step does too.
bool stays (float now, float next) noexcept
{
    return std::memcmp (&now, &next, sizeof now) == 0;
}

float smoothedTowards (float value, float target, float k) noexcept
{
    return value + (target - value) * k;
}

// Adds zero to every sample, as a fully faded-in mix of a clip that bends nothing does (a -0 becomes
// +0), and tells whether every sample was within the limit, so that is all the clip has to do.
// Adding zero again changes no sample, so a block found outside can still take the whole clip.
CORVANE_DSP_INLINE bool addZeroWithin (float* x, int count, float limit) noexcept
{
    int outside = 0;
    for (int i = 0; i < count; ++i)
    {
        outside += std::abs (x[i]) <= limit ? 0 : 1;
        x[i] += 0.0f;
    }
    return outside == 0;
}

#if CORVANE_DSP_WIDE
CORVANE_DSP_TARGET_AVX2 bool addZeroWithinWide (float* left, float* right, int count, float limit) noexcept
{
    const __m256 sign = _mm256_set1_ps (-0.0f), bound = _mm256_set1_ps (limit), zero = _mm256_setzero_ps();
    __m256 outside = zero;
    int i = 0;
    for (; i + 8 <= count; i += 8)
    {
        const __m256 x = _mm256_loadu_ps (left + i), y = _mm256_loadu_ps (right + i);
        // Not below or equal, unordered included: a NaN counts as outside, as in the plain loop.
        outside = _mm256_or_ps (outside, _mm256_cmp_ps (_mm256_andnot_ps (sign, x), bound, _CMP_NLE_UQ));
        outside = _mm256_or_ps (outside, _mm256_cmp_ps (_mm256_andnot_ps (sign, y), bound, _CMP_NLE_UQ));
        _mm256_storeu_ps (left + i, _mm256_add_ps (x, zero));
        _mm256_storeu_ps (right + i, _mm256_add_ps (y, zero));
    }
    // Both tails take their zero, whatever the first finds.
    const bool leftTailWithin = addZeroWithin (left + i, count - i, limit);
    const bool rightTailWithin = addZeroWithin (right + i, count - i, limit);
    return _mm256_movemask_ps (outside) == 0 && leftTailWithin && rightTailWithin;
}
#endif

bool addZeroWithinOf (float* left, float* right, int count, float limit) noexcept
{
#if CORVANE_DSP_WIDE
    if (dsp::simd::hasAvx2())
        return addZeroWithinWide (left, right, count, limit);
#endif
    const bool leftWithin = addZeroWithin (left, count, limit);
    return addZeroWithin (right, count, limit) && leftWithin;
}

// The gain that brings a frame's louder sample, driven, down to the ceiling, or 1. Quotients round
// alike in every width, so the AVX2 form gives the same bits.
CORVANE_DSP_INLINE float neededGain (float x, float y, float drive, float ceiling) noexcept
{
    const float peak = drive * std::max (std::abs (x), std::abs (y));
    return peak <= ceiling ? 1.0f : ceiling / peak;
}

#if CORVANE_DSP_WIDE
CORVANE_DSP_TARGET_AVX2 void neededGainsWide (const float* left, const float* right, int count, float drive,
                                              float ceiling, float* needed) noexcept
{
    const __m256 sign = _mm256_set1_ps (-0.0f), d = _mm256_set1_ps (drive), c = _mm256_set1_ps (ceiling),
                 one = _mm256_set1_ps (1.0f);
    int i = 0;
    for (; i + 8 <= count; i += 8)
    {
        const __m256 x = _mm256_andnot_ps (sign, _mm256_loadu_ps (left + i)),
                     y = _mm256_andnot_ps (sign, _mm256_loadu_ps (right + i));
        const __m256 peak = _mm256_mul_ps (d, _mm256_max_ps (x, y));
        const __m256 below = _mm256_cmp_ps (peak, c, _CMP_LE_OQ);
        _mm256_storeu_ps (needed + i, _mm256_blendv_ps (_mm256_div_ps (c, peak), one, below));
    }
    for (; i < count; ++i)
        needed[i] = neededGain (left[i], right[i], drive, ceiling);
}
#endif

void neededGainsOf (const float* left, const float* right, int count, float drive, float ceiling,
                    float* needed) noexcept
{
#if CORVANE_DSP_WIDE
    if (dsp::simd::hasAvx2())
    {
        neededGainsWide (left, right, count, drive, ceiling, needed);
        return;
    }
#endif
    for (int i = 0; i < count; ++i)
        needed[i] = neededGain (left[i], right[i], drive, ceiling);
}

// A sample through the fully faded-in limiter at g, the drive times the limiter's gain: the
// recurrence's operations at a mix of 1, so the same bits on the baseline and on AVX2 without fused
// multiply-adds.
CORVANE_DSP_INLINE float fullyLimited (float x, float g, float ceiling) noexcept
{
    return x + (std::min (std::max (g * x, -ceiling), ceiling) - x) * 1.0f;
}

// The fully faded-in limiter on each frame, its gain already known.
CORVANE_DSP_INLINE void limitedGains (float* left, float* right, const float* gains, int count, float drive,
                                      float ceiling) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        const float x = left[i], y = right[i], g = drive * gains[i];
        left[i] = fullyLimited (x, g, ceiling);
        right[i] = fullyLimited (y, g, ceiling);
    }
}

#if CORVANE_DSP_WIDE
CORVANE_DSP_TARGET_AVX2 void limitedGainsWide (float* left, float* right, const float* gains, int count,
                                               float drive, float ceiling) noexcept
{
    limitedGains (left, right, gains, count, drive, ceiling);
}
#endif

void limitedGainsOf (float* left, float* right, const float* gains, int count, float drive,
                     float ceiling) noexcept
{
#if CORVANE_DSP_WIDE
    if (dsp::simd::hasAvx2())
    {
        limitedGainsWide (left, right, gains, count, drive, ceiling);
        return;
    }
#endif
    limitedGains (left, right, gains, count, drive, ceiling);
}

// The settled auto gain and trim on each frame, its gain already known: the recurrence loop's
// operations, so the same bits on the baseline and on AVX2 without fused multiply-adds.
CORVANE_DSP_INLINE void autoGains (float* left, float* right, const float* gains, int count, float mix,
                                   float trim) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        const float total = trim * ((gains[i] - 1.0f) * mix + 1.0f);
        left[i] *= total;
        right[i] *= total;
    }
}

#if CORVANE_DSP_WIDE
CORVANE_DSP_TARGET_AVX2 void autoGainsWide (float* left, float* right, const float* gains, int count,
                                            float mix, float trim) noexcept
{
    autoGains (left, right, gains, count, mix, trim);
}
#endif

void autoGainsOf (float* left, float* right, const float* gains, int count, float mix, float trim) noexcept
{
#if CORVANE_DSP_WIDE
    if (dsp::simd::hasAvx2())
    {
        autoGainsWide (left, right, gains, count, mix, trim);
        return;
    }
#endif
    autoGains (left, right, gains, count, mix, trim);
}

// The auto gain's target for each pair of input and output powers, written over the input
// powers, or -1 where either power is too small to count. Square roots and quotients round alike
// in every width, so the AVX2 form gives the same bits.
CORVANE_DSP_INLINE float matchedGain (float in, float out) noexcept
{
    const float matched = std::clamp (std::sqrt (in / std::max (out, 1.0e-10f)), 0.0625f, 16.0f);
    return in > 1.0e-10f && out > 1.0e-10f ? matched : -1.0f;
}

#if CORVANE_DSP_WIDE
CORVANE_DSP_TARGET_AVX2 void matchedGainsWide (float* powers, const float* outPowers, int count) noexcept
{
    const __m256 least = _mm256_set1_ps (1.0e-10f), low = _mm256_set1_ps (0.0625f),
                 high = _mm256_set1_ps (16.0f), none = _mm256_set1_ps (-1.0f);
    int i = 0;
    for (; i + 8 <= count; i += 8)
    {
        const __m256 in = _mm256_loadu_ps (powers + i), out = _mm256_loadu_ps (outPowers + i);
        const __m256 root = _mm256_sqrt_ps (_mm256_div_ps (in, _mm256_max_ps (out, least)));
        const __m256 matched = _mm256_min_ps (_mm256_max_ps (root, low), high);
        const __m256 counts =
            _mm256_and_ps (_mm256_cmp_ps (in, least, _CMP_GT_OQ), _mm256_cmp_ps (out, least, _CMP_GT_OQ));
        _mm256_storeu_ps (powers + i, _mm256_blendv_ps (none, matched, counts));
    }
    for (; i < count; ++i)
        powers[i] = matchedGain (powers[i], outPowers[i]);
}
#endif

void matchedGains (float* powers, const float* outPowers, int count) noexcept
{
#if CORVANE_DSP_WIDE
    if (dsp::simd::hasAvx2())
    {
        matchedGainsWide (powers, outPowers, count);
        return;
    }
#endif
    for (int i = 0; i < count; ++i)
        powers[i] = matchedGain (powers[i], outPowers[i]);
}

// One step of the settled auto gain's recurrence towards a frame's matched gain, a negative one
// keeping the target it had.
CORVANE_DSP_INLINE float autoGainStep (float matched, float& target, float gain, float k) noexcept
{
    target = matched >= 0.0f ? matched : target;
    return gain + (target - gain) * k;
}

// matchedGain of four frames, in SSE2 where both kernels have it: the same roundings.
#if CORVANE_DSP_WIDE
CORVANE_DSP_INLINE void matchedFour (float* powers, const float* outPowers) noexcept
{
    const __m128 least = _mm_set1_ps (1.0e-10f), in = _mm_loadu_ps (powers), out = _mm_loadu_ps (outPowers);
    const __m128 root = _mm_sqrt_ps (_mm_div_ps (in, _mm_max_ps (out, least)));
    const __m128 matched = _mm_min_ps (_mm_max_ps (root, _mm_set1_ps (0.0625f)), _mm_set1_ps (16.0f));
    const __m128 counts = _mm_and_ps (_mm_cmpgt_ps (in, least), _mm_cmpgt_ps (out, least));
    _mm_storeu_ps (powers,
                   _mm_or_ps (_mm_and_ps (counts, matched), _mm_andnot_ps (counts, _mm_set1_ps (-1.0f))));
}
#else
CORVANE_DSP_INLINE void matchedFour (float* powers, const float* outPowers) noexcept
{
    for (int i = 0; i < 4; ++i)
        powers[i] = matchedGain (powers[i], outPowers[i]);
}
#endif

// The settled limiter's gain, the output power and the auto gain's recurrence over a run of frames.
struct LimitRun
{
    float drive, ceiling, release, power, autoGainK;
};

struct LimitState
{
    float gain, deepest, outPower, autoGainTarget, autoGain;
};

// One loop for the three recurrences, the auto gain two groups of frames behind, so each waits
// only on its own last value and their steps overlap; each group's quotients are taken at once
// between. powers holds the input powers, then the matched gains; outPowers the output
// powers, then the auto gains. The operations are those of the separate stages, so the same bits.
template <bool limiting>
CORVANE_DSP_INLINE void limitAndFollow (const LimitRun& run, LimitState& state, float* left, float* right,
                                        const float* needed, float* powers, float* outPowers,
                                        int count) noexcept
{
    constexpr int group = 8;
    const float dr = run.drive, ce = run.ceiling, release = run.release, pw = run.power, agK = run.autoGainK;
    float lg = state.gain, deepest = state.deepest, pOut = state.outPower, agTarget = state.autoGainTarget,
          ag = state.autoGain;
    const auto limit = [&] (int i)
    {
        lg = needed[i] >= lg ? lg + (1.0f - lg) * release : needed[i];
        deepest = std::min (deepest, lg);
        float x = left[i], y = right[i];
        if constexpr (limiting)
        {
            const float g = dr * lg;
            x = fullyLimited (x, g, ce);
            y = fullyLimited (y, g, ce);
            left[i] = x;
            right[i] = y;
        }
        pOut += ((x * x + y * y) * 0.5f - pOut) * pw;
        outPowers[i] = pOut;
    };
    const auto follow = [&] (int j) { outPowers[j] = ag = autoGainStep (powers[j], agTarget, ag, agK); };
    // A group's quotients wait one group, so the powers they load were stored long before.
    const auto match = [&] (int from)
    {
        matchedFour (powers + from, outPowers + from);
        matchedFour (powers + from + 4, outPowers + from + 4);
    };
    int g = 0;
    for (; g + group <= count; g += group)
    {
        if (g < 2 * group)
            for (int k = 0; k < group; ++k)
                limit (g + k);
        else
            for (int k = 0; k < group; ++k)
            {
                limit (g + k);
                follow (g - 2 * group + k);
            }
        if (g >= group)
            match (g - group);
    }
    if (g >= group)
        match (g - group);
    for (int i = g; i < count; ++i)
    {
        limit (i);
        powers[i] = matchedGain (powers[i], outPowers[i]);
    }
    for (int j = std::max (g - 2 * group, 0); j < count; ++j)
        follow (j);
    state = { lg, deepest, pOut, agTarget, ag };
}

template <bool limiting>
void limitAndFollowPlain (const LimitRun& run, LimitState& state, float* left, float* right,
                          const float* needed, float* powers, float* outPowers, int count) noexcept
{
    limitAndFollow<limiting> (run, state, left, right, needed, powers, outPowers, count);
}

#if CORVANE_DSP_WIDE
template <bool limiting>
CORVANE_DSP_TARGET_AVX2 void limitAndFollowWide (const LimitRun& run, LimitState& state, float* left,
                                                 float* right, const float* needed, float* powers,
                                                 float* outPowers, int count) noexcept
{
    limitAndFollow<limiting> (run, state, left, right, needed, powers, outPowers, count);
}
#endif

void route (float* left, float* right, int count, int mode) noexcept
{
    switch (mode)
    {
        case 1:
            std::copy (left, left + count, right);
            break;
        case 2:
            std::copy (right, right + count, left);
            break;
        case 3:
            for (int i = 0; i < count; ++i)
                left[i] = right[i] = (left[i] + right[i]) * 0.5f;
            break;
        case 4:
            std::swap_ranges (left, left + count, right);
            break;
        default:
            break;
    }
}

void listen (float* left, float* right, int count, int mode) noexcept
{
    switch (mode)
    {
        case 1:
        case 4:
            for (int i = 0; i < count; ++i)
                left[i] = right[i] = (left[i] + right[i]) * 0.5f;
            break;
        case 2:
            std::copy (left, left + count, right);
            break;
        case 3:
            std::copy (right, right + count, left);
            break;
        case 5:
            for (int i = 0; i < count; ++i)
            {
                const float side = (left[i] - right[i]) * 0.5f;
                left[i] = side;
                right[i] = -side;
            }
            break;
        case 6:
            std::swap_ranges (left, left + count, right);
            break;
        default:
            break;
    }
}
} // namespace

float softClip (float x) noexcept
{
    const float magnitude = std::abs (x);
    if (magnitude <= 0.7f)
        return x;
    return std::copysign (0.7f + 0.3f * std::tanh ((magnitude - 0.7f) / 0.3f), x);
}

Engine::PanGains Engine::panGains (int panLaw, float pan) noexcept
{
    const float p = (std::clamp (pan, -1.0f, 1.0f) + 1.0f) * 0.5f;
    const float angle = p * pi * 0.5f;
    switch (panLaw)
    {
        case 0:
            return { std::min (2.0f * (1.0f - p), 1.0f), std::min (2.0f * p, 1.0f) };
        case 1:
            return { std::cos (angle), std::sin (angle) };
        case 2:
            return { std::sqrt (std::cos (angle) * (1.0f - p)), std::sqrt (std::sin (angle) * p) };
        case 3:
            return { 1.0f - p, p };
        default:
            return {};
    }
}

void Engine::prepare (double rate, int maximumBlockSize)
{
    sampleRate = std::isfinite (rate) && rate > 0.0 ? std::min (rate, 1.0e6) : 48000.0;
    const auto length = (size_t) sampleRate + (size_t) std::max (maximumBlockSize, 0) + 1;
    lineLeft.assign (length, 0.0f);
    lineRight.assign (length, 0.0f);
    inputPower.assign ((size_t) std::max (maximumBlockSize, 512), 0.0f);
    outputPower.assign (inputPower.size(), 0.0f);
    limiterNeeded.assign (inputPower.size(), 0.0f);
    splitLowsLeft.assign (inputPower.size(), 0.0);
    splitLowsRight.assign (inputPower.size(), 0.0);
    smoothing = (float) (1.0 - std::exp (-1.0 / (0.02 * sampleRate)));
    rampStep = (float) (1.0 / (0.01 * sampleRate));
    dcPole = (float) std::exp (-125.66370614359172 / sampleRate);
    power = (float) (1.0 - std::exp (-1.0 / (0.3 * sampleRate)));
    autoGainSmoothing = (float) (1.0 - std::exp (-1.0 / (0.1 * sampleRate)));
    splitter.prepare (sampleRate);
    setSettings (current, sampleRate);
    reset();
}

void Engine::setSettings (const Settings& settings, double rate) noexcept
{
    const Settings defaults;
    stillIdle = false;
    current = settings;
    auto& s = current;
    s.gainDb = static_cast<float> (dsp::dynamics::sanitised (s.gainDb, defaults.gainDb, { -100.0, 24.0 }));
    s.width = static_cast<float> (dsp::dynamics::sanitised (s.width, defaults.width, { 0.0, 2.0 }));
    s.monoBelowHz =
        static_cast<float> (dsp::dynamics::sanitised (s.monoBelowHz, defaults.monoBelowHz, { 0.0, 20000.0 }));
    s.pan = static_cast<float> (dsp::dynamics::sanitised (s.pan, defaults.pan, { -1.0, 1.0 }));
    s.limThresholdDb = static_cast<float> (
        dsp::dynamics::sanitised (s.limThresholdDb, defaults.limThresholdDb, { -60.0, 0.0 }));
    s.limCeilingDb =
        static_cast<float> (dsp::dynamics::sanitised (s.limCeilingDb, defaults.limCeilingDb, { -60.0, 0.0 }));
    s.limReleaseMs = static_cast<float> (
        dsp::dynamics::sanitised (s.limReleaseMs, defaults.limReleaseMs, { 1.0, 10000.0 }));
    s.outputTrimDb = static_cast<float> (
        dsp::dynamics::sanitised (s.outputTrimDb, defaults.outputTrimDb, { -100.0, 24.0 }));

    const float level = gainOf (s.gainDb);
    const auto pan = panGains (s.panLaw, s.pan);
    targetLeft = pan.left * level * (s.invertLeft ? -1.0f : 1.0f);
    targetRight = pan.right * level * (s.invertRight ? -1.0f : 1.0f);
    ceilingTarget = gainOf (s.limCeilingDb);
    driveTarget = ceilingTarget / gainOf (s.limThresholdDb);
    trimTarget = s.bypassFx ? 1.0f : gainOf (s.outputTrimDb);
    splitter.setFrequency (s.monoBelowHz);
    const double fs = std::isfinite (rate) && rate > 0.0 ? rate : sampleRate;
    releaseCoefficient = (float) (1.0 - std::exp (-1.0 / ((double) s.limReleaseMs * 0.001 * fs)));
}

void Engine::reset() noexcept
{
    std::fill (lineLeft.begin(), lineLeft.end(), 0.0f);
    std::fill (lineRight.begin(), lineRight.end(), 0.0f);
    writeLeft = writeRight = 0;
    splitter.reset();
    gainLeft = targetLeft;
    gainRight = targetRight;
    width = current.width;
    dcMix = stageTarget (current.dcFilter, current.bypassFx);
    clipMix = stageTarget (current.softClip, current.bypassFx);
    limiterMix = stageTarget (current.limiter, current.bypassFx);
    autoGainMix = stageTarget (current.autoGain, current.bypassFx);
    dcInLeft = dcInRight = dcOutLeft = dcOutRight = 0.0f;
    limiterGain = 1.0f;
    reductionDb = 0.0f;
    ceiling = ceilingTarget;
    drive = driveTarget;
    inPower = outPower = 0.0f;
    autoGainTarget = autoGain = 1.0f;
    trim = trimTarget;
    trackersStale = false;
    stillIdle = false;
}

void Engine::delayChannel (float* samples, std::vector<float>& line, int& writePosition,
                           int count) const noexcept
{
    const int length = (int) line.size();
    if (length == 0)
        return;
    const int d = std::clamp (current.delaySamples, 0, length - 1);
    // In pieces short enough that writing one never overwrites the older samples it reads back.
    const int longest = length - d;
    for (int done = 0; done < count;)
    {
        const int piece = std::min (count - done, longest);
        float* x = samples + done;
        const int w = writePosition;
        const int first = std::min (piece, length - w);
        std::copy (x, x + first, line.data() + w);
        std::copy (x + first, x + piece, line.data());
        if (d > 0)
        {
            const int r = w - d < 0 ? w - d + length : w - d;
            const int head = std::min (piece, length - r);
            std::copy (line.data() + r, line.data() + r + head, x);
            std::copy (line.data(), line.data() + (piece - head), x + head);
        }
        // w < length and piece <= length: one subtraction wraps it, without a division.
        writePosition = w + piece >= length ? w + piece - length : w + piece;
        done += piece;
    }
}

bool Engine::idle() const noexcept
{
    const auto& s = current;
    return dcMix == 0.0f && clipMix == 0.0f && limiterMix == 0.0f && autoGainMix == 0.0f &&
           stageTarget (s.dcFilter, s.bypassFx) == 0.0f && stageTarget (s.softClip, s.bypassFx) == 0.0f &&
           stageTarget (s.limiter, s.bypassFx) == 0.0f && stageTarget (s.autoGain, s.bypassFx) == 0.0f &&
           splitter.coefficient() == 0.0 && gainLeft == targetLeft && gainRight == targetRight &&
           width == s.width && trim == trimTarget;
}

void Engine::settleIdleSmoothers() noexcept
{
    if (settled (gainLeft, targetLeft) && settled (gainRight, targetRight) &&
        settled (width, current.width) && settled (trim, trimTarget))
    {
        gainLeft = targetLeft;
        gainRight = targetRight;
        width = current.width;
        trim = trimTarget;
    }
}

bool Engine::recordsWhileIdle (int count) noexcept
{
    // The idle path changes nothing idle() reads: once idle, the engine stays so until new settings.
    if (!stillIdle)
    {
        settleIdleSmoothers();
        stillIdle = idle();
    }
    // At delay 0 the lines only record, for a later delay to read: the idle pass writes them itself.
    return stillIdle && current.delaySamples <= 0 && count <= (int) lineLeft.size() &&
           writeLeft == writeRight;
}

void Engine::advanceWrites (int count) noexcept
{
    const int length = (int) lineLeft.size();
    writeLeft = writeRight = writeLeft + count >= length ? writeLeft + count - length : writeLeft + count;
}

void Engine::process (float* left, float* right, int count) noexcept
{
    if (count < 1 || left == nullptr || right == nullptr)
        return;
    route (left, right, count, current.inputRoute);
    if (recordsWhileIdle (count))
    {
        processIdle (left, right, count, std::min (count, (int) lineLeft.size() - writeLeft));
        advanceWrites (count);
    }
    else
    {
        delayChannel (left, lineLeft, writeLeft, count);
        delayChannel (right, lineRight, writeRight, count);
        if (stillIdle)
            processIdle (left, right, count, 0);
        else
            processFull (left, right, count);
    }
    listen (left, right, count, current.listen);
}

bool Engine::processCheckedIdle (float* left, float* right, int count) noexcept
{
    // Plain routing only, so the lines hold the input as it came and can put it back. recordsWhileIdle
    // first: it brings stillIdle up to date for searchesIdleInput.
    if (count < 1 || left == nullptr || right == nullptr || !recordsWhileIdle (count) || !searchesIdleInput())
        return false;
    const int first = std::min (count, (int) lineLeft.size() - writeLeft);
    if (processIdle<true> (left, right, count, first))
    {
        const auto back = [&] (const std::vector<float>& line, float* samples)
        {
            std::copy (line.data() + writeLeft, line.data() + writeLeft + first, samples);
            std::copy (line.data(), line.data() + (count - first), samples + first);
        };
        back (lineLeft, left);
        back (lineRight, right);
        return false;
    }
    advanceWrites (count);
    listen (left, right, count, current.listen);
    return true;
}

template <bool check>
bool Engine::processIdle (float* left, float* right, int count, int recorded) noexcept
{
    // Only width, level and trim are heard here; the trackers that run for stages switched off
    // are caught up when the full path takes over.
    const bool wide = dsp::simd::hasAvx2();
    const float w = width, gl = gainLeft, gr = gainRight, t = trim;
    const float lastMid = (left[count - 1] + right[count - 1]) * 0.5f;
    const float lastSide = (left[count - 1] - right[count - 1]) * 0.5f;
    bool found = false;
    if (recorded > 0)
    {
        // The first samples up to the lines' end, the rest from their start.
        found = widthLevelTrimOf<true, check> (wide, left, right, lineLeft.data() + writeLeft,
                                               lineRight.data() + writeLeft, recorded, w, gl, gr, t);
        if (recorded < count)
            found = widthLevelTrimOf<true, check> (wide, left + recorded, right + recorded, lineLeft.data(),
                                                   lineRight.data(), count - recorded, w, gl, gr, t) ||
                    found;
    }
    else
        widthLevelTrimOf<false> (wide, left, right, nullptr, nullptr, count, w, gl, gr, t);
    if (found)
        return true;
    dcInLeft = gl * (lastMid + w * lastSide);
    dcInRight = gr * (lastMid - w * lastSide);
    trackersStale = true;
    return false;
}

void Engine::catchUpTrackers (float targetDrive, float targetCeiling) noexcept
{
    // As if the signal had held its last value: the DC blocker starts without a step, and the two
    // powers rise together from 0, so the auto gain ratio is right from the first sample.
    dcOutLeft = dcOutRight = 0.0f;
    inPower = outPower = 0.0f;
    drive = targetDrive;
    ceiling = targetCeiling;
    trackersStale = false;
}

void Engine::processFull (float* left, float* right, int count) noexcept
{
    // Stage by stage over the block: each stage reads only its own state and the samples the one
    // before it left, so this is the per-sample chain, with few values live in each loop.
    const int piece = (int) inputPower.size();
    for (int done = 0; piece > 0 && done < count; done += piece)
    {
        const int n = std::min (piece, count - done);
        float* l = left + done;
        float* r = right + done;
        if (trackersStale)
            catchUpTrackers (driveTarget, ceilingTarget);
        splitWidthLevelAndDc (l, r, n);
        softClipStage (l, r, n);
        if (limiterSettled() && autoGainSettled())
            settledLimiterAndAutoGain (l, r, n);
        else
        {
            limiterStage (l, r, n);
            autoGainAndTrim (l, r, n);
        }
    }
}

void Engine::splitWidthLevelAndDc (float* left, float* right, int count) noexcept
{
    // Settled smoothers and fade take no steps: a step that changes no bit never will.
    const float k = smoothing, dcT = stageTarget (current.dcFilter, current.bypassFx);
    if (stays (width, smoothedTowards (width, current.width, k)) &&
        stays (gainLeft, smoothedTowards (gainLeft, targetLeft, k)) &&
        stays (gainRight, smoothedTowards (gainRight, targetRight, k)) &&
        stays (dcMix, rampTowards (dcMix, dcT, rampStep)))
    {
        if (splitter.coefficient() > 0.0)
        {
            settledSplitPairs (left, right, count);
            return;
        }
        splitWidthLevelAndDcRun<false> (left, right, count);
    }
    else
        splitWidthLevelAndDcRun<true> (left, right, count);
}

namespace
{
// The settled run with the split on in three passes: the two low parts' and the input power's
// recurrences alone, then every frame's mid, side, width and level at once, then the DC filter's
// recurrence. Each operation is splitWidthLevelAndDcRun<false>'s, so the same bits; the middle pass
// needs no shuffles between the frames and goes four wide on AVX2.
struct SplitRun
{
    double coefficient;
    float width, gainLeft, gainRight, pole, dcMix, power;
};

struct SplitState
{
    double lowLeft, lowRight;
    float inPower, dcInLeft, dcInRight, dcOutLeft, dcOutRight;
};

struct SplitScratch
{
    double* lowsLeft;
    double* lowsRight;
    float* powers;
};

CORVANE_DSP_INLINE void splitLows (const SplitRun& run, SplitState& state, const SplitScratch& scratch,
                                   const float* left, const float* right, int count) noexcept
{
    const double coeff = run.coefficient;
    const float pw = run.power;
    double lowL = state.lowLeft, lowR = state.lowRight;
    float pIn = state.inPower;
    for (int i = 0; i < count; ++i)
    {
        const float inL = left[i], inR = right[i];
        pIn += ((inL * inL + inR * inR) * 0.5f - pIn) * pw;
        scratch.powers[i] = pIn;
        lowL += ((double) inL - lowL) * coeff;
        lowR += ((double) inR - lowR) * coeff;
        scratch.lowsLeft[i] = lowL;
        scratch.lowsRight[i] = lowR;
    }
    state.lowLeft = lowL;
    state.lowRight = lowR;
    state.inPower = pIn;
}

CORVANE_DSP_INLINE void splitLevels (const SplitRun& run, const SplitScratch& scratch, float* left,
                                     float* right, int from, int count) noexcept
{
    for (int i = from; i < count; ++i)
    {
        const double lowL = scratch.lowsLeft[i], lowR = scratch.lowsRight[i];
        const double highL = (double) left[i] - lowL, highR = (double) right[i] - lowR;
        const dsp::BandSplit band { (float) ((highL + highR) * 0.5), (float) ((highL - highR) * 0.5),
                                    (float) ((lowL + lowR) * 0.5), (float) ((lowL - lowR) * 0.5) };
        const auto pair = band.combine (1.0f, run.width, 0.0f);
        left[i] = run.gainLeft * pair.left;
        right[i] = run.gainRight * pair.right;
    }
}

CORVANE_DSP_INLINE void splitDc (const SplitRun& run, SplitState& state, float* left, float* right,
                                 int count) noexcept
{
    const float pole = run.pole, dcM = run.dcMix;
    float inL1 = state.dcInLeft, inR1 = state.dcInRight, outL1 = state.dcOutLeft, outR1 = state.dcOutRight;
    for (int i = 0; i < count; ++i)
        dcFrame (left[i], right[i], pole, dcM, inL1, inR1, outL1, outR1);
    state.dcInLeft = inL1;
    state.dcInRight = inR1;
    state.dcOutLeft = outL1;
    state.dcOutRight = outR1;
}

void settledSplitPlain (const SplitRun& run, SplitState& state, const SplitScratch& scratch, float* left,
                        float* right, int count) noexcept
{
    splitLows (run, state, scratch, left, right, count);
    splitLevels (run, scratch, left, right, 0, count);
    splitDc (run, state, left, right, count);
}

#if CORVANE_DSP_WIDE
CORVANE_DSP_TARGET_AVX2 void settledSplitWide (const SplitRun& run, SplitState& state,
                                               const SplitScratch& scratch, float* left, float* right,
                                               int count) noexcept
{
    splitLows (run, state, scratch, left, right, count);
    // combine (1, w, 0) as the scalar one groups it: ((mid ± w side) + lowMid) ± 0 lowSide.
    const __m256d half = _mm256_set1_pd (0.5);
    const __m128 one = _mm_set1_ps (1.0f), w = _mm_set1_ps (run.width), zero = _mm_setzero_ps(),
                 gainL = _mm_set1_ps (run.gainLeft), gainR = _mm_set1_ps (run.gainRight);
    int i = 0;
    for (; i + 4 <= count; i += 4)
    {
        const __m256d lowL = _mm256_loadu_pd (scratch.lowsLeft + i),
                      lowR = _mm256_loadu_pd (scratch.lowsRight + i);
        const __m256d highL = _mm256_sub_pd (_mm256_cvtps_pd (_mm_loadu_ps (left + i)), lowL),
                      highR = _mm256_sub_pd (_mm256_cvtps_pd (_mm_loadu_ps (right + i)), lowR);
        const __m128 mid = _mm256_cvtpd_ps (_mm256_mul_pd (_mm256_add_pd (highL, highR), half)),
                     side = _mm256_cvtpd_ps (_mm256_mul_pd (_mm256_sub_pd (highL, highR), half)),
                     lowMid = _mm256_cvtpd_ps (_mm256_mul_pd (_mm256_add_pd (lowL, lowR), half)),
                     lowSide = _mm256_cvtpd_ps (_mm256_mul_pd (_mm256_sub_pd (lowL, lowR), half));
        const __m128 m = _mm_mul_ps (one, mid), s = _mm_mul_ps (w, side), z = _mm_mul_ps (zero, lowSide);
        _mm_storeu_ps (left + i, _mm_mul_ps (gainL, _mm_add_ps (_mm_add_ps (_mm_add_ps (m, s), lowMid), z)));
        _mm_storeu_ps (right + i, _mm_mul_ps (gainR, _mm_sub_ps (_mm_add_ps (_mm_sub_ps (m, s), lowMid), z)));
    }
    splitLevels (run, scratch, left, right, i, count);
    splitDc (run, state, left, right, count);
}
#endif
} // namespace

void Engine::settledSplitPairs (float* left, float* right, int count) noexcept
{
    const SplitRun run { splitter.coefficient(), width, gainLeft, gainRight, dcPole, dcMix, power };
    const auto lows = splitter.lows();
    SplitState state { lows.left, lows.right, inPower, dcInLeft, dcInRight, dcOutLeft, dcOutRight };
    const SplitScratch scratch { splitLowsLeft.data(), splitLowsRight.data(), inputPower.data() };
#if CORVANE_DSP_WIDE
    if (dsp::simd::hasAvx2())
        settledSplitWide (run, state, scratch, left, right, count);
    else
#endif
        settledSplitPlain (run, state, scratch, left, right, count);
    splitter.setLows ({ state.lowLeft, state.lowRight });
    inPower = state.inPower;
    dcInLeft = state.dcInLeft;
    dcInRight = state.dcInRight;
    dcOutLeft = state.dcOutLeft;
    dcOutRight = state.dcOutRight;
}

template <bool moving>
void Engine::splitWidthLevelAndDcRun (float* left, float* right, int count) noexcept
{
    const auto& s = current;
    const float dcT = stageTarget (s.dcFilter, s.bypassFx);
    const float k = smoothing, step = rampStep, pole = dcPole, pw = power, widthT = s.width, tL = targetLeft,
                tR = targetRight;
    float w = width, gL = gainLeft, gR = gainRight, dcM = dcMix, pIn = inPower;
    float inL1 = dcInLeft, inR1 = dcInRight, outL1 = dcOutLeft, outR1 = dcOutRight;
    float* powers = inputPower.data();
    // A copy the loop owns: the member's low bands went to memory and back every sample.
    auto split = splitter;
    for (int i = 0; i < count; ++i)
    {
        const float inL = left[i], inR = right[i];
        pIn += ((inL * inL + inR * inR) * 0.5f - pIn) * pw;
        powers[i] = pIn;

        const auto band = split.split (inL, inR);
        if constexpr (moving)
            w += (widthT - w) * k;
        const auto pair = band.combine (1.0f, w, 0.0f);

        if constexpr (moving)
        {
            gL += (tL - gL) * k;
            gR += (tR - gR) * k;
        }
        float x = gL * pair.left, y = gR * pair.right;

        if constexpr (moving)
            dcM = rampTowards (dcM, dcT, step);
        dcFrame (x, y, pole, dcM, inL1, inR1, outL1, outR1);
        left[i] = x;
        right[i] = y;
    }
    splitter = split;
    width = w;
    gainLeft = gL;
    gainRight = gR;
    dcMix = dcM;
    inPower = pIn;
    dcInLeft = inL1;
    dcInRight = inR1;
    dcOutLeft = outL1;
    dcOutRight = outR1;
}

void Engine::softClipStage (float* left, float* right, int count) noexcept
{
    const float clipT = stageTarget (current.softClip, current.bypassFx);
    if (clipMix == 0.0f && clipT == 0.0f)
        return;
    // Fully faded and nothing to bend: softClip (x) is x, and the mix gives x + 0.
    if (clipMix > 0.0f && stays (clipMix, rampTowards (clipMix, clipT, rampStep)) &&
        addZeroWithinOf (left, right, count, 0.7f))
        return;
    float clipM = clipMix;
    for (int i = 0; i < count; ++i)
    {
        clipM = rampTowards (clipM, clipT, rampStep);
        if (clipM > 0.0f)
        {
            left[i] = (softClip (left[i]) - left[i]) * clipM + left[i];
            right[i] = (softClip (right[i]) - right[i]) * clipM + right[i];
        }
    }
    clipMix = clipM;
}

bool Engine::limiterSettled() const noexcept
{
    const float k = smoothing, limT = stageTarget (current.limiter, current.bypassFx);
    return stays (limiterMix, rampTowards (limiterMix, limT, rampStep)) &&
           stays (drive, smoothedTowards (drive, driveTarget, k)) &&
           stays (ceiling, smoothedTowards (ceiling, ceilingTarget, k));
}

void Engine::limiterStage (float* left, float* right, int count) noexcept
{
    if (limiterSettled())
        limiterStageRun<false> (left, right, count);
    else
        limiterStageRun<true> (left, right, count);
}

template <bool moving>
void Engine::limiterStageRun (float* left, float* right, int count) noexcept
{
    const float limT = stageTarget (current.limiter, current.bypassFx);
    const float ceilingT = ceilingTarget, driveT = driveTarget;
    const float k = smoothing, step = rampStep, release = releaseCoefficient;
    float limM = limiterMix, lg = limiterGain, dr = drive, ce = ceiling, reduction = reductionDb;
    float deepestGain = 1.0f;
    // Settled drive and ceiling: every sample's needed gain at once, before the gain's recurrence.
    float* neededGains = limiterNeeded.data();
    if constexpr (!moving)
    {
        neededGainsOf (left, right, count, dr, ce, neededGains);
        // Settled, the mix is 0 or 1: the gain's recurrence alone, then every frame's gain at once.
        if (limM == 0.0f || limM == 1.0f)
        {
            for (int i = 0; i < count; ++i)
            {
                const float needed = neededGains[i];
                lg = needed >= lg ? lg + (1.0f - lg) * release : needed;
                neededGains[i] = lg;
                deepestGain = std::min (deepestGain, lg);
            }
            if (limM == 1.0f)
                limitedGainsOf (left, right, neededGains, count, dr, ce);
            else
                deepestGain = 1.0f;
            if (deepestGain < 1.0f)
                reduction = std::min (reduction, 20.0f * std::log10 (std::max (deepestGain, 0.000001f)));
            limiterGain = lg;
            reductionDb = reduction;
            return;
        }
    }
    for (int i = 0; i < count; ++i)
    {
        float x = left[i], y = right[i];
        if constexpr (moving)
        {
            limM = rampTowards (limM, limT, step);
            dr += (driveT - dr) * k;
            ce += (ceilingT - ce) * k;
        }
        // The gain is tracked while the limiter is off too, and the two channels share it.
        const float needed = moving ? neededGain (x, y, dr, ce) : neededGains[i];
        lg = needed >= lg ? lg + (1.0f - lg) * release : needed;
        if (limM > 0.0f)
        {
            const float g = dr * lg;
            left[i] = x + (std::clamp (g * x, -ce, ce) - x) * limM;
            right[i] = y + (std::clamp (g * y, -ce, ce) - y) * limM;
            // The logarithm waits for the block's end while the limiter is fully in.
            if (limM >= 1.0f)
                deepestGain = std::min (deepestGain, lg);
            else
                reduction = std::min (reduction, 20.0f * std::log10 (std::max (lg, 0.000001f)) * limM);
        }
    }
    if (deepestGain < 1.0f)
        reduction = std::min (reduction, 20.0f * std::log10 (std::max (deepestGain, 0.000001f)));
    limiterMix = limM;
    limiterGain = lg;
    drive = dr;
    ceiling = ce;
    reductionDb = reduction;
}

bool Engine::autoGainSettled() const noexcept
{
    const float agT = stageTarget (current.autoGain, current.bypassFx);
    return stays (autoGainMix, rampTowards (autoGainMix, agT, rampStep)) &&
           stays (trim, smoothedTowards (trim, trimTarget, smoothing));
}

void Engine::autoGainAndTrim (float* left, float* right, int count) noexcept
{
    if (autoGainSettled())
        autoGainAndTrimRun<false> (left, right, count);
    else
        autoGainAndTrimRun<true> (left, right, count);
}

void Engine::settledLimiterAndAutoGain (float* left, float* right, int count) noexcept
{
    if (limiterMix == 1.0f)
        settledLimiterAndAutoGainRun<true> (left, right, count);
    else
        settledLimiterAndAutoGainRun<false> (left, right, count);
}

template <bool limiting>
void Engine::settledLimiterAndAutoGainRun (float* left, float* right, int count) noexcept
{
    // limiterStageRun<false> and autoGainAndTrimRun<false> in one pass.
    const float dr = drive, ce = ceiling;
    float* neededGains = limiterNeeded.data();
    float* outPowers = outputPower.data();
    neededGainsOf (left, right, count, dr, ce, neededGains);
    const LimitRun run { dr, ce, releaseCoefficient, power, autoGainSmoothing };
    LimitState state { limiterGain, 1.0f, outPower, autoGainTarget, autoGain };
#if CORVANE_DSP_WIDE
    if (dsp::simd::hasAvx2())
        limitAndFollowWide<limiting> (run, state, left, right, neededGains, inputPower.data(), outPowers,
                                      count);
    else
#endif
        limitAndFollowPlain<limiting> (run, state, left, right, neededGains, inputPower.data(), outPowers,
                                       count);
    if (limiting && state.deepest < 1.0f)
        reductionDb = std::min (reductionDb, 20.0f * std::log10 (std::max (state.deepest, 0.000001f)));
    limiterGain = state.gain;
    outPower = state.outPower;
    autoGainTarget = state.autoGainTarget;
    autoGain = state.autoGain;
    autoGainsOf (left, right, outPowers, count, autoGainMix, trim);
}

void Engine::settledAutoGain (float* left, float* right, int count) noexcept
{
    // Every quotient of the piece at once, then the gain's recurrence alone, each frame's gain kept
    // in its output power's place, then every frame's total at once.
    float* powers = inputPower.data();
    float* outPowers = outputPower.data();
    matchedGains (powers, outPowers, count);
    const float agK = autoGainSmoothing;
    float agTarget = autoGainTarget, ag = autoGain;
    for (int i = 0; i < count; ++i)
        outPowers[i] = ag = autoGainStep (powers[i], agTarget, ag, agK);
    autoGainsOf (left, right, outPowers, count, autoGainMix, trim);
    autoGainTarget = agTarget;
    autoGain = ag;
}

template <bool moving>
void Engine::autoGainAndTrimRun (float* left, float* right, int count) noexcept
{
    const auto& s = current;
    const float agT = stageTarget (s.autoGain, s.bypassFx), trimT = trimTarget;
    const float k = smoothing, step = rampStep, pw = power, agK = autoGainSmoothing;
    float agM = autoGainMix, pOut = outPower, agTarget = autoGainTarget, ag = autoGain, tr = trim;
    // The output power's recurrence first, then every quotient at once, then the gain's recurrence.
    float* powers = inputPower.data();
    float* outPowers = outputPower.data();
    for (int i = 0; i < count; ++i)
    {
        const float x = left[i], y = right[i];
        pOut += ((x * x + y * y) * 0.5f - pOut) * pw;
        outPowers[i] = pOut;
    }
    if constexpr (!moving)
    {
        outPower = pOut;
        settledAutoGain (left, right, count);
        return;
    }
    matchedGains (powers, outPowers, count);
    for (int i = 0; i < count; ++i)
    {
        const float x = left[i], y = right[i];
        if constexpr (moving)
            agM = rampTowards (agM, agT, step);
        agTarget = powers[i] >= 0.0f ? powers[i] : agTarget;
        ag += (agTarget - ag) * agK;
        if constexpr (moving)
            tr += (trimT - tr) * k;
        const float total = tr * ((ag - 1.0f) * agM + 1.0f);
        left[i] = x * total;
        right[i] = y * total;
    }
    autoGainMix = agM;
    outPower = pOut;
    autoGainTarget = agTarget;
    autoGain = ag;
    trim = tr;
}
} // namespace corvane::utility
