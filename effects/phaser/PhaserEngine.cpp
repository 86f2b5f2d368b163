#include "effects/phaser/PhaserEngine.h"

#include "dsp/modulation/SplitMix.h"
#include "dsp/simd/WideKernels.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace corvane::phaser
{
namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr int tapStages[] = { 4, 6, 8, 12 };

double finiteIn (double value, double fallback, double low, double high) noexcept
{
    return std::clamp (std::isfinite (value) ? value : fallback, low, high);
}

/** Two or four doubles side by side; the operators act lane by lane with the scalar's roundings. */
using Double2 = double __attribute__ ((vector_size (16)));
using Double4 = double __attribute__ ((vector_size (32)));

/** tan x for |x| <= pi / 4 as x + x³ P(x²) / Q(x²), of a double or lane by lane, in place: lanes
    pass by reference, since clang refuses four doubles by value into a helper built without AVX. */
template <typename Value>
CORVANE_DSP_INLINE void tanQuarter (Value& x) noexcept
{
    const Value z = x * x;
    const Value p = (-1.30936939181383777646e4 * z + 1.15351664838587416140e6) * z - 1.79565251976484877988e7;
    const Value q =
        (((z + 1.36812963470692954678e4) * z - 1.32089234440210967447e6) * z + 2.50083801823357915839e7) * z -
        5.38695755929454629881e7;
    x = x + x * z * p / q;
}
} // namespace

void sanitise (Settings& s) noexcept
{
    const Settings d;
    s.rate = finiteIn (s.rate, d.rate, 0.02, 10.0);
    s.depth = finiteIn (s.depth, d.depth, 0.0, 1.0);
    s.feedback = finiteIn (s.feedback, d.feedback, -0.95, 0.95);
    s.centre = finiteIn (s.centre, d.centre, 80.0, 6000.0);
    s.spread = finiteIn (s.spread, d.spread, 0.0, 1.0);
    s.mix = finiteIn (s.mix, d.mix, 0.0, 1.0);
    s.output = finiteIn (s.output, d.output, -18.0, 6.0);
    s.tempo = finiteIn (s.tempo, d.tempo, 30.0, 300.0);
    s.stages = std::clamp (s.stages, 0, 3);
    s.mode = std::clamp (s.mode, 0, 3);
    s.shape = std::clamp (s.shape, 0, 3);
    s.division = std::clamp (s.division, 0, 4);
}

double beatsPerCycle (int division) noexcept
{
    constexpr double beats[] = { 0.5, 1.0, 2.0, 4.0, 8.0 };
    return beats[std::clamp (division, 0, 4)];
}

double effectiveRate (const Settings& s) noexcept
{
    return s.sync ? s.tempo / (beatsPerCycle (s.division) * 60.0) : s.rate;
}

double allPassCoefficient (double frequency, double sampleRate) noexcept
{
    // (tan θ - 1) / (tan θ + 1) is tan (θ - π/4), which stays on the quarter turn the rational
    // term covers for every frequency up to half the rate, and needs no division of its own.
    double x = pi * frequency / sampleRate - pi / 4.0;
    tanQuarter (x);
    return x;
}

Engine::Engine() noexcept
{
    sanitise (targets);
    prepare (sampleRate);
}

void Engine::setParameters (const Settings& settings) noexcept
{
    targets = settings;
    sanitise (targets);
    settled = false;
}

void Engine::prepare (double rate) noexcept
{
    sampleRate = std::isfinite (rate) ? std::clamp (rate, 8000.0, 384000.0) : 48000.0;
    settled = false;
    smoothing = 1.0 - std::exp (-1.0 / (0.02 * sampleRate));
    memories.fill (0.0);
    lfo.fill (0.0);
    feedbackMemory.fill (0.0);
    phase = 0.0;
    cycles = 0;
    peakIn = peakOut = 0.0;
    smoothed = { effectiveRate (targets), targets.depth, targets.feedback, targets.centre,
                 targets.spread,          targets.mix,   targets.output };
    stageWeights.fill (0.0);
    modeWeights.fill (0.0);
    stageWeights[(size_t) targets.stages] = 1.0;
    modeWeights[(size_t) targets.mode] = 1.0;
}

