#include "effects/exciter/ExciterEngine.h"
#include "dsp/dynamics/DynamicsMath.h"
#include "dsp/simd/WideKernels.h"
#include "dsp/simd/WideTanh.h"
#include "effects/exciter/ExciterFollow.h"
#include "effects/exciter/ExciterLanes.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <tuple>
#include <type_traits>

namespace corvane::exciter
{
namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double k = 1.41421356237309504880; // the state-variable filters' damping

double onePole (double sampleRate, double seconds)
{
    return 1.0 - std::exp (-1.0 / (sampleRate * seconds));
}

double oversampledPole (double sampleRate, double hertz)
{
    return 1.0 - std::exp (-2.0 * pi * hertz / (4.0 * sampleRate));
}

/** True when the value moved. */
bool glide (double& value, double goal, double coefficient)
{
    const double before = value;
    value += (goal - value) * coefficient;
    return value != before;
}

template <size_t n>
bool glide (std::array<double, n>& values, const std::array<double, n>& goals, double coefficient)
{
    bool moved = false;
    for (size_t i = 0; i < n; ++i)
        moved |= glide (values[i], goals[i], coefficient);
    return moved;
}

/** Equal to the last bit, so a sign of zero counts. */
bool same (double x, double y)
{
    return std::memcmp (&x, &y, sizeof x) == 0;
}

template <size_t n>
std::array<double, n> selection (int selected)
{
    std::array<double, n> weights {};
    weights[(size_t) selected] = 1.0;
    return weights;
}

/** Σ a[i] b[i] in four running sums, which the compiler keeps in vector registers. */
template <int n>
double dot (const double* a, const double* b)
{
    double sums[4] = {};
    int i = 0;
    for (; i + 4 <= n; i += 4)
        for (int j = 0; j < 4; ++j)
            sums[j] += a[i + j] * b[i + j];
    for (; i < n; ++i)
        sums[0] += a[i] * b[i];
    return (sums[0] + sums[1]) + (sums[2] + sums[3]);
}

double finiteOrZero (float x)
{
    return std::isfinite (x) ? (double) x : 0.0;
}
} // namespace

Engine::Engine()
{
    // Coefficients at the default rate, but the kernel stays zero until prepare.
    const auto kept = h;
    prepare (48000.0);
    h = kept;
    phases = {};
    pairedPhases = {};
    pairedPhasesTwice = {};
    // Row 0's later half stays −0 even so: the interpolation starts a sum from it.
    std::fill (pairedPhasesTwice[0].begin() + 8, pairedPhasesTwice[0].end(), -0.0f);
    pairedKernel = {};
}

double Engine::airLimit() const
{
    return std::min (0.35 * rate, 16000.0);
}

void Engine::prepare (double sampleRate)
{
    rate = dsp::dynamics::sanitiseSampleRate (sampleRate);
    smoothing = onePole (rate, 0.020);
    fast10 = onePole (rate, 0.010);
    slow60 = onePole (rate, 0.060);
    level60 = onePole (rate, 0.060);
    follower250 = onePole (rate, 0.250);
    dcCoefficient = oversampledPole (rate, 20.0);
    smoothCoefficient = oversampledPole (rate, std::min (0.3 * rate, 12000.0));
    designKernel();
    auto stored = target;
    setSettings (stored);
    // The goals hang on the rate too.
    computeFilterTargets();
    reset();
}

void Engine::designKernel()
{
    // One half, mirrored, so the two halves agree to the last bit.
    for (int n = 0; n <= 64; ++n)
    {
        const double m = n - 64;
        const double w =
            0.42 - 0.5 * std::cos (2.0 * pi * n / 128.0) + 0.08 * std::cos (4.0 * pi * n / 128.0);
        h[(size_t) n] = m == 0.0 ? 0.225 * w : w * std::sin (0.225 * pi * m) / (pi * m);
        h[(size_t) (kernelSize - 1 - n)] = h[(size_t) n];
    }
    double sum = 0.0;
    for (const double tap : h)
        sum += tap;
    for (auto& tap : h)
        tap /= sum;
    for (int ph = 0; ph < 4; ++ph)
        for (int t = 0; t < 33; ++t)
        {
            const int j = 4 * t + ph;
            phases[(size_t) ph][(size_t) (32 - t)] = j < kernelSize ? 4.0 * h[(size_t) j] : 0.0;
        }
    for (size_t t = 0; t < 33; ++t)
        for (size_t ph = 0; ph < 4; ++ph)
            pairedPhases[t][2 * ph] = pairedPhases[t][2 * ph + 1] = (float) phases[ph][t];
    for (size_t j = 0; j < pairedPhasesTwice.size(); ++j)
        for (size_t lane = 0; lane < 8; ++lane)
        {
            pairedPhasesTwice[j][lane] = j < pairedPhases.size() ? pairedPhases[j][lane] : 0.0f;
            // −0 where the later frame has no tap: the start of a sum, as x · tap + −0 = x · tap.
            pairedPhasesTwice[j][lane + 8] = j > 0 ? pairedPhases[j - 1][lane] : -0.0f;
        }
    for (size_t n = 0; n < h.size(); ++n)
        pairedKernel[2 * n] = pairedKernel[2 * n + 1] = (float) h[n];
}

void Engine::setSettings (Settings& s)
{
    const Settings defaults;
    const int mode = std::clamp (s.mode, 0, modeCount - 1),
              targetIndex = std::clamp (s.target, 0, targetCount - 1),
              character = std::clamp (s.character, 0, characterCount - 1);
    const double bodyHz = dsp::dynamics::sanitised (s.bodyHz, defaults.bodyHz, { 40.0, 1000.0 }),
                 airHz = dsp::dynamics::sanitised (s.airHz, std::min (0.35 * rate, 8000.0),
                                                   { 1000.0, airLimit() }),
                 low = dsp::dynamics::sanitised (s.low, defaults.low, { 0.0, 1.0 }),
                 high = dsp::dynamics::sanitised (s.high, defaults.high, { 0.0, 1.0 }),
                 excitement = dsp::dynamics::sanitised (s.excitement, defaults.excitement, { 0.0, 1.0 }),
                 harmonics = dsp::dynamics::sanitised (s.harmonics, defaults.harmonics, { 0.0, 1.0 }),
                 mix = dsp::dynamics::sanitised (s.mix, defaults.mix, { 0.0, 1.0 });
    s.mode = mode;
    s.target = targetIndex;
    s.character = character;
    s.bodyHz = bodyHz;
    s.airHz = airHz;
    s.low = low;
    s.high = high;
    s.excitement = excitement;
    s.harmonics = harmonics;
    s.mix = mix;
    // The host's settings come every block: unchanged, they leave a settled engine settled. Compared
    // from the values rather than from the record just stored field by field, which the compiler
    // would read in wider loads that wait for those stores to drain, every block.
    if (mode == target.mode && targetIndex == target.target && character == target.character &&
        s.autoGain == target.autoGain && same (bodyHz, target.bodyHz) && same (airHz, target.airHz) &&
        same (low, target.low) && same (high, target.high) && same (excitement, target.excitement) &&
        same (harmonics, target.harmonics) && same (mix, target.mix))
        return;
    target = s;
    computeFilterTargets();
}

void Engine::computeFilterTargets()
{
    goal.low = target.low;
    goal.high = target.high;
    goal.excitement = target.excitement;
    goal.harmonics = target.harmonics;
    goal.mix = target.mix;
    goal.bodyGain = std::tan (pi * target.bodyHz / (4.0 * rate));
    goal.airGain = std::tan (pi * target.airHz / (4.0 * rate));
    goal.airCoefficient = oversampledPole (rate, target.airHz);
    goal.autoGain = target.autoGain ? 1.0 : 0.0;
    goal.modes = selection<modeCount> (target.mode);
    goal.characters = selection<characterCount> (target.character);
    goal.targets = selection<targetCount> (target.target);
    settled = false;
}

void Engine::Channel::clear()
{
    *this = Channel();
}

const double* Engine::Channel::push (double x)
{
    if (!std::isfinite (x))
        x = 0.0;
    inputIndex = (inputIndex + 1) & (inputRing - 1);
    input[(size_t) inputIndex] = x;
    input[(size_t) (inputIndex + inputRing)] = x;
    // The last 33 inputs, oldest first; the phase kernels are stored reversed to match.
    return input.data() + inputIndex + inputRing - 32;
}

