#include "dsp/drive/ToneBlock.h"
#include "dsp/dynamics/DynamicsMath.h"
#include "dsp/simd/WideKernels.h"
#include "dsp/simd/WideTanh.h"
#include "dsp/simd/WideTaps.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace corvane::dsp
{
namespace
{
constexpr double empty = std::numeric_limits<double>::quiet_NaN();

// Blackman window over 129 points, written about its centre so that the taps come out exactly symmetric.
double blackman (int i)
{
    const double centred = M_PI * (double) (i - 64) / 64.0;
    return 0.42 + 0.5 * std::cos (centred) + 0.08 * std::cos (2.0 * centred);
}
} // namespace

void ToneBlock::prepare (double sampleRate)
{
    const double rate = std::isfinite (sampleRate) ? std::clamp (sampleRate, 8000.0, 384000.0) : 48000.0;
    k = 1.0 - std::exp (-1.0 / (0.02 * rate));

    lowPass.design();
    reset();
}

void ToneBlock::Filter::design()
{
    // Windowed-sinc low-pass at 0.45 of the base rate, designed at the fourfold rate.
    double sum = 0.0;
    for (int i = 0; i < taps; ++i)
    {
        const double x = (double) (i - 64);
        h[(std::size_t) i] =
            (i == 64 ? 0.225 : std::sin (0.7068583470577035 * x) / (M_PI * x)) * blackman (i);
        sum += h[(std::size_t) i];
    }
    for (auto& tap : h)
        tap /= sum;
    // The factor 4 restores the level lost by inserting three zeros per input sample.
    for (int m = 0; m < inputLength; ++m)
        for (int p = 0; p < 4; ++p)
        {
            const int tap = 4 * (32 - m) + p;
            phases[(std::size_t) (4 * m + p)] = tap < taps ? 4.0 * h[(std::size_t) tap] : 0.0;
        }
    for (int p = 0; p < 4; ++p)
        for (int m = 0; m < inputLength - 1; ++m)
            rows[(std::size_t) (32 * p + m)] = phases[(std::size_t) (4 * m + p)];

    const auto phase = [this] (int m, int p) { return phases[(std::size_t) (4 * m + p)]; };
    for (int m = 0; m <= 16; ++m)
        foldedPhases[(std::size_t) m] = phase (m, 0);
    for (int m = 1; m <= 16; ++m)
    {
        foldedPhases[(std::size_t) (16 + m)] = phase (m, 2);
        foldedPhases[(std::size_t) (32 + m)] = 0.5 * (phase (m, 1) + phase (m, 3));
        foldedPhases[(std::size_t) (48 + m)] = 0.5 * (phase (m, 1) - phase (m, 3));
    }
    for (std::size_t i = 0; i < singleFoldedPhases.size(); ++i)
    {
        singleFoldedPhases[i] = (float) foldedPhases[i];
        singleHalf[i] = (float) h[i];
    }
}

void ToneBlock::setParameters (double newDrive, double newMix, double trimDb)
{
    driveTarget = dynamics::sanitised (newDrive, 0.25, { 0.0, 1.0 });
    mixTarget = dynamics::sanitised (newMix, 1.0, { 0.0, 1.0 });
    trimTarget = dynamics::sanitised (trimDb, 0.0, { -18.0, 6.0 });
}

void ToneBlock::reset()
{
    cachedDrive = empty;
    cachedTrim = empty;
    leftChannel.clear();
    rightChannel.clear();
    jumpToTargets();
}

void ToneBlock::jumpToTargets()
{
    drive = driveTarget;
    mix = mixTarget;
    trim = trimTarget;
}

CORVANE_DSP_INLINE void ToneBlock::step()
{
    // A glide's last steps round to nothing a few hundred units in the last place short of the
    // target; landing there instead lets the settled run take over.
    const auto glide = [this] (double& value, double target)
    {
        const double next = value + (target - value) * k;
        value = next == value ? target : next;
    };
    glide (drive, driveTarget);
    glide (mix, mixTarget);
    glide (trim, trimTarget);
}

CORVANE_DSP_INLINE void ToneBlock::updateGains()
{
    // NaN never equals itself, so an empty cache is always refilled.
    if (!(drive == cachedDrive))
    {
        cachedDrive = drive;
        preGain = std::exp (std::log (32.0) * drive);
        normaliser = std::tanh (preGain);
    }
    if (!(trim == cachedTrim))
    {
        cachedTrim = trim;
        outputGain = dynamics::dbToGain (trim, dynamics::DbForm::pow);
    }
}

void ToneBlock::glide (int count, double* driveGains, double* normalisers, double* amounts, double* gains)
{
    for (int n = 0; n < count; ++n)
    {
        step();
        updateGains();
        driveGains[n] = preGain;
        normalisers[n] = normaliser;
        amounts[n] = mix * drive;
        gains[n] = outputGain;
        // Once every setting has reached its target a step leaves it there, bit for bit.
        if (drive == driveTarget && mix == mixTarget && trim == trimTarget)
        {
            std::fill (driveGains + n + 1, driveGains + count, preGain);
            std::fill (normalisers + n + 1, normalisers + count, normaliser);
            std::fill (amounts + n + 1, amounts + count, mix * drive);
            std::fill (gains + n + 1, gains + count, outputGain);
            return;
        }
    }
}

#if CORVANE_DSP_WIDE
namespace
{
CORVANE_DSP_BEGIN_AVX2_FMA
/** One channel's settled run four samples a vector: the curve as each frame's takes it, the blend
    and gain in the same order and unfused. */
void settledWide (float* samples, int count, double preGain, double normaliser, double amount,
                  double outputGain)
{
    const __m256d gain = _mm256_set1_pd (preGain), divisor = _mm256_set1_pd (normaliser),
                  share = _mm256_set1_pd (amount), output = _mm256_set1_pd (outputGain);
    const auto four = [&] (const float* from, float* to)
    {
        const __m256d x = _mm256_cvtps_pd (_mm_loadu_ps (from));
        const __m256d shaped = simd::tanhFourOver (_mm256_mul_pd (x, gain), divisor);
        const __m256d blended =
            _mm256_add_pd (x, simd::unfused (_mm256_mul_pd (_mm256_sub_pd (shaped, x), share)));
        _mm_storeu_ps (to, _mm256_cvtpd_ps (_mm256_mul_pd (blended, output)));
    };
    int n = 0;
    for (; n + 4 <= count; n += 4)
        four (samples + n, samples + n);
    if (n < count)
    {
        float tail[4] = {};
        std::copy (samples + n, samples + count, tail);
        four (tail, tail);
        std::copy_n (tail, count - n, samples + n);
    }
}
CORVANE_DSP_END_AVX2_FMA
} // namespace
#endif

void ToneBlock::process (float* left, float* right, int count, bool skip)
{
    if (left == nullptr)
        return;
#if CORVANE_DSP_WIDE
    const bool pairs = right != nullptr && simd::hasAvx2();
#endif
    for (int n = 0; n < count; ++n)
    {
#if CORVANE_DSP_WIDE
        // Settled, a step leaves every setting where it is, bit for bit: the rest of the run
        // shares one set of gains, four samples a vector.
        if (drive == driveTarget && mix == mixTarget && trim == trimTarget && simd::hasAvx2Fma())
        {
            if (skip)
                return;
            updateGains();
            for (float* channel : { left, right })
                if (channel != nullptr)
                    settledWide (channel + n, count - n, preGain, normaliser, mix * drive, outputGain);
            return;
        }
#endif
        step();
        if (skip)
            continue;
        updateGains();
        const double amount = mix * drive;
#if CORVANE_DSP_WIDE
        if (pairs)
        {
            // Both channels' tangents in one call: a stereo pair costs little more than one channel.
            const __m128d in = _mm_set_pd ((double) right[n], (double) left[n]);
            double shaped[2];
            _mm_storeu_pd (shaped, _mm_div_pd (_ZGVbN2v_tanh (_mm_mul_pd (in, _mm_set1_pd (preGain))),
                                               _mm_set1_pd (normaliser)));
            const double l = left[n], r = right[n];
            left[n] = (float) ((l + (shaped[0] - l) * amount) * outputGain);
            right[n] = (float) ((r + (shaped[1] - r) * amount) * outputGain);
            continue;
        }
#endif
        const auto shape = [&] (float x)
        {
            const double in = x;
            return (float) ((in + (std::tanh (preGain * in) / normaliser - in) * amount) * outputGain);
        };
        left[n] = shape (left[n]);
        if (right != nullptr)
            right[n] = shape (right[n]);
    }
}
} // namespace corvane::dsp
