#include "effects/width/WidthEngine.h"
#include "dsp/dynamics/DynamicsMath.h"

#include "dsp/biquad/BiquadCascade.h"
#include "dsp/simd/WideKernels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace corvane::width
{
namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double sqrt2 = 1.41421356237309504880;

void smooth (double& value, double target, double coefficient)
{
    value += (target - value) * coefficient;
    if (std::abs (target - value) <= 1e-7)
        value = target;
}

CORVANE_DSP_INLINE float finiteOrSilence (float x)
{
    return std::abs (x) <= std::numeric_limits<float>::max() ? x : 0.0f;
}

/** A non-finite sample would stay in the filters for good: it is read as silence. A loop of its
    own, so the compiler vectorises it and the loops after it have no branch. */
void sanitise (float* left, float* right, int count) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        left[i] = finiteOrSilence (left[i]);
        right[i] = finiteOrSilence (right[i]);
    }
}

/** The settled chain as its 2 x 2 matrix (the outputs of a left alone, then of a right alone). */
struct Matrix
{
    double ll, lr, rl, rr;
};

void applyMatrix (float* left, float* right, int count, Matrix m) noexcept
{
    sanitise (left, right, count);
    for (int i = 0; i < count; ++i)
    {
        const double l = left[i], r = right[i];
        left[i] = static_cast<float> (m.ll * l + m.rl * r);
        right[i] = static_cast<float> (m.lr * l + m.rr * r);
    }
}

#if CORVANE_DSP_WIDE
CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE __m256d finiteOrSilence (const float* x, __m128 magnitude,
                                                                    __m128 largest)
{
    const __m128 v = _mm_loadu_ps (x);
    return _mm256_cvtps_pd (_mm_and_ps (v, _mm_cmp_ps (_mm_and_ps (v, magnitude), largest, _CMP_LE_OQ)));
}

// The loop below four samples at a time in AVX2 without FMA: the same roundings, so the same bits.
CORVANE_DSP_TARGET_AVX2 void applyMatrixWide (float* left, float* right, int count, Matrix m) noexcept
{
    const __m128 magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    const __m128 largest = _mm_set1_ps (std::numeric_limits<float>::max());
    const __m256d ll = _mm256_set1_pd (m.ll), lr = _mm256_set1_pd (m.lr), rl = _mm256_set1_pd (m.rl),
                  rr = _mm256_set1_pd (m.rr);
    int i = 0;
    for (; i + 4 <= count; i += 4)
    {
        const __m256d l = finiteOrSilence (left + i, magnitude, largest);
        const __m256d r = finiteOrSilence (right + i, magnitude, largest);
        _mm_storeu_ps (left + i,
                       _mm256_cvtpd_ps (_mm256_add_pd (_mm256_mul_pd (ll, l), _mm256_mul_pd (rl, r))));
        _mm_storeu_ps (right + i,
                       _mm256_cvtpd_ps (_mm256_add_pd (_mm256_mul_pd (lr, l), _mm256_mul_pd (rr, r))));
    }
    applyMatrix (left + i, right + i, count - i, m);
}
#endif

bool sameBits (double a, double b)
{
    std::uint64_t x = 0, y = 0;
    std::memcpy (&x, &a, sizeof x);
    std::memcpy (&y, &b, sizeof y);
    return x == y;
}

bool sameRecord (const Engine::Settings& a, const Engine::Settings& b)
{
    return sameBits (a.width, b.width) && a.mode == b.mode && sameBits (a.balance, b.balance) &&
           sameBits (a.bassFocus, b.bassFocus) && a.lowEnd == b.lowEnd && sameBits (a.outputDb, b.outputDb) &&
           a.monoCheck == b.monoCheck;
}

bool near (double value, double target)
{
    return std::abs (value - target) <= 1e-12;
}
} // namespace