const double* Engine::Channel::pushOutput (double z)
{
    outputIndex = (outputIndex + 1) & (outputRing - 1);
    output[(size_t) outputIndex] = z;
    output[(size_t) (outputIndex + outputRing)] = z;
    // The kernel is symmetric, so it runs forward over the window, oldest first.
    return output.data() + outputIndex + outputRing - (kernelSize - 1);
}

const float* Engine::PairHistory::push (float left, float right)
{
    inputIndex = (inputIndex + 1) & (inputRing - 1);
    for (const int at : { inputIndex, inputIndex + inputRing })
    {
        input[(size_t) (2 * at)] = left;
        input[(size_t) (2 * at + 1)] = right;
    }
    return input.data() + 2 * (inputIndex + inputRing - 32);
}

float* Engine::PairHistory::nextOutputs (int& index, const float*& window)
{
    float* next = output.data() + 2 * index;
    window = next + 2 * (pairOutputRing - (kernelSize - 1));
    index = (index + 4) & (pairOutputRing - 1);
    return next;
}

void Engine::reset()
{
    for (auto& channel : channels)
        channel.clear();
    pairs = PairHistory();
    wideStates = WideStates();
    clampedRunsLeft = 0;
    now = goal;
    settled = false;
    fastEnvelope = slowEnvelope = inLevel = outLevel = 0.0;
    gain = gainTarget = 1.0;
}

double Engine::Shaper::tapeCurve (double a) const
{
    return tapeActive ? std::tanh (drive * a) / drive - a : 0.0;
}

double Engine::Shaper::tubeCurve (double a) const
{
    return tubeActive
               ? std::tanh ((a + 0.3) * drive) / drive - tubeBias / drive - (1.0 - tubeBias * tubeBias) * a
               : 0.0;
}

double Engine::Shaper::shape (double a) const
{
    a = std::clamp (a, -1.5, 1.5);
    const double poly = odd * a * a * a + even * a * a;
    return modes[harmonic] * poly + modes[tape] * 0.25 * tapeCurve (a) + modes[tube] * tubeCurve (a) +
           modes[transients] * transient * poly + modes[air] * poly;
}

double Engine::processOversampled (Channel& c, double v, const Shaper& shaper, double lowWeight,
                                   double highWeight) const
{
    v = std::clamp (v, -16.0, 16.0);
    const double gB = now.bodyGain;
    const double bp = (c.ic1 + gB * (v - c.ic2)) / (1.0 + gB * (gB + k));
    const double lp = c.ic2 + gB * bp;
    c.ic1 = 2.0 * bp - c.ic1;
    c.ic2 = 2.0 * lp - c.ic2;

    const double gA = now.airGain;
    const double bpA = (c.airIc1 + gA * (v - c.airIc2)) / (1.0 + gA * (gA + k));
    const double lpA = c.airIc2 + gA * bpA;
    c.airIc1 = 2.0 * bpA - c.airIc1;
    c.airIc2 = 2.0 * lpA - c.airIc2;
    const double hp = v - k * bpA - lpA;

    const double airWeight = now.modes[air];
    const double highPart = shaper.shape (hp) * highWeight * now.high;
    const double lowPart = shaper.shape (k * bp) * lowWeight * now.low * (1.0 - airWeight);

    double e = lowPart + highPart;
    c.dc += (e - c.dc) * dcCoefficient;
    e -= c.dc;
    c.airLowPass += (e - c.airLowPass) * now.airCoefficient;
    e -= airWeight * c.airLowPass;
    c.smoothLowPass += (e - c.smoothLowPass) * smoothCoefficient;
    return e + (c.smoothLowPass - e) * now.characters[smooth];
}

std::pair<double, double> Engine::process (Channel& c, double x, const Shaper& shaper, double lowWeight,
                                           double highWeight)
{
    const double* recent = c.push (x);
    const double dry = recent[0];

    double wet = 0.0;
    for (size_t ph = 0; ph < 4; ++ph)
    {
        const double y = dot<33> (phases[ph].data(), recent);
        const double* window = c.pushOutput (processOversampled (c, y, shaper, lowWeight, highWeight));
        if (ph == 0)
            wet = dot<kernelSize> (h.data(), window);
    }
    return { dry, wet };
}

#if CORVANE_DSP_WIDE
namespace
{
CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE __m256d times (__m256d a, double b)
{
    return _mm256_mul_pd (a, _mm256_set1_pd (b));
}
} // namespace

CORVANE_DSP_BEGIN_AVX512
// This compiler's AVX-512 intrinsics leave a lane source undefined on purpose, which it then warns of.
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
namespace
{
/** phaseValues of 2 n consecutive frames, two frames in each sixteen lanes: every lane adds the same
    products in the same order as phaseValues, so the two give the same bits. The later frame's taps
    run one row behind, so its three running sums are the earlier one's turned by one. */
template <int n>
CORVANE_DSP_INLINE void phaseValuesTwice (const std::array<std::array<float, 16>, 34>& rows,
                                          const float* oldest, __m256d (*ys)[2])
{
    constexpr __mmask16 later = 0xff00;
    __m512 sums[n][3];
#pragma GCC unroll 40
    for (int m = 0; m < 34 + 2 * (n - 1); ++m)
    {
        const __m512 x = _mm512_castpd_ps (
            _mm512_broadcastsd_pd (_mm_load_sd (reinterpret_cast<const double*> (oldest + 2 * m))));
#pragma GCC unroll 8
        for (int p = 0; p < n; ++p)
            if (const int j = m - 2 * p; j >= 0 && j < 34)
            {
                const __m512 row = _mm512_load_ps (rows[(size_t) j].data());
                __m512& sum = sums[p][j % 3];
                // Each frame's sums start from their first products, which the later frame's
                // reach a row late: its first sum starts as row 0's −0, which a multiply-add
                // leaves the product exactly. Its last tap comes a row after the earlier frame's.
                if (j == 0)
                    sum = _mm512_mask_mul_ps (row, (__mmask16) ~later, x, row);
                else if (j < 3)
                    sum = _mm512_mul_ps (x, row);
                else if (j == 33)
                    sum = _mm512_mask3_fmadd_ps (x, row, sum, later);
                else
                    sum = _mm512_fmadd_ps (x, row, sum);
            }
    }
    for (int p = 0; p < n; ++p)
    {
        const __m512 earlier = _mm512_add_ps (_mm512_add_ps (sums[p][0], sums[p][1]), sums[p][2]),
                     turned = _mm512_add_ps (_mm512_add_ps (sums[p][1], sums[p][2]), sums[p][0]);
        const __m512 all = _mm512_min_ps (
            _mm512_max_ps (_mm512_mask_blend_ps (later, earlier, turned), _mm512_set1_ps (-16.0f)),
            _mm512_set1_ps (16.0f));
        _mm512_storeu_pd (reinterpret_cast<double*> (ys[2 * p]),
                          _mm512_cvtps_pd (_mm512_castps512_ps256 (all)));
        _mm512_storeu_pd (reinterpret_cast<double*> (ys[2 * p + 1]),
                          _mm512_cvtps_pd (_mm512_extractf32x8_ps (all, 1)));
    }
}

/** phaseValues of eight consecutive frames in sixteen lanes. */
[[gnu::noinline]] void phaseValuesOfEight (const std::array<std::array<float, 16>, 34>& rows,
                                           const float* oldest, __m256d (*ys)[2])
{
    phaseValuesTwice<4> (rows, oldest, ys);
}

/** The sum of the two halves. */
CORVANE_DSP_INLINE __m256 halves (__m512 v)
{
    return _mm256_add_ps (_mm512_castps512_ps256 (v), _mm512_extractf32x8_ps (v, 1));
}

/** decimated in sixteen lanes, each adding as decimated's eight do, so the two give the same bits. */
template <int n>
CORVANE_DSP_INLINE void decimatedTwice (const float* kernel, const float* const* windows, float* wets)
{
    __m512 sums[n][2];
    for (auto& window : sums)
        for (auto& sum : window)
            sum = _mm512_setzero_ps();
#pragma GCC unroll 8
    for (int i = 0; i < 256; i += 32)
        for (int c = 0; c < 2; ++c)
        {
            const __m512 taps = _mm512_load_ps (kernel + i + 16 * c);
            for (int w = 0; w < n; ++w)
                sums[w][c] = _mm512_fmadd_ps (taps, _mm512_loadu_ps (windows[w] + i + 16 * c), sums[w][c]);
        }
    const auto lastPair = [] (const float* at)
    { return _mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (at)); };
    for (int w = 0; w < n; ++w)
    {
        const __m256 all = halves (_mm512_add_ps (sums[w][0], sums[w][1]));
        const __m128 four = _mm_add_ps (_mm256_castps256_ps128 (all), _mm256_extractf128_ps (all, 1));
        const __m128 pair = _mm_fmadd_ps (lastPair (kernel + 256), lastPair (windows[w] + 256),
                                          _mm_add_ps (four, _mm_movehl_ps (four, four)));
        _mm_storel_pi (reinterpret_cast<__m64*> (wets + 2 * w), pair);
    }
}

