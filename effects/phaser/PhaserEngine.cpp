#include "effects/phaser/PhaserEngine.h"
#include "dsp/dynamics/DynamicsMath.h"

#include "dsp/modulation/SplitMix.h"
#include "dsp/modulation/TempoModulator.h"
#include "dsp/modulation/TurnSine.h"
#include "dsp/simd/WideKernels.h"

#include <emmintrin.h>
#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace corvane::phaser
{
namespace
{
constexpr double pi = 3.14159265358979323846;
/** The stage-count tap after stage j (from 0), or -1: the outputs of 4, 6, 8 and 12 stages. */
constexpr int tapAfter (int j) noexcept
{
    return j == 3 ? 0 : j == 5 ? 1 : j == 7 ? 2 : j == 11 ? 3 : -1;
}

/** Two or four doubles side by side; the operators act lane by lane with the scalar's roundings. */
using Double2 = double __attribute__ ((vector_size (16)));
using Double4 = double __attribute__ ((vector_size (32)));
/** Samples as floats, two or four. */
using Float2 = float __attribute__ ((vector_size (8)));
using Float4 = float __attribute__ ((vector_size (16)));
/** Their bits, for the exponent. */
using Bits2 = long long __attribute__ ((vector_size (16)));
using Bits4 = long long __attribute__ ((vector_size (32)));

/** out = a * b + c, rounded twice; the four-lane form below rounds once. In place, as tanQuarter. */
template <typename Value>
CORVANE_DSP_INLINE void multiplyAdd (Value& out, const Value& a, const Value& b, const Value& c) noexcept
{
    out = a * b + c;
}

/** out = c - a * b, likewise. */
template <typename Value>
CORVANE_DSP_INLINE void multiplySubtract (Value& out, const Value& a, const Value& b, const Value& c) noexcept
{
    out = c - a * b;
}

#if CORVANE_DSP_WIDE
// Fused: fewer operations and a shorter feedback path, within a rounding of the baseline's.
CORVANE_DSP_TARGET_AVX2_FMA inline void multiplyAdd (Double4& out, const Double4& a, const Double4& b,
                                                     const Double4& c) noexcept
{
    out = (Double4) _mm256_fmadd_pd ((__m256d) a, (__m256d) b, (__m256d) c);
}

CORVANE_DSP_TARGET_AVX2_FMA inline void multiplySubtract (Double4& out, const Double4& a, const Double4& b,
                                                          const Double4& c) noexcept
{
    out = (Double4) _mm256_fnmadd_pd ((__m256d) a, (__m256d) b, (__m256d) c);
}
#endif

/** tan x for |x| <= pi / 4 as x + x³ P(x²) / Q(x²), of a double or lane by lane, in place: lanes
    pass by reference, since clang refuses four doubles by value into a helper built without AVX. */
template <typename Value>
CORVANE_DSP_INLINE void tanQuarter (Value& x) noexcept
{
    // Subtracting a constant is adding its negation, bit for bit.
    const Value z = x * x, none {};
    Value p, q;
    multiplyAdd (p, none - 1.30936939181383777646e4, z, none + 1.15351664838587416140e6);
    multiplyAdd (p, p, z, none - 1.79565251976484877988e7);
    multiplyAdd (q, z + 1.36812963470692954678e4, z, none - 1.32089234440210967447e6);
    multiplyAdd (q, q, z, none + 2.50083801823357915839e7);
    multiplyAdd (q, q, z, none - 5.38695755929454629881e7);
    x = x + x * z * p / q;
}

/** 2^x for |x| <= 2, of a double pair or lane by lane, in place: x rounded to k by the 1.5 * 2^52
    shift, 2^(x - k) by its series to the twelfth power (the first term left out is below 2e-16),
    and 2^k put into the exponent. */
template <typename Value, typename Bits>
CORVANE_DSP_INLINE void exp2Near (Value& x) noexcept
{
    constexpr double shift = 6755399441055744.0;
    constexpr double terms[] = { 1.0,
                                 0.6931471805599453,
                                 0.24022650695910072,
                                 0.05550410866482158,
                                 0.009618129107628477,
                                 0.0013333558146428443,
                                 0.0001540353039338161,
                                 1.5252733804059841e-05,
                                 1.321548679014431e-06,
                                 1.01780860092397e-07,
                                 7.054911620801123e-09,
                                 4.4455382718708116e-10,
                                 2.5678435993488206e-11 };
    const Value shifted = x + shift;
    const Value r = x - (shifted - shift); // exact: x is within half of its nearest integer
    Value sum = Value {} + terms[12];
    for (int i = 11; i >= 0; --i)
        multiplyAdd (sum, sum, r, Value {} + terms[i]);
    const Bits power = ((Bits) shifted - (Bits) (Value {} + shift) + 1023) << 52;
    x = sum * (Value) power;
}
} // namespace

void sanitise (Settings& s) noexcept
{
    const Settings d;
    s.rate = dsp::dynamics::sanitised (s.rate, d.rate, { 0.02, 10.0 });
    s.depth = dsp::dynamics::sanitised (s.depth, d.depth, { 0.0, 1.0 });
    s.feedback = dsp::dynamics::sanitised (s.feedback, d.feedback, { -0.95, 0.95 });
    s.centre = dsp::dynamics::sanitised (s.centre, d.centre, { 80.0, 6000.0 });
    s.spread = dsp::dynamics::sanitised (s.spread, d.spread, { 0.0, 1.0 });
    s.mix = dsp::dynamics::sanitised (s.mix, d.mix, { 0.0, 1.0 });
    s.output = dsp::dynamics::sanitised (s.output, d.output, { -18.0, 6.0 });
    s.tempo = dsp::dynamics::sanitised (s.tempo, d.tempo, { 30.0, 300.0 });
    s.stages = std::clamp (s.stages, 0, 3);
    s.mode = std::clamp (s.mode, 0, 3);
    s.shape = std::clamp (s.shape, 0, 3);
    s.division = std::clamp (s.division, 0, 4);
}

double beatsPerCycle (int division) noexcept
{
    using dsp::TempoModulator;
    return TempoModulator::divisionBeats[std::clamp (division, 0, TempoModulator::divisionCount - 1)];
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
    Settings next = settings;
    sanitise (next);
    // The same targets again leave settled glides settled: a step would change no bit. Bits, not
    // values, since a glide onto +0 moves a -0.
    const auto sameBits = [&] (auto... fields)
    { return ((std::memcmp (&(next.*fields), &(targets.*fields), sizeof (next.*fields)) == 0) && ...); };
    settled = settled && sameBits (&Settings::rate, &Settings::depth, &Settings::feedback, &Settings::centre,
                                   &Settings::spread, &Settings::mix, &Settings::output, &Settings::tempo,
                                   &Settings::stages, &Settings::mode, &Settings::shape, &Settings::division,
                                   &Settings::sync);
    targets = next;
}

void Engine::prepare (double rate) noexcept
{
    sampleRate = dsp::dynamics::sanitiseSampleRate (rate);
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

template <int shape>
CORVANE_DSP_INLINE double Engine::lfoValue (double offset, int chain) const noexcept
{
    const double p = offset + phase + 0.5 * chain;
    // p stays below 2.25 (the phase below 1, the offset at most 0.75): std::floor there without
    // the library call the baseline makes.
    const double whole = p < 0.0 || p >= 3.0 ? std::floor (p) : p >= 2.0 ? 2.0 : p >= 1.0 ? 1.0 : 0.0;
    const double frac = p - whole;
    if constexpr (shape == 1)
        return 1.0 - 4.0 * std::abs (frac - 0.5);
    else if constexpr (shape == 2)
        return frac < 0.5 ? 1.0 : -1.0;
    else if constexpr (shape == 3)
        // Held for a cycle of the chain's own shifted phase.
        return dsp::splitMixUnit (cycles + (std::uint64_t) (std::int64_t) whole) * 2.0 - 1.0;
    else
        return frac;
}

void Engine::advance (Frame& into) noexcept
{
    // Settled before this step, the glides hold the values the sample before was made of, so
    // what follows only from them (the reach, the phase step) is already made.
    const bool held = settled;
    glide();
    const double wModern = modeWeights[1], wWide = modeWeights[3];

    // The pairs sit at -/+ k/6 of the spread's reach around the sweep; r^k is one power a pair.
    // Once the glides settle the reach stops moving, and so do the ratios.
    const double reach = held ? ratioReach : 1.5 * smoothed.spread * (1.0 + 0.5 * wModern) / 6.0;
    if (reach != ratioReach)
    {
        ratioReach = reach;
        const double r = std::exp2 (reach);
        double power = 1.0;
        for (int k = 0; k < maximumStages / 2; ++k)
        {
            power *= r;
            // Each ratio twice: a lane pair is one stage of a channel's two chains.
            ratios[(size_t) (4 * k)] = ratios[(size_t) (4 * k + 1)] = 1.0 / power;
            ratios[(size_t) (4 * k + 2)] = ratios[(size_t) (4 * k + 3)] = power;
        }
    }
    // Settled glides leave the ratios as they are to the end of the stretch.
    into.ownRatios = !settled;
    if (into.ownRatios)
        into.ratios = ratios;

    into.centre = smoothed.centre;
    into.sweepDepth = 2.0 * smoothed.depth;
    if (smoothed.output != gainLevel)
    {
        gainLevel = smoothed.output;
        gain = dsp::dynamics::dbToGain (gainLevel, dsp::dynamics::DbForm::pow);
    }
    into.stageWeights = stageWeights;
    into.feedback = smoothed.feedback;
    into.mix = smoothed.mix;
    into.gain = gain;
    into.biPhase = modeWeights[2];
    into.wide = wWide;

    if (!held)
        phaseStep = smoothed.rate / sampleRate;
}

template <int shape>
CORVANE_DSP_INLINE void Engine::step (Frame& into) noexcept
{
    // Chains in the order left A, left B, right A, right B; without an offset the right channel's
    // phase, and so its value, is the left's. Made in locals, so the frame's stores do not make
    // the phase be read again.
    const double offset = 0.5 * modeWeights[3] + 0.25 * modeWeights[1];
    const bool ownRight = offset != 0.0;
    double values[4];
    for (int l = 0; l < 2; ++l)
    {
        values[l] = lfoValue<shape> (0.0, l);
        values[2 + l] = ownRight ? lfoValue<shape> (offset, l) : values[l];
    }
    std::memcpy (into.sweep.data(), values, sizeof values);
    into.ownRight = ownRight;
    phase += phaseStep;
    if (phase >= 1.0)
    {
        ++cycles;
        phase -= 1.0;
    }
}

/** Two or four lanes of the sweep's work: the frequencies, coefficients and chains. The two-lane
    form does the scalar operations in their order; the four-lane form fuses its multiply-adds.
    fields is the frame that holds a sample's settings: its own, or in a stretch of settled glides
    the stretch's first. */
struct Engine::Kernels
{
    template <typename Lanes>
    static constexpr int width = (int) (sizeof (Lanes) / sizeof (double));

    /** A stretch's signals channel by channel, and the settings its outputs are mixed with. */
    struct Stretch
    {
        alignas (32) double dry[2][stretch], wet[2][stretch];
        alignas (32) double wide[stretch], mix[stretch], gain[stretch];
    };

    template <typename Lanes>
    static CORVANE_DSP_INLINE void load (Lanes& v, const double* from) noexcept
    {
        std::memcpy (&v, from, sizeof v);
    }

    /** A row of the four chains' coefficients for each stage in a register of a channel's two
        chains' stages side by side, the right channel's the same as the left's. */
    static CORVANE_DSP_INLINE void storeBoth (double* row, const Double2& pair) noexcept
    {
        std::memcpy (row, &pair, sizeof pair);
        std::memcpy (row + 2, &pair, sizeof pair);
    }

    static CORVANE_DSP_INLINE void storeBoth (double* row, const Double4& pairs) noexcept
    {
        // One store a row, so the chains' load of it is forwarded from the store.
        const Double4 first = __builtin_shufflevector (pairs, pairs, 0, 1, 0, 1);
        const Double4 second = __builtin_shufflevector (pairs, pairs, 2, 3, 2, 3);
        std::memcpy (row, &first, sizeof first);
        std::memcpy (row + 4, &second, sizeof second);
    }

    /** Each channel's input in its two chains' lanes. */
    static CORVANE_DSP_INLINE void spread (Double2 (&z)[2], double left, double right) noexcept
    {
        z[0] = Double2 {} + left;
        z[1] = Double2 {} + right;
    }

    static CORVANE_DSP_INLINE void spread (Double4 (&z)[1], double left, double right) noexcept
    {
        z[0] = Double4 { left, left, right, right };
    }

    /** std::max's and std::min's choices, lane by lane (neither value is ever a NaN here). */
    static CORVANE_DSP_INLINE void clamp (Double2& v, double low, double high) noexcept
    {
        v = (Double2) _mm_min_pd (_mm_max_pd ((__m128d) v, _mm_set1_pd (low)), _mm_set1_pd (high));
    }

#if CORVANE_DSP_WIDE
    // Not forced inline: it may only be inlined once its caller sits inside the AVX2 function.
    static CORVANE_DSP_TARGET_AVX2 inline void clamp (Double4& v, double low, double high) noexcept
    {
        v = (Double4) _mm256_min_pd (_mm256_max_pd ((__m256d) v, _mm256_set1_pd (low)),
                                     _mm256_set1_pd (high));
    }
#endif

    /** The largest of two, lane by lane, as std::max (no NaN reaches a peak). */
    static CORVANE_DSP_INLINE void raise (double& peak, double v) noexcept
    {
        peak = std::max (peak, v);
    }

    static CORVANE_DSP_INLINE void raise (Double2& peak, const Double2& v) noexcept
    {
        peak = (Double2) _mm_max_pd ((__m128d) peak, (__m128d) v);
    }

#if CORVANE_DSP_WIDE
    static CORVANE_DSP_TARGET_AVX2 inline void raise (Double4& peak, const Double4& v) noexcept
    {
        peak = (Double4) _mm256_max_pd ((__m256d) peak, (__m256d) v);
    }
#endif

    /** Floats in and out of one value or a register's lanes. */
    static CORVANE_DSP_INLINE void loadFloats (double& v, const float* from) noexcept
    {
        v = (double) *from;
    }

    static CORVANE_DSP_INLINE void loadFloats (Double2& v, const float* from) noexcept
    {
        Float2 f;
        std::memcpy (&f, from, sizeof f);
        v = __builtin_convertvector(f, Double2);
    }

    static CORVANE_DSP_INLINE void loadFloats (Double4& v, const float* from) noexcept
    {
        Float4 f;
        std::memcpy (&f, from, sizeof f);
        v = __builtin_convertvector(f, Double4);
    }

    static CORVANE_DSP_INLINE void storeFloats (float* to, double v) noexcept
    {
        *to = (float) v;
    }

    static CORVANE_DSP_INLINE void storeFloats (float* to, const Double2& v) noexcept
    {
        const Float2 f = __builtin_convertvector(v, Float2);
        std::memcpy (to, &f, sizeof f);
    }

    static CORVANE_DSP_INLINE void storeFloats (float* to, const Double4& v) noexcept
    {
        const Float4 f = __builtin_convertvector(v, Float4);
        std::memcpy (to, &f, sizeof f);
    }

    /** The peak raised to the magnitude of v. */
    static CORVANE_DSP_INLINE void raiseTo (double& peak, double v) noexcept
    {
        raise (peak, std::abs (v));
    }

    template <typename Lanes>
    static CORVANE_DSP_INLINE void raiseTo (Lanes& peak, const Lanes& v) noexcept
    {
        using Mask = decltype (v == v);
        raise (peak, (Lanes) ((Mask) v & (Mask {} + 0x7fffffffffffffffll)));
    }

    /** A non-finite sample as 0. */
    static CORVANE_DSP_INLINE void cleaned (double& v) noexcept
    {
        if (!std::isfinite (v))
            v = 0.0;
    }

    template <typename Lanes>
    static CORVANE_DSP_INLINE void cleaned (Lanes& v) noexcept
    {
        // v - v is 0 exactly where v is finite.
        v = (Lanes) ((decltype (v == v)) v & ((v - v) == Lanes {}));
    }

    /** A value or a register's lanes of doubles to memory, as load takes them from it. */
    template <typename Value>
    static CORVANE_DSP_INLINE void store (double* to, const Value& v) noexcept
    {
        std::memcpy (to, &v, sizeof v);
    }

    /** The dry input of a stretch's samples from at, one or a register's worth: non-finite
        samples as 0, in mono the right the left, and the input peak raised. */
    template <typename Value>
    static CORVANE_DSP_INLINE void dryOf (const float* left, const float* right, int at, Stretch& s,
                                          Value& peak) noexcept
    {
        Value l, r;
        loadFloats (l, left + at);
        cleaned (l);
        r = l;
        if (right != nullptr)
        {
            loadFloats (r, right + at);
            cleaned (r);
        }
        store (s.dry[0] + at % stretch, l);
        store (s.dry[1] + at % stretch, r);
        raiseTo (peak, l);
        raiseTo (peak, r);
    }

    /** The outputs of a stretch's samples from at, one or a register's worth, from their dry and
        wet signals, and the output peak raised. */
    template <typename Value>
    static CORVANE_DSP_INLINE void outputOf (float* left, float* right, int at, const Stretch& s,
                                             bool bypassed, Value& peak) noexcept
    {
        const int n = at % stretch;
        Value xl, xr, a, b, wide, mix, gain;
        load (xl, s.dry[0] + n);
        load (xr, s.dry[1] + n);
        load (a, s.wet[0] + n);
        load (b, s.wet[1] + n);
        load (wide, s.wide + n);
        load (mix, s.mix + n);
        load (gain, s.gain + n);
        const Value mid = (a + b) * 0.5;
        const Value side = (a - b) * 0.5 * (1.0 + 0.5 * wide);
        const Value wetL = mid + side, wetR = mid - side;
        Value outL = xl, outR = xr;
        if (!bypassed)
        {
            outL = (xl * (1.0 - mix) + wetL * mix) * gain;
            outR = (xr * (1.0 - mix) + wetR * mix) * gain;
        }
        raiseTo (peak, outL);
        raiseTo (peak, outR);
        storeFloats (left + at, outL);
        if (right != nullptr)
            storeFloats (right + at, outR);
    }

    /** A sample's sweep exponents from the LFO's raw values, through the LFO's glide, in the frame. */
    template <typename Lanes>
    static CORVANE_DSP_INLINE void glideOf (Engine& e, Lanes (&lfo)[4 / width<Lanes>], Frame& frame,
                                            const Frame& fields) noexcept
    {
        for (int k = 0; k < 4 / width<Lanes>; ++k)
        {
            Lanes value;
            load (value, frame.sweep.data() + k * width<Lanes>);
            multiplyAdd (lfo[k], value - lfo[k], Lanes {} + e.smoothing, lfo[k]);
            store (frame.sweep.data() + k * width<Lanes>, fields.sweepDepth * lfo[k]);
        }
    }

    /** A sample's sweep frequencies from its exponents, in the frame; whether the right channel's
        sweep is the left's. */
    template <typename Lanes, typename Bits>
    static CORVANE_DSP_INLINE void frequenciesOf (Frame& frame, const Frame& fields) noexcept
    {
        constexpr int lanes = width<Lanes>, registers = 4 / lanes;
        Lanes f[registers];
        for (int k = 0; k < registers; ++k)
            load (f[k], frame.sweep.data() + k * lanes);
        bool same = true;
        for (int c = 0; c < 2; ++c)
            same = same && f[0][c] == f[(2 + c) / lanes][(2 + c) % lanes];
        frame.sameSweeps = same;
        for (int k = 0; k < registers; ++k)
        {
            if (k > 0 && same)
                f[k] = f[0];
            else
            {
                exp2Near<Lanes, Bits> (f[k]);
                f[k] = fields.centre * f[k];
            }
            std::memcpy (frame.sweep.data() + k * lanes, &f[k], sizeof f[k]);
        }
    }

    /** A sample's coefficients: each stage's frequency clamped to 20 .. top, then the quarter-turn
        tangent. When the right channel's sweep is the left's, its coefficients are copied. Made
        stage by stage, so they can be woven into the chains of the sample before. */
    template <typename Lanes>
    struct Coefficients
    {
        static constexpr int lanes = width<Lanes>, registers = 4 / lanes;
        const double top, scale;
        const double* ratios;
        const double* sweep;
        double* out;
        bool same;

        CORVANE_DSP_INLINE Coefficients (const Engine& e, Frame& frame, const Frame& fields) noexcept
            : top (0.45 * e.sampleRate)
            , scale (pi / e.sampleRate)
            , ratios (fields.ownRatios ? fields.ratios.data() : e.ratios.data())
            , sweep (frame.sweep.data())
            , out (frame.coefficients.data())
            , same (frame.sameSweeps)
        {
        }

        /** The coefficients due once stage j's are made: with matching sweeps, the left's two
            chains' stages in lane pairs, so a register may hold two stages. */
        CORVANE_DSP_INLINE void stage (int j) const noexcept
        {
            if (same)
            {
                constexpr int together = lanes / 2;
                if ((j + 1) % together != 0)
                    return;
                const int first = j + 1 - together;
                Lanes f, a;
                load (f, sweep);
                load (a, ratios + 2 * first);
                a = f * a;
                tangentOf (a);
                storeBoth (out + 4 * first, a);
                return;
            }
            for (int k = 0; k < registers; ++k)
            {
                Lanes a;
                load (a, sweep + k * lanes);
                a = a * ratios[2 * j];
                tangentOf (a);
                std::memcpy (out + 4 * j + k * lanes, &a, sizeof a);
            }
        }

        CORVANE_DSP_INLINE void tangentOf (Lanes& a) const noexcept { tangentOf (a, top, scale); }

        static CORVANE_DSP_INLINE void tangentOf (Lanes& a, double top, double scale) noexcept
        {
            clamp (a, 20.0, top);
            multiplyAdd (a, Lanes {} + scale, a, Lanes {} - pi / 4.0);
            tanQuarter (a);
        }
    };

    template <typename Lanes>
    static CORVANE_DSP_INLINE void coefficients (const Engine& e, Frame& frame) noexcept
    {
        const Coefficients<Lanes> next (e, frame, frame);
        for (int j = 0; j < maximumStages; ++j)
            next.stage (j);
    }

    /** Whether a settled stretch's sweep is smooth: a sine LFO, slow and shallow enough that the
        cubic below stays near a rounding of the output (its error
        grows as the fourth power of the phase step times the depth), with no stage frequency
        able to reach a clamp (the glided LFO stays within -1 .. 1). */
    static bool smoothSweep (const Engine& e, const Frame& first) noexcept
    {
        if (e.targets.shape != 0 || e.phaseStep * first.sweepDepth > 1e-4)
            return false;
        const double reach = std::exp2 (first.sweepDepth);
        const double lowest = first.centre / reach * e.ratios[4 * (maximumStages / 2 - 1)];
        const double highest = first.centre * reach * e.ratios[4 * (maximumStages / 2 - 1) + 2];
        return lowest > 20.0 * 1.001 && highest < 0.45 * e.sampleRate * 0.999;
    }

    /** The smaller of two, lane by lane (no NaN reaches a sweep). */
    static CORVANE_DSP_INLINE void lower (Double2& v, const Double2& by) noexcept
    {
        v = (Double2) _mm_min_pd ((__m128d) v, (__m128d) by);
    }

#if CORVANE_DSP_WIDE
    static CORVANE_DSP_TARGET_AVX2 inline void lower (Double4& v, const Double4& by) noexcept
    {
        v = (Double4) _mm256_min_pd ((__m256d) v, (__m256d) by);
    }
#endif

    /** Whether a settled sine sweep's stretch, its frames holding the sweep's exponents, is smooth
        enough for cubics in its exponent, and if so the cubics. Through four Chebyshev nodes the
        cubic is off by at most max |a''''| h^4 / 192, h the half range of the exponent: a'''' (in
        the exponent) grows steeply towards the top of the band, so its bound follows the highest
        stage. Within 1e-13, and no stage able to reach a clamp, else the exact coefficients. */
    template <typename Lanes, typename Bits>
    static CORVANE_DSP_INLINE bool fitted (const Engine& e, int length, const Frame& fields, bool paired,
                                           Cubics& into) noexcept
    {
        constexpr int lanes = width<Lanes>, registers = 4 / lanes;
        Lanes low[registers], high[registers];
        for (int k = 0; k < registers; ++k)
        {
            load (low[k], e.frames[0].sweep.data() + k * lanes);
            high[k] = low[k];
        }
        for (int n = 1; n < length; ++n)
            for (int k = 0; k < registers; ++k)
            {
                Lanes u;
                load (u, e.frames[(size_t) n].sweep.data() + k * lanes);
                lower (low[k], u);
                raise (high[k], u);
            }
        const double top = 0.45 * e.sampleRate;
        const double lowestRatio = e.ratios[4 * (maximumStages / 2 - 1)];
        const double highestRatio = e.ratios[4 * (maximumStages / 2 - 1) + 2];
        double half = 0.0, highest = 0.0;
        for (int k = 0; k < registers; ++k)
        {
            Lanes bottom = low[k], peak = high[k];
            exp2Near<Lanes, Bits> (bottom);
            exp2Near<Lanes, Bits> (peak);
            for (int i = 0; i < lanes; ++i)
            {
                if (fields.centre * bottom[i] * lowestRatio <= 20.0 * 1.001 ||
                    fields.centre * peak[i] * highestRatio >= top * 0.999)
                    return false;
                half = std::max (half, 0.5 * (high[k][i] - low[k][i]));
                highest = std::max (highest, fields.centre * peak[i] * highestRatio);
            }
        }
        const double w = pi * highest / e.sampleRate;
        const double fourth = w <= 0.5 ? 0.3 : w <= 0.75 ? 1.4 : w <= 1.0 ? 5.7 : 75.0;
        if (fourth * half * half * half * half / 192.0 > 1e-13)
            return false;

        // The nodes at t = cos ((2i + 1) pi / 8), their frequencies, then stage by stage the
        // cubic through them in the monomial form. Paired, the right channel's chains are the
        // left's, so a register holds two stages of the left's: the ratios' own layout.
        constexpr double c1 = 0.92387953251128675613, c3 = 0.38268343236508977173;
        constexpr double nodes[4] = { c1, c3, -c3, -c1 };
        const double scale = pi / e.sampleRate;
        for (int k = 0; k < registers; ++k)
        {
            const Lanes centre = (high[k] + low[k]) * 0.5, range = (high[k] - low[k]) * 0.5;
            Lanes frequency[4];
            for (int i = 0; i < 4; ++i)
            {
                multiplyAdd (frequency[i], range, Lanes {} + nodes[i], centre);
                exp2Near<Lanes, Bits> (frequency[i]);
                frequency[i] = fields.centre * frequency[i];
            }
            for (int i = 0; i < lanes; ++i)
            {
                // A sweep that holds still is its constant term.
                const double slope = range[i] > 1e-200 ? 1.0 / range[i] : 0.0;
                into.slope[k * lanes + i] = slope;
                into.offset[k * lanes + i] = -centre[i] * slope;
            }
            const int rows = paired ? maximumStages / 2 : maximumStages;
            for (int j = 0; j < rows; ++j)
            {
                Lanes ratio = Lanes {} + e.ratios[(size_t) (2 * j)], v[4];
                if (paired)
                    load (ratio, e.ratios.data() + 4 * j);
                for (int i = 0; i < 4; ++i)
                {
                    v[i] = frequency[i] * ratio;
                    Coefficients<Lanes>::tangentOf (v[i], top, scale);
                }
                const Lanes sum = v[0] + v[3], difference = v[0] - v[3];
                const Lanes innerSum = v[1] + v[2], innerDifference = v[1] - v[2];
                constexpr double root = 0.70710678118654752440;
                const Lanes terms[4] = { (sum + innerSum) * 0.25 - (sum - innerSum) * (0.5 * root),
                                         difference * (0.5 * c1 - 1.5 * c3) +
                                             innerDifference * (0.5 * c3 + 1.5 * c1),
                                         (sum - innerSum) * root,
                                         difference * (2.0 * c3) - innerDifference * (2.0 * c1) };
                for (int p = 0; p < 4; ++p)
                    store (into.terms[j][p] + k * lanes, terms[p]);
            }
        }
        return true;
    }

    /** A register of a stretch's coefficients at t from its cubics. */
    template <typename Lanes>
    static CORVANE_DSP_INLINE void cubicAt (Lanes& a, const Cubics& cubics, const Lanes& t, int j,
                                            int k) noexcept
    {
        constexpr int lanes = width<Lanes>;
        Lanes term;
        load (a, cubics.terms[j][3] + k * lanes);
        for (int p = 2; p >= 0; --p)
        {
            load (term, cubics.terms[j][p] + k * lanes);
            multiplyAdd (a, a, t, term);
        }
    }

    /** A register of a smooth sweep's coefficients at n from the exact ones at n - 5, n - 3,
        n - 1 and n + 1 (the nodes), by the cubic through them: off by 5/8 of the fourth
        derivative along the samples. */
    template <typename Lanes>
    static CORVANE_DSP_INLINE void cubic (Lanes& sum, const double* const* nodes, int at) noexcept
    {
        Lanes x;
        load (x, nodes[3] + at);
        sum = x * (5.0 / 16.0);
        load (x, nodes[2] + at);
        multiplyAdd (sum, x, Lanes {} + 15.0 / 16.0, sum);
        load (x, nodes[1] + at);
        multiplyAdd (sum, x, Lanes {} - 5.0 / 16.0, sum);
        load (x, nodes[0] + at);
        multiplyAdd (sum, x, Lanes {} + 1.0 / 16.0, sum);
    }

    /** One sample through the four chains (two lanes a register or four), their stage-weighted
        sums out in chain order. Between nodes, the sample's coefficients are their cubic. */
    template <typename Lanes, bool between = false>
    static CORVANE_DSP_INLINE void chains (Engine& e, const double* inputs, const Frame& frame,
                                           const Frame& fields, double* sums, const Coefficients<Lanes>* next,
                                           const double* const* nodes = nullptr) noexcept
    {
        constexpr int lanes = width<Lanes>, registers = 4 / lanes;
        Lanes z[registers], sum[registers] {};
        spread (z, inputs[0], inputs[1]);
        double* m = e.memories.data();
        const double* a = frame.coefficients.data();
#pragma GCC unroll 12
        for (int j = 0; j < maximumStages; ++j)
        {
            for (int k = 0; k < registers; ++k)
            {
                const int at = 4 * j + lanes * k;
                Lanes aj, mj;
                if constexpr (between)
                    cubic (aj, nodes, at);
                else
                    load (aj, a + at);
                load (mj, m + at);
                Lanes y;
                multiplyAdd (y, aj, z[k], mj);
                clamp (y, -16.0, 16.0);
                // |z| and |y| are at most 16 and |a| below 1, so z - a y, rounded once or
                // twice, stays within the memory's bound of 32: its clamp would never act.
                multiplySubtract (mj, aj, y, z[k]);
                std::memcpy (m + at, &mj, sizeof mj);
                z[k] = y;
            }
            // Work for the processor while this stage's results are on their way.
            if (next != nullptr)
                next->stage (j);
            const int tap = tapAfter (j);
            if (tap >= 0)
            {
                // A sum that starts at +0 never becomes -0, so adding a zero weight's term changes
                // no bit; leaving it out keeps the unused stages off the feedback's path.
                const double w = fields.stageWeights[(std::size_t) tap];
                if (w != 0.0)
                    for (int k = 0; k < registers; ++k)
                        multiplyAdd (sum[k], z[k], Lanes {} + w, sum[k]);
            }
        }
        // Lane by lane, not through memory: the feedback waits on these.
        for (int k = 0; k < registers; ++k)
            for (int i = 0; i < lanes; ++i)
                sums[k * lanes + i] = sum[k][i];
    }

    /** A smooth stretch through the four chains in one register, the coefficients from its
        cubics: the chains' operations as chains<> does them, the stage sums up to the last tap
        with a weight (a zero weight's term changes no bit), the feedback kept in lanes. Unbounded,
        the stages go unclamped and their squares are summed instead: a sum of at most 16^2 in
        every sample means no stage reached its bound, so the clamps would have changed no bit;
        it answers whether that held. */
    template <typename Lanes, int lastTap, bool biPhase, bool bounded, bool paired>
    static CORVANE_DSP_INLINE bool cubicChains (Engine& e, const Frame& fields, Stretch& s,
                                                int length) noexcept
    {
        double* m = e.memories.data();
        const Cubics& cubics = e.cubics;
        Lanes slope, offset, weights[4], loudest {};
        load (slope, cubics.slope);
        load (offset, cubics.offset);
        for (int tap = 0; tap < 4; ++tap)
            weights[tap] = Lanes {} + fields.stageWeights[(size_t) tap];
        const Lanes feedback = Lanes {} + fields.feedback, half = Lanes {} + 0.5 * fields.biPhase;
        Lanes wet = { e.feedbackMemory[0], e.feedbackMemory[0], e.feedbackMemory[1], e.feedbackMemory[1] };
        for (int n = 0; n < length; ++n)
        {
            Lanes z = { s.dry[0][n], s.dry[0][n], s.dry[1][n], s.dry[1][n] }, u, t, sum {}, energy {}, two;
            multiplyAdd (z, feedback, wet, z);
            clamp (z, -4.0, 4.0);
            load (u, e.frames[(size_t) n].sweep.data());
            multiplyAdd (t, u, slope, offset);
#pragma GCC unroll 12
            for (int j = 0; j < maximumStages; ++j)
            {
                Lanes a, mj, y;
                if constexpr (paired)
                {
                    // Two stages a register: each row is its pair of lanes twice.
                    if (j % 2 == 0)
                        cubicAt (two, cubics, t, j / 2, 0);
                    a = j % 2 == 0 ? __builtin_shufflevector (two, two, 0, 1, 0, 1)
                                   : __builtin_shufflevector (two, two, 2, 3, 2, 3);
                }
                else
                    cubicAt (a, cubics, t, j, 0);
                load (mj, m + 4 * j);
                multiplyAdd (y, a, z, mj);
                if constexpr (bounded)
                    clamp (y, -16.0, 16.0);
                else
                    multiplyAdd (energy, y, y, energy);
                multiplySubtract (mj, a, y, z);
                store (m + 4 * j, mj);
                z = y;
                const int tap = tapAfter (j);
                if (tap >= 0 && tap <= lastTap)
                    multiplyAdd (sum, z, weights[tap], sum);
            }
            raise (loudest, energy);
            // Each channel's chain A, and with Bi-Phase its blend towards B, in both its lanes.
            wet = __builtin_shufflevector (sum, sum, 0, 0, 2, 2);
            if constexpr (biPhase)
                multiplyAdd (wet, __builtin_shufflevector (sum, sum, 1, 1, 3, 3) - wet, half, wet);
            s.wet[0][n] = wet[0];
            s.wet[1][n] = wet[2];
        }
        e.feedbackMemory = { wet[0], wet[2] };
        for (int n = 0; n < length; ++n)
        {
            s.wide[n] = fields.wide;
            s.mix[n] = fields.mix;
            s.gain[n] = fields.gain;
        }
        return std::max (std::max (loudest[0], loudest[1]), std::max (loudest[2], loudest[3])) <= 256.0;
    }

    /** cubicChains for the stretch's settings. */
    template <typename Lanes, bool bounded, bool paired>
    static CORVANE_DSP_INLINE bool cubicChains (Engine& e, const Frame& fields, Stretch& s,
                                                int length) noexcept
    {
        int lastTap = 0;
        for (int tap = 0; tap < 4; ++tap)
            if (fields.stageWeights[(size_t) tap] != 0.0)
                lastTap = tap;
        const bool biPhase = fields.biPhase != 0.0;
        switch (lastTap + 4 * biPhase)
        {
            case 0:
                return cubicChains<Lanes, 0, false, bounded, paired> (e, fields, s, length);
            case 1:
                return cubicChains<Lanes, 1, false, bounded, paired> (e, fields, s, length);
            case 2:
                return cubicChains<Lanes, 2, false, bounded, paired> (e, fields, s, length);
            case 3:
                return cubicChains<Lanes, 3, false, bounded, paired> (e, fields, s, length);
            case 4:
                return cubicChains<Lanes, 0, true, bounded, paired> (e, fields, s, length);
            case 5:
                return cubicChains<Lanes, 1, true, bounded, paired> (e, fields, s, length);
            case 6:
                return cubicChains<Lanes, 2, true, bounded, paired> (e, fields, s, length);
            default:
                return cubicChains<Lanes, 3, true, bounded, paired> (e, fields, s, length);
        }
    }

    /** A smooth stretch's chains, unbounded where no stage reaches its bound; else again from the
        stretch's start, bounded. */
    template <typename Lanes, bool paired>
    static CORVANE_DSP_INLINE void cubicChains (Engine& e, const Frame& fields, Stretch& s,
                                                int length) noexcept
    {
        const auto memories = e.memories;
        const auto feedback = e.feedbackMemory;
        if (cubicChains<Lanes, false, paired> (e, fields, s, length))
            return;
        e.memories = memories;
        e.feedbackMemory = feedback;
        cubicChains<Lanes, true, paired> (e, fields, s, length);
    }

    template <typename Lanes>
    static CORVANE_DSP_INLINE void cubicChains (Engine& e, const Frame& fields, bool paired, Stretch& s,
                                                int length) noexcept
    {
        if (paired)
            cubicChains<Lanes, true> (e, fields, s, length);
        else
            cubicChains<Lanes, false> (e, fields, s, length);
    }

    /** The sine of each frame's LFO phases in one pass; without an offset the right channel's
        are the left's. With halves, a chain B's phase is its chain A's plus half a turn, so its
        sine is A's negated: within a rounding of its own, and half the sines. */
    template <bool halves>
    static void sines (Engine& e, int length) noexcept
    {
        constexpr int stride = halves ? 2 : 1;
        double* phases = e.phases.data();
        int count = 0;
        for (int n = 0; n < length; ++n)
        {
            const Frame& frame = e.frames[(size_t) n];
            const int chains = frame.ownRight ? 4 : 2;
            for (int c = 0; c < chains; c += stride)
                phases[count++] = frame.sweep[(size_t) c];
        }
        dsp::sinesOfTurns (phases, count);
        count = 0;
        for (int n = 0; n < length; ++n)
        {
            Frame& frame = e.frames[(size_t) n];
            const int chains = frame.ownRight ? 4 : 2;
            for (int c = 0; c < chains; c += stride)
            {
                const double value = phases[count++];
                frame.sweep[(size_t) c] = value;
                if (halves)
                    frame.sweep[(size_t) c + 1] = -value;
            }
            if (!frame.ownRight)
            {
                frame.sweep[2] = frame.sweep[0];
                frame.sweep[3] = frame.sweep[1];
            }
        }
    }

    /** A settled stretch's sine LFO on the four-lane form, through its glide to the sweep's
        exponents, in one pass. The phase steps as step<0> steps it, in a local; the sines of
        chain A (and of the right channel's A where its phase differs) turn through the stretch by
        the step's rotation, within a few roundings of taking each again, and chain B's are A's
        negated as in sines<true>. Whether the right channel's sweep is the left's throughout. */
    template <typename Lanes>
    static CORVANE_DSP_INLINE bool settledSines (Engine& e, Lanes (&lfo)[1], int length) noexcept
    {
        e.advance (e.frames[0]);
        const double offset = 0.5 * e.modeWeights[3] + 0.25 * e.modeWeights[1];
        // Without an offset the right channel's values are the left's, so its glided LFO stays
        // the left's bit for bit once it is.
        const bool paired = offset == 0.0 && lfo[0][2] == lfo[0][0] && lfo[0][3] == lfo[0][1];
        const double step = e.phaseStep;
        // The phase is below 1, so chain A's is its own fraction.
        const double right = offset + e.phase + 0.0;
        const auto wrapped = [] (double p) { return p - (p >= 1.0 ? 1.0 : 0.0); };
        double turns[] = {
            e.phase,    wrapped (e.phase + 0.25), wrapped (right), wrapped (wrapped (right) + 0.25), step,
            step + 0.25
        };
        dsp::sinesOfTurns (turns, 6);
        Lanes turning, spin = Lanes {} + turns[5], skew = { turns[4], -turns[4], turns[4], -turns[4] };
        load (turning, turns);
        double phase = e.phase;
        for (int n = 0; n < length; ++n)
        {
            phase += step;
            if (phase >= 1.0)
            {
                ++e.cycles;
                phase -= 1.0;
            }
        }
        e.phase = phase;
        const Lanes smoothing = Lanes {} + e.smoothing, depth = Lanes {} + e.frames[0].sweepDepth;
        using Mask = decltype (turning == turning);
        const Mask negated = { 0, (long long) 0x8000000000000000ull, 0, (long long) 0x8000000000000000ull };
        for (int n = 0; n < length; ++n)
        {
            // Lanes of sine and cosine: A's sine in A's lanes, negated in B's.
            const Lanes value =
                (Lanes) ((Mask) __builtin_shufflevector (turning, turning, 0, 0, 2, 2) ^ negated);
            multiplyAdd (lfo[0], value - lfo[0], smoothing, lfo[0]);
            store (e.frames[(size_t) n].sweep.data(), depth * lfo[0]);
            const Lanes swapped = __builtin_shufflevector (turning, turning, 1, 0, 3, 2);
            turning = turning * spin;
            multiplyAdd (turning, swapped, skew, turning);
        }
        return paired;
    }

    /** A stretch's glides, settings and LFO steps, the shape's form of the LFO chosen once. */
    template <int shape>
    static CORVANE_DSP_INLINE void steps (Engine& e, int length, bool held) noexcept
    {
        for (int n = 0; n < length; ++n)
        {
            if (n == 0 || !held)
                e.advance (e.frames[(size_t) n]);
            e.step<shape> (e.frames[(size_t) n]);
        }
    }

    template <typename Lanes, typename Bits>
    static CORVANE_DSP_INLINE void render (Engine& e, float* left, float* right, int count,
                                           bool bypassed) noexcept
    {
        constexpr int registers = 4 / width<Lanes>;
        Lanes lfo[registers];
        std::memcpy (lfo, e.lfo.data(), sizeof lfo);
        for (int start = 0; start < count; start += stretch)
        {
            // The sweep never waits on the audio, so a stretch of its LFO and frequencies is made
            // first, many samples at a time; each sample's coefficients are then made while the
            // sample before's chains wait on their feedback.
            const int length = std::min (stretch, count - start);
            // Glides settled now stay settled to the end of the block: the stretch's settings are
            // its first frame's.
            const bool held = e.settled;
            const Frame& first = e.frames[0];
            bool paired = false;
            if constexpr (width<Lanes> == 4)
                if (held && e.targets.shape == 0)
                    paired = settledSines (e, lfo, length);
            if (width<Lanes> != 4 || !held || e.targets.shape != 0)
            {
                switch (e.targets.shape)
                {
                    case 1:
                        steps<1> (e, length, held);
                        break;
                    case 2:
                        steps<2> (e, length, held);
                        break;
                    case 3:
                        steps<3> (e, length, held);
                        break;
                    default:
                        steps<0> (e, length, held);
                        break;
                }
                if (e.targets.shape == 0)
                    sines<width<Lanes> == 4> (e, length);
                for (int n = 0; n < length; ++n)
                    glideOf (e, lfo, e.frames[(size_t) n], held ? first : e.frames[(size_t) n]);
            }
            // A settled sine sweep smooth enough takes its coefficients from cubics in the sweep's
            // exponent; the last frame keeps its coefficients for leftCoefficient. A few samples
            // are cheaper exactly than through a fit.
            Cubics& cubics = e.cubics;
            const bool cubic = width<Lanes> == 4 && held && e.targets.shape == 0 && length >= 8 &&
                               fitted<Lanes, Bits> (e, length, first, paired, cubics);
            e.lastFrame = length - 1;
            if (cubic)
            {
                Frame& last = e.frames[(size_t) e.lastFrame];
                for (int k = 0; k < registers; ++k)
                {
                    Lanes u, slope, offset, t;
                    load (u, last.sweep.data() + k * width<Lanes>);
                    load (slope, cubics.slope + k * width<Lanes>);
                    load (offset, cubics.offset + k * width<Lanes>);
                    multiplyAdd (t, u, slope, offset);
                    for (int j = 0; j < (paired ? maximumStages / 2 : maximumStages); ++j)
                    {
                        Lanes a;
                        cubicAt (a, cubics, t, j, k);
                        if (paired)
                            storeBoth (last.coefficients.data() + 8 * j, a);
                        else
                            store (last.coefficients.data() + 4 * j + k * width<Lanes>, a);
                    }
                }
            }
            else
            {
                for (int n = 0; n < length; ++n)
                    frequenciesOf<Lanes, Bits> (e.frames[(size_t) n], held ? first : e.frames[(size_t) n]);
                coefficients<Lanes> (e, e.frames[0]);
            }
            const bool smooth = !cubic && width<Lanes> == 4 && held && smoothSweep (e, first);

            // What needs no feedback is done a register of samples at a time, before and after.
            Stretch s;
            {
                Lanes peak {};
                int n = 0;
                for (; n + width<Lanes> <= length; n += width<Lanes>)
                    dryOf (left, right, start + n, s, peak);
                for (int i = 0; i < width<Lanes>; ++i)
                    raise (e.peakIn, peak[i]);
                for (; n < length; ++n)
                    dryOf (left, right, start + n, s, e.peakIn);
            }
            if constexpr (width<Lanes> == 4)
                if (cubic)
                    cubicChains<Lanes> (e, first, paired, s, length);
            for (int n = 0; n < length && !cubic; ++n)
            {
                const Frame& frame = e.frames[(size_t) n];
                const Frame& fields = held ? first : frame;
                const double x[2] = { s.dry[0][n], s.dry[1][n] };
                double inputs[2], sums[4], wet[2];
                for (int k = 0; k < 2; ++k)
                    inputs[k] = std::clamp (x[k] + fields.feedback * e.feedbackMemory[(size_t) k], -4.0, 4.0);
                // Past the first few samples of a smooth stretch, every second sample's
                // coefficients are made exactly, two samples ahead, and the ones between found
                // from them.
                const bool spaced = smooth && n >= 4;
                const int ahead = spaced && n + 2 < length ? n + 2 : n + 1;
                if (spaced && n % 2 == 1 && ahead < length)
                {
                    const double* const nodes[] = { e.frames[(size_t) n - 5].coefficients.data(),
                                                    e.frames[(size_t) n - 3].coefficients.data(),
                                                    e.frames[(size_t) n - 1].coefficients.data(),
                                                    e.frames[(size_t) n + 1].coefficients.data() };
                    chains<Lanes, true> (e, inputs, frame, fields, sums, nullptr, nodes);
                }
                else if (ahead < length)
                {
                    const Coefficients<Lanes> next (e, e.frames[(size_t) ahead],
                                                    held ? first : e.frames[(size_t) ahead]);
                    chains<Lanes> (e, inputs, frame, fields, sums, &next);
                }
                else
                    chains<Lanes> (e, inputs, frame, fields, sums, nullptr);
                for (int k = 0; k < 2; ++k)
                {
                    // Without Bi-Phase the term is a zero, and a stage sum is never -0, so adding
                    // it changes no bit; skipping it shortens the feedback's path.
                    wet[k] = fields.biPhase == 0.0
                                 ? sums[2 * k]
                                 : sums[2 * k] + (sums[2 * k + 1] - sums[2 * k]) * 0.5 * fields.biPhase;
                    e.feedbackMemory[(size_t) k] = wet[k];
                    s.wet[k][n] = wet[k];
                }
                s.wide[n] = fields.wide;
                s.mix[n] = fields.mix;
                s.gain[n] = fields.gain;
            }
            {
                Lanes peak {};
                int n = 0;
                for (; n + width<Lanes> <= length; n += width<Lanes>)
                    outputOf (left, right, start + n, s, bypassed, peak);
                for (int i = 0; i < width<Lanes>; ++i)
                    raise (e.peakOut, peak[i]);
                for (; n < length; ++n)
                    outputOf (left, right, start + n, s, bypassed, e.peakOut);
            }
        }
        std::memcpy (e.lfo.data(), lfo, sizeof lfo);
    }

    static void baseline (Engine& e, float* left, float* right, int count, bool bypassed) noexcept
    {
        render<Double2, Bits2> (e, left, right, count, bypassed);
    }

#if CORVANE_DSP_WIDE
    // AVX2 with fused multiply-add: within a rounding of the baseline, not its bits.
    static CORVANE_DSP_TARGET_AVX2_FMA void wide (Engine& e, float* left, float* right, int count,
                                                  bool bypassed) noexcept
    {
        render<Double4, Bits4> (e, left, right, count, bypassed);
    }
#endif
};

void Engine::process (float* left, float* right, int count, bool bypassed) noexcept
{
    if (left == nullptr)
        return;
    peakIn = peakOut = 0.0;
#if CORVANE_DSP_WIDE
    if (dsp::simd::hasAvx2Fma())
    {
        Kernels::wide (*this, left, right, count, bypassed);
        return;
    }
#endif
    Kernels::baseline (*this, left, right, count, bypassed);
}
} // namespace corvane::phaser