dsp::BiquadCoefficients decorrelatorSection (double sampleRate, std::size_t index)
{
    const double centres[] = { 180.0, 520.0, 1300.0, 3400.0 };
    return dsp::Biquad::section (dsp::BiquadShape::allPass, centres[index], 0.0, 0.6, sampleRate,
                                 dsp::crossoverClamp);
}

std::pair<double, double> applyWidthLaw (int mode, double g, double left, double right, double d)
{
    double m = (left + right) * 0.5, s = (left - right) * 0.5;
    if (mode == midSide)
    {
        const double theta = g * pi / 4.0;
        m *= sqrt2 * std::cos (theta);
        s *= sqrt2 * std::sin (theta);
    }
    else if (mode == natural && g > 1.0)
        s += (g - 1.0) * 0.5 * d;
    else
        s *= g;
    return { m + s, m - s };
}

void Engine::setSettings (Settings& s)
{
    // A processor hands its record over every block, nearly always the one it gave last time.
    if (sameRecord (s, lastGiven))
    {
        s = current;
        return;
    }
    lastGiven = s;
    resting = false;
    s.width = dsp::dynamics::sanitised (s.width, 1.0, { 0.0, 2.0 });
    s.mode = std::clamp (s.mode, 0, 2);
    s.balance = dsp::dynamics::sanitised (s.balance, 0.0, { -1.0, 1.0 });
    s.bassFocus = dsp::dynamics::sanitised (s.bassFocus, 120.0, { 20.0, 500.0 });
    s.lowEnd = std::clamp (s.lowEnd, 0, 2);
    s.outputDb = dsp::dynamics::sanitised (s.outputDb, 0.0, { -24.0, 12.0 });
    const bool redesign = std::abs (s.bassFocus - current.bassFocus) >= 1e-9;
    // The power only when the output moved: a block would otherwise pay for it every time.
    if (s.outputDb != current.outputDb)
        gainTarget = dsp::dynamics::dbToGain (s.outputDb, dsp::dynamics::DbForm::pow);
    current = s;
    if (redesign)
        designFilters();
}

void Engine::prepare (double rate)
{
    resting = false;
    sampleRate = std::isfinite (rate) ? std::clamp (rate, 8000.0, 384000.0) : 48000.0;
    coefficient = 1.0 - std::exp (-1.0 / (0.01 * sampleRate));
    designFilters();
    clearFilters();
    width = current.width;
    balance = current.balance;
    gain = gainTarget;
    monoMix = current.monoCheck ? 1.0 : 0.0;
}

void Engine::designFilters()
{
    const auto split = dsp::Crossover::design (sampleRate, current.bassFocus);
    for (auto& crossover : crossovers)
        crossover.setDesign (split);
    for (size_t k = 0; k < decorrelator.size(); ++k)
        decorrelator[k].coefficients = decorrelatorSection (sampleRate, k);
    ++designs;
}

void Engine::clearFilters() noexcept
{
    for (auto& crossover : crossovers)
        crossover.reset();
    for (auto& section : decorrelator)
        section.reset();
}

bool Engine::targetsNeutral() const noexcept
{
    return near (current.width, 1.0) && near (current.balance, 0.0) && near (current.outputDb, 0.0) &&
           !current.monoCheck && current.lowEnd == keep;
}

std::pair<double, double> Engine::finish (std::pair<double, double> lr) const noexcept
{
    auto [l, r] = lr;
    // Linear balance that never boosts: one side is only ever turned down.
    l *= (balance > 0.0 ? 1.0 - balance : 1.0) * gain;
    r *= (balance < 0.0 ? 1.0 + balance : 1.0) * gain;
    if (monoMix > 0.0)
    {
        const double m = (l + r) * 0.5;
        l += (m - l) * monoMix;
        r += (m - r) * monoMix;
    }
    return { l, r };
}