/** The decimated pairs of eight windows each a frame after the last, as decimatedTwice gives them:
    each sixteen values loaded serve the four windows of every other frame that hold them, where
    each window loading its own would split a cache line every other frame. */
CORVANE_DSP_INLINE void decimatedEight (const float* kernel, const float* first, float* wets)
{
    __m512 taps[16];
    for (int b = 0; b < 16; ++b)
        taps[b] = _mm512_load_ps (kernel + 16 * b);
    __m512 quarters[2];
    for (int odd = 0; odd < 2; ++odd)
    {
        // Window 2 w + odd starts w blocks of sixteen after this one.
        const float* from = first + 8 * odd;
        __m512 sums[4][2];
        for (auto& window : sums)
            for (auto& sum : window)
                sum = _mm512_setzero_ps();
#pragma GCC unroll 19
        for (int m = 0; m < 19; ++m)
        {
            const __m512 values = _mm512_loadu_ps (from + 16 * m);
            for (int w = 0; w < 4; ++w)
                if (const int b = m - w; b >= 0 && b < 16)
                    sums[w][b % 2] = _mm512_fmadd_ps (taps[b], values, sums[w][b % 2]);
        }
        // The four windows' sums folded together, each lane adding as decimatedTwice's: the halves,
        // then the quarters, window w in the w-th quarter.
        const __m512 first01 = _mm512_add_ps (sums[0][0], sums[0][1]),
                     first11 = _mm512_add_ps (sums[1][0], sums[1][1]),
                     first21 = _mm512_add_ps (sums[2][0], sums[2][1]),
                     first31 = _mm512_add_ps (sums[3][0], sums[3][1]);
        const __m512 halves01 =
                         _mm512_add_ps (_mm512_shuffle_f32x4 (first01, first11, _MM_SHUFFLE (1, 0, 1, 0)),
                                        _mm512_shuffle_f32x4 (first01, first11, _MM_SHUFFLE (3, 2, 3, 2))),
                     halves23 =
                         _mm512_add_ps (_mm512_shuffle_f32x4 (first21, first31, _MM_SHUFFLE (1, 0, 1, 0)),
                                        _mm512_shuffle_f32x4 (first21, first31, _MM_SHUFFLE (3, 2, 3, 2)));
        quarters[odd] = _mm512_add_ps (_mm512_shuffle_f32x4 (halves01, halves23, _MM_SHUFFLE (2, 0, 2, 0)),
                                       _mm512_shuffle_f32x4 (halves01, halves23, _MM_SHUFFLE (3, 1, 3, 1)));
    }
    // Both parities' pairs in one register, window k in pair k: frame order, every lane used.
    const __m512 pairs =
        _mm512_add_ps (_mm512_shuffle_ps (quarters[0], quarters[1], _MM_SHUFFLE (1, 0, 1, 0)),
                       _mm512_shuffle_ps (quarters[0], quarters[1], _MM_SHUFFLE (3, 2, 3, 2)));
    // Window k's last pair lies 8 k floats after window 0's: every fourth pair, two from each of four
    // loads that end inside the windows.
    const auto eightPairs = [first] (int q) CORVANE_DSP_ALWAYS_INLINE
    { return _mm512_loadu_pd (reinterpret_cast<const double*> (first + 256 - 6 + 16 * q)); };
    const __m512i everyFourth = _mm512_setr_epi64 (3, 7, 11, 15, 3, 7, 11, 15);
    const __m512 lasts = _mm512_castpd_ps (
        _mm512_mask_blend_pd (0xf0, _mm512_permutex2var_pd (eightPairs (0), everyFourth, eightPairs (1)),
                              _mm512_permutex2var_pd (eightPairs (2), everyFourth, eightPairs (3))));
    const __m512 lastTaps =
        _mm512_castpd_ps (_mm512_set1_pd (*reinterpret_cast<const double*> (kernel + 256)));
    // The eight frames' pairs in one store.
    _mm512_store_ps (wets, _mm512_fmadd_ps (lastTaps, lasts, pairs));
}

/** Every window of a run through decimatedTwice, eight at a time while they last. */
/** Every window of a run through decimatedTwice, eight at a time while they last; wets 64-byte
    aligned. */
[[gnu::noinline]] void decimateAllTwice (const float* kernel, const float* const* windows, int count,
                                         float* wets)
{
    int j = 0;
    for (; j + 8 <= count; j += 8)
        if (windows[j + 7] == windows[j] + 7 * 8)
            decimatedEight (kernel, windows[j], wets + 2 * j);
        else
            decimatedTwice<8> (kernel, windows + j, wets + 2 * j);
    if (j + 4 <= count)
    {
        decimatedTwice<4> (kernel, windows + j, wets + 2 * j);
        j += 4;
    }
    for (; j < count; ++j)
        decimatedTwice<1> (kernel, windows + j, wets + 2 * j);
}
} // namespace
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif
CORVANE_DSP_END_AVX512

CORVANE_DSP_BEGIN_AVX2_FMA
namespace
{
/** One band of processOversampled's filter as ic' = A ic + B v and out = C ic + D v, out being
    bpWeight · bp, plus v − lp where withLowPass is 1. */
struct StateSpace
{
    double a11, a12, a21, a22, b1, b2, c1, c2, d;

