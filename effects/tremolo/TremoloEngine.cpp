#include "effects/tremolo/TremoloEngine.h"

#include "dsp/modulation/RaisedCosine.h"
#include "dsp/simd/WideKernels.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace corvane::tremolo
{
namespace
{
double finiteIn (double value, double fallback, double low, double high) noexcept
{
    return std::clamp (std::isfinite (value) ? value : fallback, low, high);
}

double fraction (double value) noexcept
{
    return value - std::floor (value);
}

/** SplitMix64 (Steele, Lea and Flood), one step from `state`, as a double in 0 .. below 1. */
double splitMix (std::uint64_t state) noexcept
{
    std::uint64_t z = state + 0x9e3779b97f4a7c15ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z ^= z >> 31;
    return (double) (z >> 11) * 0x1.0p-53;
}

/** shapeValue of a cycle fraction f in 0 .. below 1 that the bias has already bent. */
double shapeOfBent (double f, std::uint64_t seed, int shape) noexcept
{
    if (shape == 4)
        return splitMix (seed); // one value a cycle: the bend has nothing to move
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
/** Estrin's scheme: pairs of terms combined with x, then pairs of those with x², and so on, so the
    chain of dependent steps grows with the logarithm of the degree rather than with the degree. */
template <std::size_t count>
__m128d polynomial (const double (&terms)[count], __m128d x) noexcept
{
    __m128d c[count];
    for (std::size_t i = 0; i < count; ++i)
        c[i] = _mm_set1_pd (terms[i]);
    for (std::size_t n = count; n > 1; n = (n + 1) / 2)
    {
        for (std::size_t i = 0; 2 * i + 1 < n; ++i)
            c[i] = _mm_add_pd (c[2 * i], _mm_mul_pd (c[2 * i + 1], x));
        if (n % 2 == 1)
            c[n / 2] = c[n - 1];
        x = _mm_mul_pd (x, x);
    }
    return c[0];
}
#endif

/** Both channels' fractions (0 .. below 1) raised to the bias exponent (2^-1.5 .. 2^1.5) at once,
    as 2^(exponent × log2 f), within a few units in the last place of the library power but at a
    fraction of its cost. */
void bendPair (double (&f)[2], double exponent) noexcept
{
#if CORVANE_DSP_WIDE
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
    const __m128d x = _mm_loadu_pd (f);
    const __m128d zero = _mm_cmpeq_pd (x, _mm_setzero_pd());
    const __m128i bits = _mm_castpd_si128 (_mm_max_pd (x, _mm_set1_pd (0x1.0p-1022)));

    // f = m × 2^k with m in 1 .. 2, then m halved above sqrt 2.
    __m128d m = _mm_or_pd (_mm_castsi128_pd (_mm_and_si128 (bits, _mm_set1_epi64x (0x000fffffffffffffll))),
                           _mm_set1_pd (1.0));
    const __m128i biased = _mm_srli_epi64 (bits, 52);
    __m128d k = _mm_sub_pd (_mm_cvtepi32_pd (_mm_shuffle_epi32 (biased, _MM_SHUFFLE (3, 1, 2, 0))),
                            _mm_set1_pd (1023.0));
    const __m128d high = _mm_cmpgt_pd (m, _mm_set1_pd (1.4142135623730951));
    m = _mm_mul_pd (
        m, _mm_or_pd (_mm_and_pd (high, _mm_set1_pd (0.5)), _mm_andnot_pd (high, _mm_set1_pd (1.0))));
    k = _mm_add_pd (k, _mm_and_pd (high, _mm_set1_pd (1.0)));
    const __m128d one = _mm_set1_pd (1.0);
    const __m128d s = _mm_div_pd (_mm_sub_pd (m, one), _mm_add_pd (m, one));
    const __m128d lnM = _mm_mul_pd (s, polynomial (atanhTerms, _mm_mul_pd (s, s)));

    // y = exponent × log2 f, no lower than the smallest normal's exponent; 2^y = 2^n × e^(r ln 2).
    const __m128d e = _mm_set1_pd (exponent);
    const __m128d y =
        _mm_max_pd (_mm_add_pd (_mm_mul_pd (e, k), _mm_mul_pd (_mm_mul_pd (e, lnM), _mm_set1_pd (log2e))),
                    _mm_set1_pd (-1022.0));
    const __m128i n = _mm_cvtpd_epi32 (y);
    const __m128d r = _mm_sub_pd (y, _mm_cvtepi32_pd (n));
    const __m128i scale = _mm_slli_epi64 (
        _mm_unpacklo_epi32 (_mm_add_epi32 (n, _mm_set1_epi32 (1023)), _mm_setzero_si128()), 52);
    const __m128d power =
        _mm_mul_pd (polynomial (expTerms, _mm_mul_pd (r, _mm_set1_pd (ln2))), _mm_castsi128_pd (scale));
    _mm_storeu_pd (f, _mm_andnot_pd (zero, power));
#else
    for (auto& x : f)
        x = std::pow (x, exponent);
#endif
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
    s.rate = finiteIn (s.rate, defaults.rate, 0.05, 30.0);
    s.depth = finiteIn (s.depth, defaults.depth, 0.0, 1.0);
    s.smooth = finiteIn (s.smooth, defaults.smooth, 0.0, 1.0);
    s.phase = finiteIn (s.phase, defaults.phase, 0.0, 360.0);
    s.width = finiteIn (s.width, defaults.width, 0.0, 1.0);
    s.bias = finiteIn (s.bias, defaults.bias, -1.0, 1.0);
    s.mix = finiteIn (s.mix, defaults.mix, 0.0, 1.0);
    s.outputDb = finiteIn (s.outputDb, defaults.outputDb, -18.0, 6.0);
    s.swing = finiteIn (s.swing, defaults.swing, 0.0, 1.0);
    s.tempo = finiteIn (s.tempo, defaults.tempo, 30.0, 300.0);
    s.shape = std::clamp (s.shape, 0, 4);
    s.division = std::clamp (s.division, 0, 4);
    s.mode = std::clamp (s.mode, 0, 2);
    for (auto& step : s.steps)
        step = finiteIn (step, 0.5, 0.0, 1.0);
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
    return std::pow (10.0, (v - 0.5) * 12.0 / 20.0);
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
    rate = std::isfinite (sampleRate) ? std::clamp (sampleRate, 8000.0, 384000.0) : 48000.0;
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
        double f[span][2], exponents[span], values[span][2];
        std::uint64_t seeds[span][2];
        bool bends[span];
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
            exponents[j] = exponent;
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
        for (int j = 0; j < length; ++j)
        {
            if (bends[j])
                bendPair (f[j], exponents[j]);
            for (int c = 0; c < 2; ++c)
                values[j][c] = shapeOfBent (f[j][c], seeds[j][c], settings.shape);
        }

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
                outputGain = std::pow (10.0, outputDbCache / 20.0);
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