std::pair<double, double> Engine::splitLowEnd (double l, double r, double d,
                                               dsp::biquadcascade::SplitLanes& lanes) const noexcept
{
    namespace bc = dsp::biquadcascade;
    // Both channels' crossovers in one pass, left in the first lane; the law acts on the high band.
    const auto [low, high] = lanes.split (bc::pair (l, r));
    const double lowL = bc::first (low), lowR = bc::second (low);
    const auto [hL, hR] = applyWidthLaw (current.mode, width, bc::first (high), bc::second (high), d);
    const double lm = (lowL + lowR) * 0.5;
    const double ls = current.lowEnd == reduce ? (lowL - lowR) * 0.25 : 0.0;
    return { hL + lm + ls, hR + lm - ls };
}

void Engine::processMoving (float* left, float* right, int count, bool bypassed) noexcept
{
    if (bypassed || left == nullptr || right == nullptr)
        return;
    const double monoTarget = current.monoCheck ? 1.0 : 0.0;
    const bool neutralTargets = targetsNeutral();
    const auto settled = [&]
    {
        return width == current.width && balance == current.balance && gain == gainTarget &&
               monoMix == monoTarget;
    };
    int i = 0;
    for (; i < count && !settled(); ++i)
    {
        smooth (width, current.width, coefficient);
        smooth (balance, current.balance, coefficient);
        smooth (gain, gainTarget, coefficient);
        smooth (monoMix, monoTarget, coefficient);
        // Every law is the identity at width 1, so a settled neutral setting costs nothing.
        if (neutralTargets && near (width, 1.0) && near (balance, 0.0) && near (gain, 1.0) &&
            near (monoMix, 0.0))
            continue;
        run (left + i, right + i, 1);
    }
    if (neutralTargets)
    {
        resting = settled();
        return;
    }
    if (i == count)
        return;
    if (current.mode != natural && current.lowEnd == keep)
    {
        // Settled and without filters the whole chain is one 2 x 2 matrix: its columns are the
        // responses to a left and a right alone.
        const auto [ll, lr] = finish (applyWidthLaw (current.mode, width, 1.0, 0.0, 0.0));
        const auto [rl, rr] = finish (applyWidthLaw (current.mode, width, 0.0, 1.0, 0.0));
#if CORVANE_DSP_WIDE
        (dsp::simd::hasAvx2() ? applyMatrixWide : applyMatrix) (left + i, right + i, count - i,
                                                                { ll, lr, rl, rr });
#else
        applyMatrix (left + i, right + i, count - i, { ll, lr, rl, rr });
#endif
        return;
    }
    run (left + i, right + i, count - i);
}

void Engine::run (float* left, float* right, int count) noexcept
{
    // The decorrelation chain and both crossovers are stepped in one loop, their states in
    // registers, so their recursions overlap.
    sanitise (left, right, count);
    dsp::BiquadState* const chain[] = { &decorrelator[0], &decorrelator[1], &decorrelator[2],
                                        &decorrelator[3] };
    dsp::biquadcascade::ChainState<4> decorrelation;
    decorrelation.load (chain);
    dsp::biquadcascade::SplitLanes lanes;
    lanes.load (crossovers[0], crossovers[1]);
    const int mode = current.mode, lowEnd = current.lowEnd;
    for (int i = 0; i < count; ++i)
    {
        const double l = left[i], r = right[i];
        const double d = mode == natural ? decorrelation.step ((l + r) * 0.5) : 0.0;
        auto [outL, outR] =
            finish (lowEnd == keep ? applyWidthLaw (mode, width, l, r, d) : splitLowEnd (l, r, d, lanes));
        if (!std::isfinite (outL) || !std::isfinite (outR))
        {
            decorrelation.clear();
            lanes.clear();
            outL = outR = 0.0;
        }
        left[i] = static_cast<float> (outL);
        right[i] = static_cast<float> (outR);
    }
    decorrelation.store (chain);
    lanes.store (crossovers[0], crossovers[1]);
}
} // namespace corvane::width