    static StateSpace of (double g, double bpWeight, double withLowPass)
    {
        const double r = 1.0 / (1.0 + g * (g + k));
        const double rg = r * g;
        // bp = r ic1 − r g ic2 + r g v; lp = g bp + ic2; ic' = 2 (bp, lp) − ic.
        const double lp1 = rg, lp2 = 1.0 - g * rg, lpV = g * rg;
        return { 2.0 * r - 1.0,
                 -2.0 * rg,
                 2.0 * lp1,
                 2.0 * lp2 - 1.0,
                 2.0 * rg,
                 2.0 * lpV,
                 bpWeight * r - withLowPass * lp1,
                 -bpWeight * rg - withLowPass * lp2,
                 bpWeight * rg + withLowPass * (1.0 - lpV) };
    }
};

/** Shaper::tapeCurve and tubeCurve of four lanes, each scaled, where active; out of line, so the
    polynomial modes' filter loop keeps its registers. */
[[gnu::noinline]] __m256d curvesOf (__m256d a, double drive, double tubeBias, bool tape, bool tube,
                                    __m256d tapeScale, __m256d tubeScale)
{
    const __m256d driving = _mm256_set1_pd (drive);
    __m256d sum = _mm256_setzero_pd();
    if (tape)
        sum = _mm256_mul_pd (_mm256_sub_pd (dsp::simd::tanhFourOver (_mm256_mul_pd (driving, a), driving), a),
                             tapeScale);
    if (tube)
    {
        const __m256d curve =
            _mm256_sub_pd (dsp::simd::tanhFourOver (
                               _mm256_mul_pd (_mm256_add_pd (a, _mm256_set1_pd (0.3)), driving), driving),
                           _mm256_set1_pd (tubeBias / drive));
        sum = _mm256_fmadd_pd (_mm256_fnmadd_pd (_mm256_set1_pd (1.0 - tubeBias * tubeBias), a, curve),
                               tubeScale, sum);
    }
    return sum;
}

/** The four interpolation phases of both channels of n consecutive frames over each one's last 33
    frames, in single precision, eight lanes at once, clamped to ±16: phases 0 and 1, then 2 and 3,
    each as (left, right). Frame f's window starts 2 f floats after oldest, so one broadcast of an
    input serves every frame whose window holds it. Three running sums a frame keep the chains short
    and add in the same order for any n. */
template <int n>
CORVANE_DSP_INLINE void phaseValues (const std::array<std::array<float, 8>, 33>& taps, const float* oldest,
                                     __m256d (*ys)[2])
{
    __m256 sums[n][3];
#pragma GCC unroll 40
    for (int m = 0; m < 33 + n - 1; ++m)
    {
        // The input's (left, right) in every pair of lanes.
        const __m256 x =
            _mm256_castpd_ps (_mm256_broadcast_sd (reinterpret_cast<const double*> (oldest + 2 * m)));
#pragma GCC unroll 8
        for (int f = 0; f < n; ++f)
            if (const int i = m - f; i >= 0 && i < 33)
            {
                // Each sum starts from its first product rather than from zero.
                const __m256 tap = _mm256_load_ps (taps[(size_t) i].data());
                sums[f][i % 3] = i < 3 ? _mm256_mul_ps (x, tap) : _mm256_fmadd_ps (x, tap, sums[f][i % 3]);
            }
    }
    for (int f = 0; f < n; ++f)
    {
        // Clamped here, eight lanes at once: ±16 converts exactly, so the doubles come out the same.
        const __m256 all =
            _mm256_min_ps (_mm256_max_ps (_mm256_add_ps (_mm256_add_ps (sums[f][0], sums[f][1]), sums[f][2]),
                                          _mm256_set1_ps (-16.0f)),
                           _mm256_set1_ps (16.0f));
        ys[f][0] = _mm256_cvtps_pd (_mm256_castps256_ps128 (all));
        ys[f][1] = _mm256_cvtps_pd (_mm256_extractf128_ps (all, 1));
    }
}

/** The decimator over windows of 129 (left, right) pairs in single precision: four running sums of
    four pairs each. Several windows at once share each load of the kernel. */
template <int n>
CORVANE_DSP_INLINE void decimated (const float* kernel, const float* const* windows, float* wets)
{
    __m256 sums[n][4];
    for (auto& window : sums)
        for (auto& sum : window)
            sum = _mm256_setzero_ps();
#pragma GCC unroll 8
    for (int i = 0; i < 256; i += 32)
        for (int c = 0; c < 4; ++c)
        {
            const __m256 taps = _mm256_load_ps (kernel + i + 8 * c);
            for (int w = 0; w < n; ++w)
                sums[w][c] = _mm256_fmadd_ps (taps, _mm256_loadu_ps (windows[w] + i + 8 * c), sums[w][c]);
        }
    const auto lastPair = [] (const float* at)
    { return _mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (at)); };
    for (int w = 0; w < n; ++w)
    {
        const __m256 all =
            _mm256_add_ps (_mm256_add_ps (sums[w][0], sums[w][2]), _mm256_add_ps (sums[w][1], sums[w][3]));
        const __m128 four = _mm_add_ps (_mm256_castps256_ps128 (all), _mm256_extractf128_ps (all, 1));
        const __m128 pair = _mm_fmadd_ps (lastPair (kernel + 256), lastPair (windows[w] + 256),
                                          _mm_add_ps (four, _mm_movehl_ps (four, four)));
        _mm_storel_pi (reinterpret_cast<__m64*> (wets + 2 * w), pair);
    }
}

/** One band's filter as a recursion on its output over its direct gain, o = out / d:
    o = −α₁ o₋₁ − α₂ o₋₂ + X, with X the body band-pass's v − v₋₂ and the air high-pass's
    v − 2 v₋₁ + v₋₂, their numerators over d. With Δ = v − v₋₁, X is Δ + Δ₋₁ or Δ − Δ₋₁: a step costs
    three multiply-adds and a subtraction, and the outputs wait on one multiply-add a step.
    processOversampled's integrator states x, the next step's, give the recursion's with the inputs
    before taken as zero: o₋₁ = C A⁻¹ x and o₋₂ = C A⁻² x (C over d). Back, with g₁ = C A⁻¹ B and
    g₂ = C A⁻² B, x = P (o₋₁ − (1 − g₁) v₋₁, o₋₂ − (1 − g₁) v₋₂ + g₂ v₋₁), P the inverse of those two
    rows. */
struct RecursiveBand
{
    double negA1, negA2, sign, f11, f12, f21, f22, p11, p12, p21, p22, g1, g2, d, limit;

    static RecursiveBand of (const StateSpace& f, double sign)
    {
        const double det = f.a11 * f.a22 - f.a12 * f.a21;
        // The row r A⁻¹ of a row r.
        const auto throughInverse = [&] (double r1, double r2) {
            return std::pair { (r1 * f.a22 - r2 * f.a21) / det, (r2 * f.a11 - r1 * f.a12) / det };
        };
        const auto [f11, f12] = throughInverse (f.c1 / f.d, f.c2 / f.d);
        const auto [f21, f22] = throughInverse (f11, f12);
        const double rows = f11 * f22 - f12 * f21;
        return { f.a11 + f.a22,
                 -det,
                 sign,
                 f11,
                 f12,
                 f21,
                 f22,
                 f22 / rows,
                 -f12 / rows,
                 -f21 / rows,
                 f11 / rows,
                 f11 * f.b1 + f12 * f.b2,
                 f21 * f.b1 + f22 * f.b2,
                 f.d,
                 1.5 / f.d };
    }
};

/** processRunWide's band filter coefficients in its lanes: left body, right body, left air, right
    air. */
struct BandLanes
{
    __m256d negA1, negA2, sign, f11, f12, f21, f22, p11, p12, p21, p22, g1, g2, d, limit;
};

/** BandLanes of the two bands' gains. */
BandLanes bandLanesOf (double bodyGain, double airGain)
{
    const auto body = RecursiveBand::of (StateSpace::of (bodyGain, k, 0.0), 1.0),
               airBand = RecursiveBand::of (StateSpace::of (airGain, -k, 1.0), -1.0);
    const auto laned = [&] (double RecursiveBand::*coefficient) {
        return _mm256_setr_pd (body.*coefficient, body.*coefficient, airBand.*coefficient,
                               airBand.*coefficient);
    };
    using R = RecursiveBand;
    return { laned (&R::negA1), laned (&R::negA2), laned (&R::sign), laned (&R::f11), laned (&R::f12),
             laned (&R::f21),   laned (&R::f22),   laned (&R::p11),  laned (&R::p12), laned (&R::p21),
             laned (&R::p22),   laned (&R::g1),    laned (&R::g2),   laned (&R::d),   laned (&R::limit) };
}

/** The recursion's outputs before, o₋₁ and o₋₂, of integrator states x, the inputs before zero. */
CORVANE_DSP_INLINE void recursionOf (const BandLanes& t, __m256d x1, __m256d x2, __m256d& last,
                                     __m256d& beforeLast)
{
    last = _mm256_fmadd_pd (t.f11, x1, _mm256_mul_pd (t.f12, x2));
    beforeLast = _mm256_fmadd_pd (t.f21, x1, _mm256_mul_pd (t.f22, x2));
}

/** The coefficients integratorsOf takes, (p11, p12, p21, p22, g1, g2), from rows of four lanes; the
    rest left zero. */
BandLanes backOf (const std::array<std::array<double, 4>, 6>& rows)
{
    BandLanes back {};
    back.p11 = _mm256_loadu_pd (rows[0].data());
    back.p12 = _mm256_loadu_pd (rows[1].data());
    back.p21 = _mm256_loadu_pd (rows[2].data());
    back.p22 = _mm256_loadu_pd (rows[3].data());
    back.g1 = _mm256_loadu_pd (rows[4].data());
    back.g2 = _mm256_loadu_pd (rows[5].data());
    return back;
}