void Engine::glide() noexcept
{
    if (settled)
        return;
    const Smoothed before = smoothed;
    const auto stagesBefore = stageWeights, modesBefore = modeWeights;
    const double c = smoothing;
    smoothed.rate += (effectiveRate (targets) - smoothed.rate) * c;
    smoothed.depth += (targets.depth - smoothed.depth) * c;
    smoothed.feedback += (targets.feedback - smoothed.feedback) * c;
    smoothed.centre += (targets.centre - smoothed.centre) * c;
    smoothed.spread += (targets.spread - smoothed.spread) * c;
    smoothed.mix += (targets.mix - smoothed.mix) * c;
    smoothed.output += (targets.output - smoothed.output) * c;
    for (int m = 0; m < 4; ++m)
    {
        stageWeights[(size_t) m] += ((targets.stages == m ? 1.0 : 0.0) - stageWeights[(size_t) m]) * c;
        modeWeights[(size_t) m] += ((targets.mode == m ? 1.0 : 0.0) - modeWeights[(size_t) m]) * c;
    }
    // A step that changes no bit leaves the next step the same inputs, so until new targets
    // (or a reset) every glide would be this one.
    settled = std::memcmp (&before, &smoothed, sizeof smoothed) == 0 &&
              std::memcmp (stagesBefore.data(), stageWeights.data(), sizeof stagesBefore) == 0 &&
              std::memcmp (modesBefore.data(), modeWeights.data(), sizeof modesBefore) == 0;
}

double Engine::lfoValue (double offset, int chain) const noexcept
{
    const double p = offset + phase + 0.5 * chain;
    const double whole = std::floor (p);
    const double frac = p - whole;
    switch (targets.shape)
    {
        case 1:
            return 1.0 - 4.0 * std::abs (frac - 0.5);
        case 2:
            return frac < 0.5 ? 1.0 : -1.0;
        case 3:
            // Held for a cycle of the chain's own shifted phase.
            return dsp::splitMixUnit (cycles + (std::uint64_t) (std::int64_t) whole) * 2.0 - 1.0;
        default:
            return std::sin (2.0 * pi * frac);
    }
}

namespace
{
/** The twelve coefficients of a channel's two sweep frequencies, each stage's frequency clamped
    to 20 .. top, stored stage by stage four doubles apart: a lane pair is one stage, so four lanes
    make two stages at once. */
template <typename Lanes>
CORVANE_DSP_INLINE void pairCoefficients (double first, double second, const double* ratios,
                                          double sampleRate, double* out) noexcept
{
    constexpr int lanes = (int) (sizeof (Lanes) / sizeof (double)), stagesAtOnce = lanes / 2;
    const Lanes low = Lanes {} + 20.0, top = Lanes {} + 0.45 * sampleRate;
    const double scale = pi / sampleRate;
    Lanes f {}, r {};
    for (int i = 0; i < lanes; ++i)
        f[i] = i % 2 == 0 ? first : second;
    for (int j = 0; j < maximumStages; j += stagesAtOnce)
    {
        for (int i = 0; i < lanes; ++i)
            r[i] = ratios[j + i / 2];
        Lanes fj = f * r;
        fj = fj < low ? low : fj; // std::max's and std::min's choices, lane by lane
        fj = top < fj ? top : fj;
        Lanes a = scale * fj - pi / 4.0;
        tanQuarter (a);
        for (int s = 0; s < stagesAtOnce; ++s)
        {
            out[4 * (j + s)] = a[2 * s];
            out[4 * (j + s) + 1] = a[2 * s + 1];
        }
    }
}

/** The four chains' coefficients; the same sweep gives the same coefficients, so the right pair
    copies the left's when they match. */
template <typename Lanes>
CORVANE_DSP_INLINE void chainCoefficients (const double* frequencies, const double* ratios, double sampleRate,
                                           double* out) noexcept
{
    pairCoefficients<Lanes> (frequencies[0], frequencies[1], ratios, sampleRate, out);
    if (frequencies[2] == frequencies[0] && frequencies[3] == frequencies[1])
        for (int j = 0; j < maximumStages; ++j)
        {
            out[4 * j + 2] = out[4 * j];
            out[4 * j + 3] = out[4 * j + 1];
        }
    else
        pairCoefficients<Lanes> (frequencies[2], frequencies[3], ratios, sampleRate, out + 2);
}

#if CORVANE_DSP_WIDE
// AVX2 without fused multiply-add, so the lanes keep the baseline's bits.
CORVANE_DSP_TARGET_AVX2 void wideChainCoefficients (const double* frequencies, const double* ratios,
                                                    double sampleRate, double* out) noexcept
{
    chainCoefficients<Double4> (frequencies, ratios, sampleRate, out);
}
#endif

inline __m128d clampPair (__m128d value, double limit) noexcept
{
    return _mm_min_pd (_mm_max_pd (value, _mm_set1_pd (-limit)), _mm_set1_pd (limit));
}
} // namespace

