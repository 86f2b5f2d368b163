#include "effects/tremolo/TremoloEngine.h"
#include "dsp/dynamics/DynamicsMath.h"

#include "dsp/modulation/RaisedCosine.h"
#include "dsp/modulation/SplitMix.h"
#include "dsp/simd/WideKernels.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace corvane::tremolo
{
namespace
{
double fraction (double value) noexcept
{
    return value - std::floor (value);
}

/** shapeValue of a cycle fraction f in 0 .. below 1 that the bias has already bent. */
double shapeOfBent (double f, std::uint64_t seed, int shape) noexcept
{
    if (shape == 4)
        return dsp::splitMixUnit (seed); // one value a cycle: the bend has nothing to move
    switch (shape)
    {
        case 1:
            return std::abs (2.0 * f - 1.0);
        case 2:
            return f < 0.5 ? 1.0 : 0.0;
        case 3:
            return f;
        default:
            return 1.0 - dsp::raisedCosine (f);
    }
}

#if CORVANE_DSP_WIDE
CORVANE_DSP_BEGIN_AVX2_FMA
/** Estrin's scheme: pairs of terms combined with x, then pairs of those with x², and so on, so the
    chain of dependent steps grows with the logarithm of the degree rather than with the degree. */
template <std::size_t count>
__m256d polynomial (const double (&terms)[count], __m256d x) noexcept
{
    __m256d c[count];
    for (std::size_t i = 0; i < count; ++i)
        c[i] = _mm256_set1_pd (terms[i]);
    for (std::size_t n = count; n > 1; n = (n + 1) / 2)
    {
        for (std::size_t i = 0; 2 * i + 1 < n; ++i)
            c[i] = _mm256_fmadd_pd (c[2 * i + 1], x, c[2 * i]);
        if (n % 2 == 1)
            c[n / 2] = c[n - 1];
        x = _mm256_mul_pd (x, x);
    }
    return c[0];
}

/** Four fractions (0 .. below 1) raised to their exponents (2^-1.5 .. 2^1.5) as 2^(e × log2 f). */
__m256d bent (__m256d f, __m256d e) noexcept
{
    // ln m = 2 atanh s with s = (m - 1) / (m + 1) for m in sqrt(1/2) .. sqrt(2): |s| < 0.172, so
    // the series to s^19 leaves out less than 3e-17 (Abramowitz and Stegun 4.1.27).
    static constexpr double atanhTerms[] = { 2.0,        2.0 / 3.0,  2.0 / 5.0,  2.0 / 7.0,  2.0 / 9.0,
                                             2.0 / 11.0, 2.0 / 13.0, 2.0 / 15.0, 2.0 / 17.0, 2.0 / 19.0 };
    // e^t for |t| <= ln 2 / 2 to the t^12 term: the first left out is below 2e-16 of the result.
    static constexpr double expTerms[] = { 1.0,
                                           1.0,
                                           1.0 / 2.0,
                                           1.0 / 6.0,
                                           1.0 / 24.0,
                                           1.0 / 120.0,
                                           1.0 / 720.0,
                                           1.0 / 5040.0,
                                           1.0 / 40320.0,
                                           1.0 / 362880.0,
                                           1.0 / 3628800.0,
                                           1.0 / 39916800.0,
                                           1.0 / 479001600.0 };
    constexpr double ln2 = 0.693147180559945309417, log2e = 1.44269504088896340736;
    const __m256d one = _mm256_set1_pd (1.0);
    const __m256d zero = _mm256_cmp_pd (f, _mm256_setzero_pd(), _CMP_EQ_OQ);
    const __m256i bits = _mm256_castpd_si256 (_mm256_max_pd (f, _mm256_set1_pd (0x1.0p-1022)));

    // f = m × 2^k with m in 1 .. 2, then m halved above sqrt 2.
    __m256d m = _mm256_or_pd (
        _mm256_castsi256_pd (_mm256_and_si256 (bits, _mm256_set1_epi64x (0x000fffffffffffffll))), one);
    const __m256i biased = _mm256_permutevar8x32_epi32 (_mm256_srli_epi64 (bits, 52),
                                                        _mm256_setr_epi32 (0, 2, 4, 6, 1, 3, 5, 7));
    __m256d k = _mm256_sub_pd (_mm256_cvtepi32_pd (_mm256_castsi256_si128 (biased)), _mm256_set1_pd (1023.0));
    const __m256d high = _mm256_cmp_pd (m, _mm256_set1_pd (1.4142135623730951), _CMP_GT_OQ);
    m = _mm256_blendv_pd (m, _mm256_mul_pd (m, _mm256_set1_pd (0.5)), high);
    k = _mm256_add_pd (k, _mm256_and_pd (high, one));
    const __m256d s = _mm256_div_pd (_mm256_sub_pd (m, one), _mm256_add_pd (m, one));
    const __m256d lnM = _mm256_mul_pd (s, polynomial (atanhTerms, _mm256_mul_pd (s, s)));

    // y = e × log2 f, no lower than the smallest normal's exponent; 2^y = 2^n × e^(r ln 2).
    const __m256d y =
        _mm256_max_pd (_mm256_fmadd_pd (e, k, _mm256_mul_pd (_mm256_mul_pd (e, lnM), _mm256_set1_pd (log2e))),
                       _mm256_set1_pd (-1022.0));
    const __m256d n = _mm256_round_pd (y, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    const __m256i scale = _mm256_slli_epi64 (
        _mm256_cvtepi32_epi64 (_mm_add_epi32 (_mm256_cvtpd_epi32 (n), _mm_set1_epi32 (1023))), 52);
    const __m256d power =
        _mm256_mul_pd (polynomial (expTerms, _mm256_mul_pd (_mm256_sub_pd (y, n), _mm256_set1_pd (ln2))),
                       _mm256_castsi256_pd (scale));
    return _mm256_andnot_pd (zero, power);
}

void bendWide (double* f, const double* exponents, int count) noexcept
{
    int i = 0;
    for (; i + 4 <= count; i += 4)
        _mm256_storeu_pd (f + i, bent (_mm256_loadu_pd (f + i), _mm256_loadu_pd (exponents + i)));
    for (; i < count; ++i)
        f[i] = std::pow (f[i], exponents[i]);
}
CORVANE_DSP_END_AVX2_FMA
#endif

/** Each fraction (0 .. below 1) raised to its bias exponent, four at a time where the processor
    runs AVX2, within a few units in the last place of the library power but at a fraction of its
    cost. */
void bend (double* f, const double* exponents, int count) noexcept
{
#if CORVANE_DSP_WIDE
    if (dsp::simd::hasAvx2Fma())
    {
        bendWide (f, exponents, count);
        return;
    }
#endif
    for (int i = 0; i < count; ++i)
        f[i] = std::pow (f[i], exponents[i]);
}

bool isBent (double bias) noexcept
{
    return std::abs (bias) > 1e-6;
}

double exponentOf (double bias) noexcept
{
    return std::exp2 (-1.5 * bias);
}

void glide (double& value, double target, double k) noexcept
{
    value += (target - value) * k;
}

/** A glide that has come within rounding of its target lands on it, so that a settled block
    can skip the glides; a one-pole glide alone stops an ulp or so short. */
bool land (double& value, double target) noexcept
{
    if (std::abs (target - value) <= 1e-12 * std::max (1.0, std::abs (target)))
        value = target;
    return value == target;
}
} // namespace

void sanitise (Settings& s) noexcept
{
    const Settings defaults;
    s.rate = dsp::dynamics::sanitised (s.rate, defaults.rate, { 0.05, 30.0 });
    s.depth = dsp::dynamics::sanitised (s.depth, defaults.depth, { 0.0, 1.0 });
    s.smooth = dsp::dynamics::sanitised (s.smooth, defaults.smooth, { 0.0, 1.0 });
    s.phase = dsp::dynamics::sanitised (s.phase, defaults.phase, { 0.0, 360.0 });
    s.width = dsp::dynamics::sanitised (s.width, defaults.width, { 0.0, 1.0 });
    s.bias = dsp::dynamics::sanitised (s.bias, defaults.bias, { -1.0, 1.0 });
    s.mix = dsp::dynamics::sanitised (s.mix, defaults.mix, { 0.0, 1.0 });
    s.outputDb = dsp::dynamics::sanitised (s.outputDb, defaults.outputDb, { -18.0, 6.0 });
    s.swing = dsp::dynamics::sanitised (s.swing, defaults.swing, { 0.0, 1.0 });
    s.tempo = dsp::dynamics::sanitised (s.tempo, defaults.tempo, { 30.0, 300.0 });
    s.shape = std::clamp (s.shape, 0, 4);
    s.division = std::clamp (s.division, 0, 4);
    s.mode = std::clamp (s.mode, 0, 2);
    for (auto& step : s.steps)
        step = dsp::dynamics::sanitised (step, 0.5, { 0.0, 1.0 });
}

double beatsPerCycle (int division) noexcept
{
    static constexpr double beats[] = { 0.25, 0.5, 1.0, 2.0, 4.0 };
    return beats[std::clamp (division, 0, 4)];
}

double stepGainOf (double value) noexcept
{
    const double v = std::clamp (value, 0.0, 1.0);
    if (v <= 0.5)
        return (2.0 * v) * (2.0 * v);
    return dsp::dynamics::dbToGain ((v - 0.5) * 12.0, dsp::dynamics::DbForm::pow);
}

double shapeValue (double phase, std::uint64_t seed, int shape, double bias) noexcept
{
    double f = fraction (phase);
    if (shape != 4 && isBent (bias))
        f = std::pow (f, exponentOf (bias));
    return shapeOfBent (f, seed, shape);
}

Engine::Engine() noexcept
{
    stepValueCache.fill (-1.0);
    k = 1.0 - std::exp (-1.0 / (rate * 0.02));
}

void Engine::setParameters (Settings& incoming) noexcept
{
    sanitise (incoming);
    for (int i = 0; i < stepCount; ++i)
    {
        const double value = incoming.steps[(size_t) i];
        if (value != stepValueCache[(size_t) i] || stepGain[(size_t) i] == 0.0)
        {
            stepValueCache[(size_t) i] = value;
            stepGain[(size_t) i] = stepGainOf (value);
        }
    }
    settings = incoming;
}

double Engine::effectiveRate() const noexcept
{
    if (settings.sync)
        return settings.tempo / (beatsPerCycle (settings.division) * 60.0);
    return settings.rate;
}

void Engine::prepare (double sampleRate) noexcept
{
    rate = dsp::dynamics::sanitiseSampleRate (sampleRate);
    k = 1.0 - std::exp (-1.0 / (rate * 0.02));
    stepValueCache.fill (-1.0);
    stepGain.fill (0.0);
    auto current = settings;
    setParameters (current);
    lfoPhase = 0.0;
    stepPosition = 0.0;
    cycleCounter = 0;
    channelGain = { 1.0, 1.0 };
    running = settings;
    running.rate = effectiveRate();
    stereoOffset = settings.mode != 0 ? settings.width * 0.5 : 0.0;
    lastStep = 0;
    shown = DisplayValues {};
}

void Engine::process (float* left, float* right, int count, bool bypassed) noexcept
{
    if (left == nullptr)
        return;
    const double beats = beatsPerCycle (settings.division);
    if (hostPositionValid && settings.sync && settings.run)
    {
        const double position = hostPpq / beats;
        lfoPhase = fraction (position);
        stepPosition = std::fmod (std::max (position, 0.0), (double) stepCount);
    }
    const double a = 1.0 - std::exp (-1.0 / ((settings.smooth * 0.04 + 0.001) * rate));
    const double stepIncrement = settings.tempo / 60.0 / beats / rate;
    const double targetRate = effectiveRate();
    const double targetOffset = settings.mode != 0 ? settings.width * 0.5 : 0.0;
    const double startPhase = settings.phase / 360.0;
    const int rightStepShift = settings.mode == 2 ? 1 : 0;
    const double perSample = 1.0 / rate;
    double peakLeft = 0.0, peakRight = 0.0;

    // The loop works on local copies, so that the glides stay in registers rather than going
    // through memory every sample.
    auto r = running;
    auto gain = channelGain;
    double offset = stereoOffset, phaseNow = lfoPhase, position = stepPosition;
    auto cycles = cycleCounter;
    int step = lastStep;
    bool settled = true;
    for (auto [value, target] :
         { std::pair { &r.rate, targetRate }, std::pair { &r.depth, settings.depth },
           std::pair { &r.bias, settings.bias }, std::pair { &r.mix, settings.mix },
           std::pair { &r.outputDb, settings.outputDb }, std::pair { &r.swing, settings.swing },
           std::pair { &offset, targetOffset } })
        settled = land (*value, target) && settled;
    // Each run of samples first finds the oscillator's phases, then shapes them all, then applies
    // the gains: the shapes are long chains of arithmetic that overlap only when nothing waits on
    // them sample by sample.
    constexpr int span = 32;
    for (int start = 0; start < count; start += span)
    {
        const int length = std::min (span, count - start);
        double f[span][2], exponents[span][2], values[span][2];
        std::uint64_t seeds[span][2];
        bool bends[span];
        int bentCount = 0;
        for (int j = 0; j < length; ++j)
        {
            if (!settled)
            {
                glide (r.rate, targetRate, k);
                glide (r.bias, settings.bias, k);
                glide (offset, targetOffset, k);
            }
            bends[j] = isBent (r.bias) && settings.shape != 4;
            if (bends[j] && r.bias != exponentBias)
            {
                exponentBias = r.bias;
                exponent = exponentOf (exponentBias);
            }
            bentCount += bends[j] ? 1 : 0;
            exponents[j][0] = exponents[j][1] = exponent;
            // The phases stay below 3 cycles, so truncation is floor.
            for (int c = 0; c < 2; ++c)
            {
                const double p = startPhase + phaseNow + (c == 1 ? offset : 0.0);
                const int whole = (int) p;
                f[j][c] = p - whole;
                seeds[j][c] = (std::uint64_t) whole + cycles;
            }
            if (settings.run)
            {
                phaseNow += r.rate * perSample;
                if (phaseNow >= 1.0)
                {
                    ++cycles;
                    phaseNow -= (int) phaseNow;
                }
            }
        }
        if (bentCount == length)
            bend (f[0], exponents[0], 2 * length);
        else if (bentCount > 0)
            for (int j = 0; j < length; ++j)
                if (bends[j])
                    bend (f[j], exponents[j], 2);
        if (settings.shape == 0)
        {
            dsp::raisedCosines (f[0], 2 * length);
            for (int j = 0; j < length; ++j)
                for (int c = 0; c < 2; ++c)
                    values[j][c] = 1.0 - f[j][c];
        }
        else
            for (int j = 0; j < length; ++j)
                for (int c = 0; c < 2; ++c)
                    values[j][c] = shapeOfBent (f[j][c], seeds[j][c], settings.shape);

        for (int j = 0; j < length; ++j)
        {
            const int i = start + j;
            if (!settled)
            {
                glide (r.depth, settings.depth, k);
                glide (r.mix, settings.mix, k);
                glide (r.outputDb, settings.outputDb, k);
                glide (r.swing, settings.swing, k);
            }

            double in[2] = { left[i], right != nullptr ? right[i] : left[i] };
            for (auto& x : in)
                if (!std::isfinite (x))
                    x = 0.0;

            // The position stays in 0 .. 16, so truncation is floor.
            const int even = 2 * (int) (position * 0.5);
            const int playing = even + (position - even >= 1.0 + r.swing * 0.5 ? 1 : 0);
            step = playing & (stepCount - 1);
            for (int c = 0; c < 2; ++c)
            {
                const int index = (playing + (c == 1 ? rightStepShift : 0)) & (stepCount - 1);
                const double target = 1.0 + (values[j][c] * stepGain[(size_t) index] - 1.0) * r.depth;
                gain[(size_t) c] += (target - gain[(size_t) c]) * a;
            }

            if (r.outputDb != outputDbCache)
            {
                outputDbCache = r.outputDb;
                outputGain = dsp::dynamics::dbToGain (outputDbCache, dsp::dynamics::DbForm::pow);
            }
            if (!bypassed)
                for (int c = 0; c < 2; ++c)
                    in[c] = (in[c] * r.mix * gain[(size_t) c] + in[c] * (1.0 - r.mix)) * outputGain;

            peakLeft = std::max (peakLeft, std::abs (in[0]));
            peakRight = std::max (peakRight, std::abs (in[1]));
            left[i] = (float) in[0];
            if (right != nullptr)
                right[i] = (float) in[1];

            if (settings.run)
            {
                position += stepIncrement;
                if (position >= (double) stepCount)
                    position -= (double) stepCount;
            }
        }
    }
    running = r;
    channelGain = gain;
    stereoOffset = offset;
    lfoPhase = phaseNow;
    stepPosition = position;
    cycleCounter = cycles;
    lastStep = step;

    shown.currentStep = (double) lastStep;
    shown.phaseLeft = fraction (startPhase + lfoPhase);
    shown.phaseRight = fraction (shown.phaseLeft + stereoOffset);
    shown.gainLeft = channelGain[0];
    shown.gainRight = channelGain[1];
    shown.peakLeft = peakLeft;
    shown.peakRight = peakRight;
}
} // namespace corvane::tremolo