/** The integrator states x of the recursion's outputs and inputs before. */
CORVANE_DSP_INLINE void integratorsOf (const BandLanes& t, __m256d last, __m256d beforeLast, __m256d input,
                                       __m256d change, __m256d& x1, __m256d& x2)
{
    const __m256d unshared = _mm256_sub_pd (_mm256_set1_pd (1.0), t.g1);
    const __m256d r1 = _mm256_fnmadd_pd (unshared, input, last),
                  r2 = _mm256_fmadd_pd (
                      t.g2, input, _mm256_fnmadd_pd (unshared, _mm256_sub_pd (input, change), beforeLast));
    x1 = _mm256_fmadd_pd (t.p11, r1, _mm256_mul_pd (t.p12, r2));
    x2 = _mm256_fmadd_pd (t.p21, r1, _mm256_mul_pd (t.p22, r2));
}
} // namespace

CORVANE_DSP_INLINE const float* Engine::PairHistory::pushFour (const float* left, const float* right)
{
    const int next = (inputIndex + 1) & (inputRing - 1);
    if (next + 4 <= inputRing)
    {
        const __m128 l = _mm_loadu_ps (left), r = _mm_loadu_ps (right);
        const __m256 four = _mm256_set_m128 (_mm_unpackhi_ps (l, r), _mm_unpacklo_ps (l, r));
        _mm256_storeu_ps (input.data() + 2 * next, four);
        _mm256_storeu_ps (input.data() + 2 * (next + inputRing), four);
        inputIndex = next + 3;
    }
    else
        for (int f = 0; f < 4; ++f)
            push (left[f], right[f]);
    return input.data() + 2 * (inputIndex + inputRing - 32 - 3);
}