void Engine::computeCoefficients (const double* frequencies, double* out) const noexcept
{
#if CORVANE_DSP_WIDE
    if (dsp::simd::hasAvx2())
    {
        wideChainCoefficients (frequencies, ratios.data(), sampleRate, out);
        return;
    }
#endif
    chainCoefficients<Double2> (frequencies, ratios.data(), sampleRate, out);
}

void Engine::runChains (const double* inputs, const Frame& frame, double* sums) noexcept
{
    // A channel's two chains share a register, so one chain's latency covers both, and the two
    // channels' registers overlap. Each lane does the scalar chain's operations in its order.
    __m128d z[2] = { _mm_set1_pd (inputs[0]), _mm_set1_pd (inputs[1]) };
    __m128d sum[2] = { _mm_setzero_pd(), _mm_setzero_pd() };
    double* m = memories.data();
    const double* a = frame.coefficients.data();
    int tap = 0;
    for (int j = 0; j < maximumStages; ++j)
    {
        for (int k = 0; k < 2; ++k)
        {
            const int at = 4 * j + 2 * k;
            const __m128d aj = _mm_load_pd (a + at);
            const __m128d y = clampPair (_mm_add_pd (_mm_mul_pd (aj, z[k]), _mm_load_pd (m + at)), 16.0);
            _mm_store_pd (m + at, clampPair (_mm_sub_pd (z[k], _mm_mul_pd (aj, y)), 32.0));
            z[k] = y;
        }
        if (j + 1 == tapStages[tap])
        {
            // A sum that starts at +0 never becomes -0, so adding a zero weight's term changes no
            // bit; leaving it out keeps the unused stages off the feedback's path.
            const double w = frame.stageWeights[(std::size_t) tap];
            if (w != 0.0)
                for (int k = 0; k < 2; ++k)
                    sum[k] = _mm_add_pd (sum[k], _mm_mul_pd (z[k], _mm_set1_pd (w)));
            ++tap;
        }
    }
    _mm_storeu_pd (sums, sum[0]);
    _mm_storeu_pd (sums + 2, sum[1]);
}