void Engine::processRunWide (const float* lefts, const float* rights, int count, const Shaper& shaper,
                             const double* transientLevels, double lowWeight, double highWeight,
                             PairOutput* outputs, float* wets)
{
    Channel& cl = channels[0];
    Channel& cr = channels[1];
    // Every frame's interpolation first: they hang on nothing but the input.
    // A frame's phases at ys[frame], the last two phases before the run at the end of ys[-1].
    __m256d phasesAndBefore[runLength + 1][2];
    __m256d (*const ys)[2] = phasesAndBefore + 1;
    const auto push = [&] (int frame)
    {
        const float* recent = pairs.push (lefts[frame], rights[frame]);
        _mm_storeu_pd (
            &outputs[frame].dryLeft,
            _mm_cvtps_pd (_mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (recent)))));
        return recent;
    };
    const auto storeDrys = [&] (int frame, const float* oldest)
    {
        const __m256 drys = _mm256_loadu_ps (oldest);
        const __m128 early = _mm256_castps256_ps128 (drys), late = _mm256_extractf128_ps (drys, 1);
        _mm_storeu_pd (&outputs[frame].dryLeft, _mm_cvtps_pd (early));
        _mm_storeu_pd (&outputs[frame + 1].dryLeft, _mm_cvtps_pd (_mm_movehl_ps (early, early)));
        _mm_storeu_pd (&outputs[frame + 2].dryLeft, _mm_cvtps_pd (late));
        _mm_storeu_pd (&outputs[frame + 3].dryLeft, _mm_cvtps_pd (_mm_movehl_ps (late, late)));
    };
    const bool widest = dsp::simd::hasAvx512();
    int first = 0;
    if (widest)
        for (; first + 8 <= count; first += 8)
        {
            storeDrys (first, pairs.pushFour (lefts + first, rights + first));
            const float* later = pairs.pushFour (lefts + first + 4, rights + first + 4);
            storeDrys (first + 4, later);
            // Counted back from the later four, whose run the ring's end cannot have split: the
            // history holds 64 frames twice over, so the eight windows lie in one straight run.
            phaseValuesOfEight (pairedPhasesTwice, later - 8, ys + first);
        }
    for (; first + 4 <= count; first += 4)
    {
        // The history is stored twice, so the four windows lie in one straight run.
        const float* oldest = pairs.pushFour (lefts + first, rights + first);
        storeDrys (first, oldest);
        phaseValues<4> (pairedPhases, oldest, ys + first);
    }
    for (; first < count; ++first)
        phaseValues<1> (pairedPhases, push (first), ys + first);

    // The band coefficients, worked out again only when the gains move: their divides are a
    // measurable part of a short run.
    BandLanes coefficients;
    static_assert (sizeof (coefficients) == sizeof (wideBands.lanes));
    if (wideBands.bodyGain == now.bodyGain && wideBands.airGain == now.airGain)
        std::memcpy (&coefficients, wideBands.lanes.data(), sizeof (coefficients));
    else
    {
        coefficients = bandLanesOf (now.bodyGain, now.airGain);
        std::memcpy (wideBands.lanes.data(), &coefficients, sizeof (coefficients));
        wideBands.bodyGain = now.bodyGain;
        wideBands.airGain = now.airGain;
    }
    const __m256d d = coefficients.d, limit = coefficients.limit;
    // The step's coefficients from memory at each use, where the loop has no registers to spare.
    const auto& band = coefficients;
    // Kept from run to run as the recursion's; from the channels again only when stale, and through
    // them when the gains move, so a settled run and the same frames one at a time step alike.
    __m256d last, beforeLast, lastInput, lastChange;
    auto& basis = wideStates.basis;
    const bool stale = !wideStates.current;
    const auto fromIntegrators = [&] (__m256d x1, __m256d x2)
    {
        recursionOf (coefficients, x1, x2, last, beforeLast);
        lastInput = lastChange = _mm256_setzero_pd();
    };
    if (stale)
    {
        fromIntegrators (_mm256_setr_pd (cl.ic1, cr.ic1, cl.airIc1, cr.airIc1),
                         _mm256_setr_pd (cl.ic2, cr.ic2, cl.airIc2, cr.airIc2));
        wideStates.current = true;
    }
    else
    {
        last = _mm256_load_pd (wideStates.first.data());
        beforeLast = _mm256_load_pd (wideStates.second.data());
        lastInput = _mm256_load_pd (wideStates.input.data());
        lastChange = _mm256_load_pd (wideStates.change.data());
        const BandLanes before = backOf (basis);
        if (_mm256_movemask_pd (_mm256_or_pd (
                _mm256_or_pd (_mm256_or_pd (_mm256_cmp_pd (before.p11, coefficients.p11, _CMP_NEQ_UQ),
                                            _mm256_cmp_pd (before.p12, coefficients.p12, _CMP_NEQ_UQ)),
                              _mm256_or_pd (_mm256_cmp_pd (before.p21, coefficients.p21, _CMP_NEQ_UQ),
                                            _mm256_cmp_pd (before.p22, coefficients.p22, _CMP_NEQ_UQ))),
                _mm256_or_pd (_mm256_cmp_pd (before.g1, coefficients.g1, _CMP_NEQ_UQ),
                              _mm256_cmp_pd (before.g2, coefficients.g2, _CMP_NEQ_UQ)))))
        {
            __m256d x1, x2;
            integratorsOf (before, last, beforeLast, lastInput, lastChange, x1, x2);
            fromIntegrators (x1, x2);
        }
    }
    _mm256_store_pd (basis[0].data(), coefficients.p11);
    _mm256_store_pd (basis[1].data(), coefficients.p12);
    _mm256_store_pd (basis[2].data(), coefficients.p21);
    _mm256_store_pd (basis[3].data(), coefficients.p22);
    _mm256_store_pd (basis[4].data(), coefficients.g1);
    _mm256_store_pd (basis[5].data(), coefficients.g2);
    ys[-1][1] = _mm256_permute2f128_pd (_mm256_sub_pd (lastInput, lastChange), lastInput, 0x20);
    const double airWeight = now.modes[air];
    // The shaper's output comes scaled by what the dc filter keeps of its input, 1 − p, and the dc
    // filter's state is held scaled alike and divided by p, so its output is its input less p times
    // its state, and the state steps as (1 − p) D + e, its input taken as it is.
    const double p = dcCoefficient, kept = 1.0 - p;
    const __m256d scale = _mm256_setr_pd (kept * lowWeight * now.low * (1.0 - airWeight),
                                          kept * lowWeight * now.low * (1.0 - airWeight),
                                          kept * highWeight * now.high, kept * highWeight * now.high);
    const __m256d outputSquare = _mm256_mul_pd (d, d);
    const __m256d oddScale = _mm256_mul_pd (times (scale, shaper.odd), _mm256_mul_pd (outputSquare, d)),
                  evenScale = _mm256_mul_pd (times (scale, shaper.even), outputSquare);
    const __m256d tapeScale = times (scale, shaper.modes[tape] * 0.25),
                  tubeScale = times (scale, shaper.modes[tube]);
    __m128d dc = stale ? _mm_mul_pd (_mm_setr_pd (cl.dc, cr.dc), _mm_set1_pd (kept / p))
                       : _mm_load_pd (wideStates.dc.data()),
            airLowPass = _mm_setr_pd (cl.airLowPass, cr.airLowPass),
            smoothLowPass = _mm_setr_pd (cl.smoothLowPass, cr.smoothLowPass);
    // The filters after the shaper, rearranged so each value hangs on as few steps before it as can
    // be: the dc filter's output E is its input less its state, the air band's (1 − w q) E − w (1 − q) L,
    // the smoothing's output e + s' (s − 1) (e − S).
    // Held here: the stores to the rings could alias the members, so they would be read every step.
    const double q = now.airCoefficient, w = airWeight, s = smoothCoefficient;
    const __m128d dcPole = _mm_set1_pd (p), airPole = _mm_set1_pd (q), airKept = _mm_set1_pd (1.0 - w * q),
                  airLeak = _mm_set1_pd (w * (1.0 - q)), smoothPole = _mm_set1_pd (s),
                  smoothMix = _mm_set1_pd (now.characters[smooth] * (s - 1.0)), dcKept = _mm_set1_pd (kept),
                  airStays = _mm_set1_pd (1.0 - q), smoothStays = _mm_set1_pd (1.0 - s);

    // Then the filters, whose states chain from one frame to the next. A run writes at most
    // 4 × runLength − 1 values after a frame's window, which the rings hold without touching it, so
    // the decimations can wait for the whole run.
    static_assert (4 * runLength - 1 <= pairOutputRing - kernelSize);
    const float* windows[runLength];
    const double harmonicShare = shaper.modes[harmonic], transientShare = shaper.modes[transients],
                 airModeShare = shaper.modes[air];
    // The ring's place in a local: the stores to the ring could alias it.
    int outputIndex = pairs.outputIndex;
    // One loop with the tape and tube curves and one without, so neither tests for them each step;
    // each again where neither the air band's nor the smoothing's share is heard, where their
    // filters only follow the dc filter's output, which goes out as it is: the same values but for
    // the sign of a zero, in fewer steps; and again where the transient mode has no share, so the
    // polynomial's scales stay put.
    // Where unheard, the air band's and the smoothing's low-passes as (air, air, smooth, smooth),
    // a frame's four steps at once: y' = (1 − p)⁴ y + Σ p (1 − p)^(3 − i) x_i.
    __m256d quietLowPasses = _mm256_set_m128d (smoothLowPass, airLowPass), quietDrives[4];
    double airDrive = q, smoothDrive = s;
    for (auto& drive : quietDrives)
    {
        drive = _mm256_setr_pd (airDrive, airDrive, smoothDrive, smoothDrive);
        airDrive *= 1.0 - q;
        smoothDrive *= 1.0 - s;
    }
    const double airStay = (1.0 - q) * (1.0 - q), smoothStay = (1.0 - s) * (1.0 - s);
    const __m256d quietStays = _mm256_setr_pd (airStay * airStay, airStay * airStay, smoothStay * smoothStay,
                                               smoothStay * smoothStay);
    // The shaper's bound on its input, squared and a little lowered: a square below it is of a value
    // the clamp keeps as it is.
    const __m256d squareLimits = _mm256_mul_pd (_mm256_mul_pd (limit, limit), _mm256_set1_pd (1.0 - 0x1p-40));
    // Without the clamp a run keeps each band's largest square and returns whether all stayed below
    // the bound: then it came out as the clamped run would, bit for bit.
    const auto filterRun = [&] (auto withCurves, auto unheard, auto withTransients, auto clamped)
                               CORVANE_DSP_ALWAYS_INLINE
    {
        __m256d peaks = _mm256_setzero_pd(), airPeaks = _mm256_setzero_pd();
        // The polynomial modes' share of the shaper, in each frame's transient level where that
        // mode has a share.
        __m256d odd = times (oddScale, harmonicShare + airModeShare),
                even = times (evenScale, harmonicShare + airModeShare);
        for (int j = 0; j < count; ++j)
        {
            if constexpr (withTransients)
            {
                const double polynomial = harmonicShare + transientShare * transientLevels[j] + airModeShare;
                odd = times (oddScale, polynomial);
                even = times (evenScale, polynomial);
            }
            float* const next = pairs.nextOutputs (outputIndex, windows[j]);
            // Each phase's (left, right) in both halves, straight from memory, back to the frame before.
            const __m128d* const pairsOf = reinterpret_cast<const __m128d*> (ys[j]);
            const auto phase = [pairsOf] (int ph) CORVANE_DSP_ALWAYS_INLINE
            { return _mm256_broadcast_pd (pairsOf + ph); };
            // Each output waits on the one before through one multiply-add; the rest is ready before.
            __m256d as[4];
            const __m256d lowest = _mm256_sub_pd (_mm256_setzero_pd(), limit);
            __m256d previousChange = _mm256_sub_pd (phase (-1), phase (-2));
#pragma GCC unroll 4
            for (int ph = 0; ph < 4; ++ph)
            {
                const __m256d change = _mm256_sub_pd (phase (ph), phase (ph - 1));
                const __m256d o =
                    _mm256_fmadd_pd (band.negA1, last,
                                     _mm256_fmadd_pd (band.negA2, beforeLast,
                                                      _mm256_fmadd_pd (band.sign, previousChange, change)));
                beforeLast = last;
                last = o;
                previousChange = change;
                if constexpr (decltype (clamped)::value)
                    as[ph] = _mm256_min_pd (_mm256_max_pd (o, lowest), limit);
                else
                    as[ph] = o;
            }

            // Where unheard and without the curves, the polynomial is taken band by band below.
            constexpr bool banded = decltype (unheard)::value && !decltype (withCurves)::value;
            __m256d parts[4];
#pragma GCC unroll 4
            for (int ph = 0; ph < 4 && !banded; ++ph)
            {
                const __m256d a = as[ph], square = _mm256_mul_pd (a, a);
                if constexpr (!decltype (clamped)::value)
                    peaks = _mm256_max_pd (peaks, square);
                parts[ph] = _mm256_mul_pd (square, _mm256_fmadd_pd (odd, a, even));
                if constexpr (decltype (withCurves)::value)
                    parts[ph] = _mm256_add_pd (parts[ph], curvesOf (_mm256_mul_pd (d, a), shaper.drive,
                                                                    shaper.tubeBias, shaper.tapeActive,
                                                                    shaper.tubeActive, tapeScale, tubeScale));
            }
            if constexpr (decltype (unheard)::value)
            {
                // Two phases' sums of body and air at once, and their dc filter's outputs in one
                // multiply-add, each lane as a phase alone takes them.
                __m256d e01, e23;
                if constexpr (decltype (withCurves)::value)
                {
                    e01 = _mm256_add_pd (_mm256_permute2f128_pd (parts[0], parts[1], 0x20),
                                         _mm256_permute2f128_pd (parts[0], parts[1], 0x31));
                    e23 = _mm256_add_pd (_mm256_permute2f128_pd (parts[2], parts[3], 0x20),
                                         _mm256_permute2f128_pd (parts[2], parts[3], 0x31));
                }
                else
                {
                    // Two phases' body lanes in one register and their air lanes in another, so the
                    // air band's polynomial ends in a multiply-add onto the body band's.
                    const __m256d oddBody = _mm256_permute4x64_pd (odd, 0x00),
                                  oddAir = _mm256_permute4x64_pd (odd, 0xaa),
                                  evenBody = _mm256_permute4x64_pd (even, 0x00),
                                  evenAir = _mm256_permute4x64_pd (even, 0xaa);
                    const auto bands = [&] (__m256d earlier, __m256d later) CORVANE_DSP_ALWAYS_INLINE
                    {
                        const __m256d b = _mm256_permute2f128_pd (earlier, later, 0x20),
                                      a = _mm256_permute2f128_pd (earlier, later, 0x31);
                        const __m256d bodySquare = _mm256_mul_pd (b, b), airSquare = _mm256_mul_pd (a, a);
                        if constexpr (!decltype (clamped)::value)
                        {
                            peaks = _mm256_max_pd (peaks, bodySquare);
                            airPeaks = _mm256_max_pd (airPeaks, airSquare);
                        }
                        return _mm256_fmadd_pd (
                            airSquare, _mm256_fmadd_pd (oddAir, a, evenAir),
                            _mm256_mul_pd (bodySquare, _mm256_fmadd_pd (oddBody, b, evenBody)));
                    };
                    e01 = bands (as[0], as[1]);
                    e23 = bands (as[2], as[3]);
                }
                const __m256d poles = _mm256_set_m128d (dcPole, dcPole);
                const __m128d dc1 = _mm_fmadd_pd (dcKept, dc, _mm256_castpd256_pd128 (e01));
                const __m128d dc2 = _mm_fmadd_pd (dcKept, dc1, _mm256_extractf128_pd (e01, 1));
                const __m128d dc3 = _mm_fmadd_pd (dcKept, dc2, _mm256_castpd256_pd128 (e23));
                const __m256d z01 = _mm256_fnmadd_pd (poles, _mm256_set_m128d (dc1, dc), e01),
                              z23 = _mm256_fnmadd_pd (poles, _mm256_set_m128d (dc3, dc2), e23);
                dc = _mm_fmadd_pd (dcKept, dc3, _mm256_extractf128_pd (e23, 1));
                // The two low-passes, side by side, take the frame's four steps at once.
                const __m256d driven = _mm256_fmadd_pd (
                    quietDrives[1], _mm256_permute2f128_pd (z23, z23, 0x00),
                    _mm256_fmadd_pd (
                        quietDrives[2], _mm256_permute2f128_pd (z01, z01, 0x11),
                        _mm256_mul_pd (quietDrives[3], _mm256_permute2f128_pd (z01, z01, 0x00))));
                quietLowPasses = _mm256_fmadd_pd (
                    quietStays, quietLowPasses,
                    _mm256_fmadd_pd (quietDrives[0], _mm256_permute2f128_pd (z23, z23, 0x11), driven));
                const __m256 z = _mm256_set_m128 (_mm256_cvtpd_ps (z23), _mm256_cvtpd_ps (z01));
                _mm256_storeu_ps (next, z);
                _mm256_storeu_ps (next + 2 * pairOutputRing, z);
            }
            else
            {
                __m128d zs[4];
#pragma GCC unroll 4
                for (int ph = 0; ph < 4; ++ph)
                {
                    const __m128d e =
                        _mm_add_pd (_mm256_castpd256_pd128 (parts[ph]), _mm256_extractf128_pd (parts[ph], 1));
                    // Each one-pole steps as (1 − p) y + p x, one multiply-add after its own last
                    // value, the input's share worked out beside it.
                    const __m128d undc = _mm_fnmadd_pd (dcPole, dc, e);
                    dc = _mm_fmadd_pd (dcKept, dc, e);
                    const __m128d leak = _mm_mul_pd (airLeak, airLowPass);
                    airLowPass = _mm_fmadd_pd (airStays, airLowPass, _mm_mul_pd (airPole, undc));
                    const __m128d aired = _mm_fmsub_pd (airKept, undc, leak);
                    const __m128d unsmoothed = _mm_sub_pd (aired, smoothLowPass);
                    smoothLowPass = _mm_fmadd_pd (smoothStays, smoothLowPass, _mm_mul_pd (smoothPole, aired));
                    zs[ph] = _mm_fmadd_pd (smoothMix, unsmoothed, aired);
                }
                // The frame's four pairs in one vector, stored to the ring and its copy.
                const __m256 z = _mm256_set_m128 (_mm256_cvtpd_ps (_mm256_set_m128d (zs[3], zs[2])),
                                                  _mm256_cvtpd_ps (_mm256_set_m128d (zs[1], zs[0])));
                _mm256_storeu_ps (next, z);
                _mm256_storeu_ps (next + 2 * pairOutputRing, z);
            }
        }
        // Where banded, the body's squares are in every lane of peaks and the air's in airPeaks'.
        constexpr bool banded = decltype (unheard)::value && !decltype (withCurves)::value;
        const __m256d bodyLimits = banded ? _mm256_permute4x64_pd (squareLimits, 0x00) : squareLimits,
                      airLimits = _mm256_permute4x64_pd (squareLimits, 0xaa);
        return _mm256_movemask_pd (_mm256_or_pd (_mm256_cmp_pd (peaks, bodyLimits, _CMP_NLT_UQ),
                                                 _mm256_cmp_pd (airPeaks, airLimits, _CMP_NLT_UQ))) == 0;
    };
    const bool curves = shaper.tapeActive || shaper.tubeActive,
               unheard = airWeight == 0.0 && now.characters[smooth] == 0.0;
    const auto filterAll = [&] (auto clamped) CORVANE_DSP_ALWAYS_INLINE
    {
        const auto withTransients = [&] (auto withCurves, auto quiet) CORVANE_DSP_ALWAYS_INLINE
        {
            return transientShare != 0.0 ? filterRun (withCurves, quiet, std::true_type(), clamped)
                                         : filterRun (withCurves, quiet, std::false_type(), clamped);
        };
        if (curves)
            return unheard ? withTransients (std::true_type(), std::true_type())
                           : withTransients (std::true_type(), std::false_type());
        return unheard ? withTransients (std::false_type(), std::true_type())
                       : withTransients (std::false_type(), std::false_type());
    };
    // The shaper's clamp takes a sixth of the filter loop's arithmetic and keeps all but the
    // loudest bands as they are, so a run first goes without it and watches its squares; where one
    // reached the bound it goes again from the same states with the clamp, and the next runs take
    // the clamp at once, loud passages seldom being short.
    bool within = false;
    if (clampedRunsLeft == 0)
    {
        const __m256d lastState = last, beforeLastState = beforeLast, quietStates = quietLowPasses;
        const __m128d dcState = dc, airState = airLowPass, smoothState = smoothLowPass;
        const int firstOutput = outputIndex;
        within = filterAll (std::false_type());
        if (!within)
        {
            last = lastState;
            beforeLast = beforeLastState;
            quietLowPasses = quietStates;
            dc = dcState;
            airLowPass = airState;
            smoothLowPass = smoothState;
            outputIndex = firstOutput;
            clampedRunsLeft = clampedRunsAfterAMiss;
        }
    }
    else
        --clampedRunsLeft;
    if (!within)
        filterAll (std::true_type());
    if (unheard)
    {
        airLowPass = _mm256_castpd256_pd128 (quietLowPasses);
        smoothLowPass = _mm256_extractf128_pd (quietLowPasses, 1);
    }
    pairs.outputIndex = outputIndex;

    // The band and dc states stay in these units; the plain path takes them back when it steps next.
    _mm256_store_pd (wideStates.first.data(), last);
    _mm256_store_pd (wideStates.second.data(), beforeLast);
    // The last phase and its change, for the next run.
    const __m128d* const lastPairs = reinterpret_cast<const __m128d*> (ys[count - 1]);
    lastInput = _mm256_broadcast_pd (lastPairs + 3);
    _mm256_store_pd (wideStates.input.data(), lastInput);
    _mm256_store_pd (wideStates.change.data(),
                     _mm256_sub_pd (lastInput, _mm256_broadcast_pd (lastPairs + 2)));
    _mm_store_pd (wideStates.dc.data(), dc);
    _mm_storel_pd (&cl.airLowPass, airLowPass);
    _mm_storeh_pd (&cr.airLowPass, airLowPass);
    _mm_storel_pd (&cl.smoothLowPass, smoothLowPass);
    _mm_storeh_pd (&cr.smoothLowPass, smoothLowPass);

    if (widest)
    {
        decimateAllTwice (pairedKernel.data(), windows, count, wets);
        return;
    }
    int j = 0;
    // Three windows' twelve running sums and a kernel load fill the registers.
    for (; j + 3 <= count; j += 3)
        decimated<3> (pairedKernel.data(), windows + j, wets + 2 * j);
    if (j + 2 == count)
        decimated<2> (pairedKernel.data(), windows + j, wets + 2 * j);
    else if (j < count)
        decimated<1> (pairedKernel.data(), windows + j, wets + 2 * j);
}
void Engine::takeBackWideStates() noexcept
{
    if (!wideStates.current)
        return;
    wideStates.current = false;
    const auto& w = wideStates;
    __m256d x1, x2;
    integratorsOf (backOf (w.basis), _mm256_load_pd (w.first.data()), _mm256_load_pd (w.second.data()),
                   _mm256_load_pd (w.input.data()), _mm256_load_pd (w.change.data()), x1, x2);
    alignas (32) std::array<double, 4> first, second;
    _mm256_store_pd (first.data(), x1);
    _mm256_store_pd (second.data(), x2);
    // The body band's in lane c, the air band's in lane c + 2.
    for (std::size_t c = 0; c < channels.size(); ++c)
    {
        auto& channel = channels[c];
        channel.ic1 = first[c];
        channel.ic2 = second[c];
        channel.airIc1 = first[c + 2];
        channel.airIc2 = second[c + 2];
        channel.dc = w.dc[c] * dcCoefficient / (1.0 - dcCoefficient);
    }
}
CORVANE_DSP_END_AVX2_FMA
#endif

bool Engine::glideTowardGoals()
{
    const double s = smoothing;
    bool moved = glide (now.low, goal.low, s);
    moved |= glide (now.high, goal.high, s);
    moved |= glide (now.excitement, goal.excitement, s);
    moved |= glide (now.harmonics, goal.harmonics, s);
    moved |= glide (now.mix, goal.mix, s);
    moved |= glide (now.bodyGain, goal.bodyGain, s);
    moved |= glide (now.airGain, goal.airGain, s);
    moved |= glide (now.airCoefficient, goal.airCoefficient, s);
    moved |= glide (now.autoGain, goal.autoGain, s);
    moved |= glide (now.modes, goal.modes, s);
    moved |= glide (now.characters, goal.characters, s);
    moved |= glide (now.targets, goal.targets, s);
    return moved;
}

double Engine::peakSquare (double l, double r)
{
    const double p = std::min (std::max (std::abs (l), std::abs (r)), 16.0);
    return p * p;
}

void Engine::follow (double& level, double input, double pole, Rounding rounding)
{
    if (rounding == Rounding::fused)
        fusedFollow (level, input, pole);
    else
        exciter::follow (level, input, pole);
}

std::pair<double, double> Engine::stepEnvelopes (double l, double r, Rounding rounding)
{
    const double square = peakSquare (l, r);
    follow (fastEnvelope, square, fast10, rounding);
    follow (slowEnvelope, square, slow60, rounding);
    return { fastEnvelope, slowEnvelope };
}