void Engine::advance (Frame& frame) noexcept
{
    glide();
    const double wModern = modeWeights[1], wWide = modeWeights[3];

    // The pairs sit at -/+ k/6 of the spread's reach around the sweep; r^k is one power a pair.
    // Once the glides settle the reach stops moving, and so do the ratios.
    const double reach = 1.5 * smoothed.spread * (1.0 + 0.5 * wModern) / 6.0;
    if (reach != ratioReach)
    {
        ratioReach = reach;
        const double r = std::exp2 (reach);
        double power = 1.0;
        for (int k = 0; k < maximumStages / 2; ++k)
        {
            power *= r;
            ratios[(size_t) (2 * k)] = 1.0 / power;
            ratios[(size_t) (2 * k + 1)] = power;
        }
    }

    // Chains in the order left A, left B, right A, right B.
    double raw[2] = {}, sweep[2] = {}, f[4] = {};
    for (int k = 0; k < 2; ++k)
    {
        const double offset = k == 0 ? 0.0 : 0.5 * wWide + 0.25 * wModern;
        for (int l = 0; l < 2; ++l)
        {
            const int c = 2 * k + l;
            // Without an offset the right channel's phase, and so its raw value, is the left's.
            if (k == 0 || offset != 0.0)
                raw[l] = lfoValue (offset, l);
            auto& value = lfo[(size_t) c];
            value += (raw[l] - value) * smoothing;
            f[c] = k == 1 && value == lfo[(size_t) l]
                       ? sweep[l]
                       : smoothed.centre * std::exp2 (2.0 * smoothed.depth * value);
            if (k == 0)
                sweep[l] = f[c];
        }
    }
    computeCoefficients (f, frame.coefficients.data());

    if (smoothed.output != gainLevel)
    {
        gainLevel = smoothed.output;
        gain = std::pow (10.0, gainLevel / 20.0);
    }
    frame.stageWeights = stageWeights;
    frame.feedback = smoothed.feedback;
    frame.mix = smoothed.mix;
    frame.gain = gain;
    frame.biPhase = modeWeights[2];
    frame.wide = wWide;

    phase += smoothed.rate / sampleRate;
    if (phase >= 1.0)
    {
        ++cycles;
        phase -= 1.0;
    }
}

void Engine::process (float* left, float* right, int count, bool bypassed) noexcept
{
    if (left == nullptr)
        return;
    peakIn = peakOut = 0.0;
    // The sweep and its coefficients never wait on the audio, so a stretch of them is made first
    // and the chains, bound by their feedback's latency, then run through it alone.
    for (int start = 0; start < count; start += stretch)
    {
        const int length = std::min (stretch, count - start);
        for (int n = 0; n < length; ++n)
            advance (frames[(size_t) n]);
        lastFrame = length - 1;
        for (int n = 0; n < length; ++n)
        {
            const Frame& frame = frames[(size_t) n];
            const int i = start + n;
            double x[2] = { (double) left[i], right != nullptr ? (double) right[i] : (double) left[i] };
            for (auto& v : x)
                if (!std::isfinite (v))
                    v = 0.0;
            double inputs[2], sums[4], wet[2];
            for (int k = 0; k < 2; ++k)
            {
                peakIn = std::max (peakIn, std::abs (x[k]));
                inputs[k] = std::clamp (x[k] + frame.feedback * feedbackMemory[(size_t) k], -4.0, 4.0);
            }
            runChains (inputs, frame, sums);
            for (int k = 0; k < 2; ++k)
            {
                wet[k] = sums[2 * k] + (sums[2 * k + 1] - sums[2 * k]) * 0.5 * frame.biPhase;
                feedbackMemory[(size_t) k] = wet[k];
            }

            const double mid = (wet[0] + wet[1]) * 0.5;
            const double side = (wet[0] - wet[1]) * 0.5 * (1.0 + 0.5 * frame.wide);
            const double wetL = mid + side, wetR = mid - side;

            double outL = x[0], outR = x[1];
            if (!bypassed)
            {
                outL = (x[0] * (1.0 - frame.mix) + wetL * frame.mix) * frame.gain;
                outR = (x[1] * (1.0 - frame.mix) + wetR * frame.mix) * frame.gain;
            }
            peakOut = std::max ({ peakOut, std::abs (outL), std::abs (outR) });
            left[i] = (float) outL;
            if (right != nullptr)
                right[i] = (float) outR;
        }
    }
}
} // namespace corvane::phaser