double Engine::transientOf (double fast, double slow)
{
    const double fastRoot = std::sqrt (fast);
    return std::clamp (4.0 * (fastRoot - std::sqrt (slow)) / (fastRoot + 0.01), 0.0, 1.0);
}

std::pair<double, double> Engine::bandWeights() const
{
    const auto& t = now.targets;
    return { t[0] + 1.2 * t[1] + 0.7 * t[2] + 1.2 * t[3] + 1.0 * t[4] + 1.0 * t[5],
             t[0] + 0.7 * t[1] + 1.2 * t[2] + 0.9 * t[3] + 1.1 * t[4] + 1.0 * t[5] };
}

Engine::Shaper Engine::currentShaper (double transientLevel) const
{
    const auto& c = now.characters;
    Shaper shaper;
    shaper.transient = transientLevel;
    shaper.even = 0.35 + 0.55 * c[warm] - 0.2 * c[bright];
    shaper.odd = std::max (0.05, 0.15 + 0.3 * now.harmonics - 0.25 * c[warm] + 0.5 * c[bright]);
    shaper.drive = 1.0 + 3.0 * now.harmonics + c[bright] - 0.4 * c[warm];
    shaper.modes = now.modes;
    shaper.tapeActive = now.modes[tape] != 0.0;
    shaper.tubeActive = now.modes[tube] != 0.0;
    shaper.tubeBias = shaper.tubeActive ? std::tanh (0.3 * shaper.drive) : 0.0;
    return shaper;
}

std::pair<double, double> Engine::stepLevels (const PairOutput& pair, Rounding rounding)
{
    const double dryL = pair.dryLeft, dryR = pair.dryRight;
    const double amount = 4.0 * now.excitement * now.harmonics;
    const double sumL = dryL + amount * pair.wetLeft;
    const double sumR = dryR + amount * pair.wetRight;
    follow (inLevel, std::max (dryL * dryL, dryR * dryR), level60, rounding);
    follow (outLevel, std::max (sumL * sumL, sumR * sumR), level60, rounding);
    return { sumL, sumR };
}

double Engine::gainTargetOf (double in, double out)
{
    return in < 1e-16 || out < 1e-16 ? 1.0 : std::clamp (std::sqrt (in / out), 0.25, 4.0);
}

bool Engine::passesDry (bool bypassed) const
{
    return bypassed || now.mix < 1e-6 || now.excitement < 1e-6 || now.harmonics < 1e-6;
}

Engine::Frame Engine::outputFrame (const PairOutput& pair, std::pair<double, double> sums, bool bypassed,
                                   Rounding rounding)
{
    const double dryL = pair.dryLeft, dryR = pair.dryRight;
    const auto [sumL, sumR] = sums;
    follow (gain, gainTarget, follower250, rounding);
    const double g = 1.0 + (gain - 1.0) * now.autoGain;

    Frame frame;
    frame.dryLeft = (float) dryL;
    frame.dryRight = (float) dryR;
    const bool passes = passesDry (bypassed);
    frame.outputLeft = passes ? frame.dryLeft : (float) (dryL + (sumL * g - dryL) * now.mix);
    frame.outputRight = passes ? frame.dryRight : (float) (dryR + (sumR * g - dryR) * now.mix);
    frame.addedLeft = frame.outputLeft - frame.dryLeft;
    frame.addedRight = frame.outputRight - frame.dryRight;
    return frame;
}

Engine::Frame Engine::processSample (float left, float right, bool bypassed)
{
    if (!settled)
        settled = !glideTowardGoals();

    const double l = finiteOrZero (left);
    const double r = finiteOrZero (right);
#if CORVANE_DSP_WIDE
    const bool wide = dsp::simd::hasAvx2Fma();
#else
    constexpr bool wide = false;
#endif
    // Stepped as a settled run steps them on this path, so the two give the same bits.
    const Rounding rounding = wide ? Rounding::fused : Rounding::separate;
    const auto [fast, slow] = stepEnvelopes (l, r, rounding);
    const Shaper shaper = currentShaper (transientOf (fast, slow));
    const auto [lowWeight, highWeight] = bandWeights();

    PairOutput pair;
#if CORVANE_DSP_WIDE
    if (wide)
    {
        const float fl = (float) l, fr = (float) r;
        alignas (64) float wets[2];
        processRunWide (&fl, &fr, 1, shaper, &shaper.transient, lowWeight, highWeight, &pair, wets);
        pair.wetLeft = wets[0];
        pair.wetRight = wets[1];
    }
    else
#endif
    {
        takeBackWideStates();
        std::tie (pair.dryLeft, pair.wetLeft) = process (channels[0], l, shaper, lowWeight, highWeight);
        std::tie (pair.dryRight, pair.wetRight) = process (channels[1], r, shaper, lowWeight, highWeight);
    }
    const auto sums = stepLevels (pair, rounding);
    gainTarget = gainTargetOf (inLevel, outLevel);
    return outputFrame (pair, sums, bypassed, rounding);
}

#if !CORVANE_DSP_WIDE
void Engine::takeBackWideStates() noexcept {}
#endif

void Engine::processBlock (const float* left, const float* right, int count, bool bypassed, Frame* frames)
{
    int i = 0;
#if CORVANE_DSP_WIDE
    const bool wide = dsp::simd::hasAvx2Fma();
#endif
    while (i < count)
    {
#if CORVANE_DSP_WIDE
        // Settled, every frame of a run shares the smoothed values, so the run takes each of its
        // steps for all its frames in turn.
        if (settled && wide)
        {
            const int length = std::min (runLength, count - i);
            processSettledRunWide (left + i, right + i, length, bypassed, frames + i);
            i += length;
            continue;
        }
#endif
        frames[i] = processSample (left[i], right[i], bypassed);
        ++i;
    }
}
} // namespace corvane::exciter
