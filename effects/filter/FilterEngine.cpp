#include "effects/filter/FilterEngine.h"
#include "dsp/dynamics/DynamicsMath.h"

#include "dsp/modulation/TurnSine.h"
#include "dsp/simd/WideKernels.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <tuple>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace corvane::filter
{
namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double triggerArm = 0.015;  // about -36.5 dBFS
constexpr double triggerFire = 0.032; // about -30 dBFS
constexpr double beatsPerDivision[] = { 0.25, 0.5, 1.0, 2.0, 4.0 };

constexpr double octave = 0.69314718055994530942;

double onePole (double seconds, double sampleRate) noexcept
{
    return 1.0 - std::exp (-1.0 / (seconds * sampleRate));
}

/** The continued fraction of tan x cut after its tenth level, as x N(x²) / D(x²) with the
    coefficients highest first (N's leading one is 0, so both run in step): within 1e-15 of tan over
    0 to 0.45 pi, the prewarped cutoff's range, and far cheaper than the library's once the cutoff
    moves on every sample. */
constexpr double tangentNumerator[] = { 0.0, 55.0, -25740.0, 2837835.0, -91891800.0, 654729075.0 };
constexpr double tangentDenominator[] = { -1.0, 1485.0, -315315.0, 18918900.0, -310134825.0, 654729075.0 };

/** Two channels' samples in one register; the same roundings as two doubles apart. */
#if defined(__SSE2__)
struct Pair
{
    __m128d v;
    // Left unset, so the stretch's arrays cost nothing to declare.
    Pair() noexcept = default;
    explicit Pair (__m128d value) noexcept
        : v (value)
    {
    }
    Pair (double both) noexcept
        : v (_mm_set1_pd (both))
    {
    }
    Pair (double a, double b) noexcept
        : v (_mm_set_pd (b, a))
    {
    }
    double first() const noexcept { return _mm_cvtsd_f64 (v); }
    double second() const noexcept { return _mm_cvtsd_f64 (_mm_unpackhi_pd (v, v)); }
};
inline Pair operator+ (Pair a, Pair b) noexcept
{
    return Pair (_mm_add_pd (a.v, b.v));
}
inline Pair operator- (Pair a, Pair b) noexcept
{
    return Pair (_mm_sub_pd (a.v, b.v));
}
inline Pair operator* (Pair a, Pair b) noexcept
{
    return Pair (_mm_mul_pd (a.v, b.v));
}
inline bool finite (Pair y) noexcept
{
    const __m128d zero = _mm_sub_pd (y.v, y.v); // not a number for an infinity too
    return _mm_movemask_pd (_mm_cmpunord_pd (zero, zero)) == 0;
}
/** One frame of the two channels, a non-finite sample read as silence; largest gathers the
    magnitudes and the frame's level, the larger of the two, comes back. */
inline double readFrame (const float* l, const float* r, int i, Pair& x, Pair& largest) noexcept
{
    const __m128d v = _mm_cvtps_pd (_mm_unpacklo_ps (_mm_load_ss (l + i), _mm_load_ss (r + i)));
    x = Pair (_mm_and_pd (v, _mm_cmpeq_pd (_mm_sub_pd (v, v), _mm_setzero_pd())));
    const __m128d magnitude = _mm_andnot_pd (_mm_set1_pd (-0.0), x.v);
    largest = Pair (_mm_max_pd (largest.v, magnitude));
    return _mm_cvtsd_f64 (_mm_max_sd (magnitude, _mm_unpackhi_pd (magnitude, magnitude)));
}
/** Writes one frame of the two channels as floats and gathers its magnitudes. */
inline void writeFrame (Pair y, float* l, float* r, int i, Pair& largest) noexcept
{
    const __m128 f = _mm_cvtpd_ps (y.v);
    _mm_store_ss (l + i, f);
    _mm_store_ss (r + i, _mm_shuffle_ps (f, f, 1));
    largest = Pair (_mm_max_pd (largest.v, _mm_andnot_pd (_mm_set1_pd (-0.0), y.v)));
}
#else
struct Pair
{
    double a = 0.0, b = 0.0;
    Pair() noexcept = default;
    Pair (double both) noexcept
        : a (both)
        , b (both)
    {
    }
    Pair (double first, double second) noexcept
        : a (first)
        , b (second)
    {
    }
    double first() const noexcept { return a; }
    double second() const noexcept { return b; }
};
inline Pair operator+ (Pair x, Pair y) noexcept
{
    return { x.a + y.a, x.b + y.b };
}
inline Pair operator- (Pair x, Pair y) noexcept
{
    return { x.a - y.a, x.b - y.b };
}
inline Pair operator* (Pair x, Pair y) noexcept
{
    return { x.a * y.a, x.b * y.b };
}
inline bool finite (Pair y) noexcept
{
    return std::isfinite (y.a) && std::isfinite (y.b);
}
inline double readFrame (const float* l, const float* r, int i, Pair& x, Pair& largest) noexcept
{
    x = { dsp::dynamics::finiteOr ((double) l[i], 0.0), dsp::dynamics::finiteOr ((double) r[i], 0.0) };
    largest = { std::max (largest.a, std::abs (x.a)), std::max (largest.b, std::abs (x.b)) };
    return std::max (std::abs (x.a), std::abs (x.b));
}
inline void writeFrame (Pair y, float* l, float* r, int i, Pair& largest) noexcept
{
    l[i] = (float) y.a;
    r[i] = (float) y.b;
    largest = { std::max (largest.a, std::abs (y.a)), std::max (largest.b, std::abs (y.b)) };
}
#endif

/** tan x for x from 0 to 0.45 pi: numerator and denominator side by side. */
double tangent (double x) noexcept
{
    const Pair x2 (x * x);
    Pair sum (tangentNumerator[0], tangentDenominator[0]);
    for (size_t i = 1; i < std::size (tangentNumerator); ++i)
        sum = sum * x2 + Pair (tangentNumerator[i], tangentDenominator[i]);
    return x * sum.first() / sum.second();
}

#if CORVANE_DSP_WIDE
/** The coefficients of count log cutoffs and resonances four at a time: the exponential, tangent
    and quotients that a moving cutoff needs on every sample. */
CORVANE_DSP_TARGET_AVX2 void coefficientsFour (const double* logCutoff, const double* resonance, double rate,
                                               double* k, double* ga2, double* a2, double* gga2, int count,
                                               bool resonanceRests) noexcept
{
    const __m256d one = _mm256_set1_pd (1.0), piOverRate = _mm256_set1_pd (pi / rate);
    const __m256d restingReciprocal = _mm256_set1_pd (1.0 / resonance[0]);
    for (int i = 0; i < count; i += 4)
    {
        const __m256d x = _mm256_mul_pd (_ZGVdN4v_exp (_mm256_loadu_pd (logCutoff + i)), piOverRate);
        const __m256d x2 = _mm256_mul_pd (x, x);
        __m256d numerator = _mm256_set1_pd (tangentNumerator[0]),
                denominator = _mm256_set1_pd (tangentDenominator[0]);
        for (size_t s = 1; s < std::size (tangentNumerator); ++s)
        {
            numerator = _mm256_add_pd (_mm256_mul_pd (numerator, x2), _mm256_set1_pd (tangentNumerator[s]));
            denominator =
                _mm256_add_pd (_mm256_mul_pd (denominator, x2), _mm256_set1_pd (tangentDenominator[s]));
        }
        // With g = n / d and e = d² + n (n + k d), 2 g a1 is 2 n d / e, 2 a1 - 1 is
        // (d² - n (n + k d)) / e and 2 g² a1 is 2 n² / e: one division for the three.
        const __m256d reciprocalQ =
            resonanceRests ? restingReciprocal : _mm256_div_pd (one, _mm256_loadu_pd (resonance + i));
        const __m256d n = _mm256_mul_pd (x, numerator), d = denominator, d2 = _mm256_mul_pd (d, d);
        const __m256d nk = _mm256_mul_pd (n, _mm256_add_pd (n, _mm256_mul_pd (reciprocalQ, d)));
        const __m256d over = _mm256_div_pd (one, _mm256_add_pd (d2, nk));
        const __m256d twiceN = _mm256_add_pd (n, n);
        _mm256_storeu_pd (k + i, reciprocalQ);
        _mm256_storeu_pd (ga2 + i, _mm256_mul_pd (_mm256_mul_pd (twiceN, d), over));
        _mm256_storeu_pd (a2 + i, _mm256_mul_pd (_mm256_sub_pd (d2, nk), over));
        _mm256_storeu_pd (gga2 + i, _mm256_mul_pd (_mm256_mul_pd (twiceN, n), over));
    }
}
#endif

struct PairStage
{
    Pair s1, s2;
};
struct PairChannel
{
    PairStage first, band, low;
};

template <typename Channels>
PairChannel load (const Channels& c) noexcept
{
    const auto both = [] (const auto& a, const auto& b) -> PairStage {
        return { { a.s1, b.s1 }, { a.s2, b.s2 } };
    };
    return { both (c[0].first, c[1].first), both (c[0].band, c[1].band), both (c[0].low, c[1].low) };
}

template <typename Channels>
void store (const PairChannel& both, Channels& c) noexcept
{
    const auto split = [] (const PairStage& from, auto& a, auto& b)
    {
        a = { from.s1.first(), from.s2.first() };
        b = { from.s1.second(), from.s2.second() };
    };
    split (both.first, c[0].first, c[1].first);
    split (both.band, c[0].band, c[1].band);
    split (both.low, c[0].low, c[1].low);
}
} // namespace

double FilterEngine::cutoffLimit (double rate) noexcept
{
    return std::min (0.45 * rate, 20000.0);
}

void FilterEngine::setSettings (const FilterSettings& settings) noexcept
{
    current = settings;
    auto& s = current;
    s.cutoff = std::clamp (dsp::dynamics::finiteOr (s.cutoff, 2400.0), 20.0, cutoffLimit (sampleRate));
    s.resonance = std::clamp (dsp::dynamics::finiteOr (s.resonance, 0.7), 0.5, 4.0);
    s.mix = std::clamp (dsp::dynamics::finiteOr (s.mix, 1.0), 0.0, 1.0);
    s.depth = std::clamp (dsp::dynamics::finiteOr (s.depth, 0.0), 0.0, 1.0);
    s.bpm = std::clamp (dsp::dynamics::finiteOr (s.bpm, 120.0), 20.0, 400.0);
    s.type = std::clamp (s.type, 0, typeCount - 1);
    s.slope = std::clamp (s.slope, 0, 1);
    s.modulation = std::clamp (s.modulation, 0, 3);
    s.division = std::clamp (s.division, 0, 4);
    s.routing = std::clamp (s.routing, 0, 1);
}

void FilterEngine::clearStates() noexcept
{
    channels = {};
}

void FilterEngine::prepare (double rate, const FilterSettings& settings) noexcept
{
    sampleRate = std::clamp (dsp::dynamics::finiteOr (rate, 48000.0), 8000.0, 384000.0);
    setSettings (settings);
    clearStates();
    motion = {};
    motion.typeWeight[(size_t) current.type] = 1.0;
    smooth10 = onePole (0.01, sampleRate);
    smooth5 = onePole (0.005, sampleRate);
    motion.logCutoffBase = motion.logCutoff = std::log (current.cutoff);
    cutoff = current.cutoff;
    motion.resonance = current.resonance;
    motion.depth = current.depth;
    motion.mix = current.bypass ? 0.0 : current.mix;
    motion.slope = current.slope;
    motion.routing = current.routing;
    inPeak = outPeak = 0.0;
    lastLogCutoff = lastCutoffHz = lastG = 0.0;
    lastResonance = lastK = lastA1 = 0.0;
}

namespace
{
constexpr double boost = 1.9952623149688795 - 1.0; // 10^0.3 - 1, the peak's lift a stage

/** One trapezoidal state-variable step, its updates rearranged so a state waits on fewer
    operations of the last sample: 2 bp - s1 and s2 + 2 g bp written out from u - s2 and s1, so
    neither waits for bp, which then comes back as the mean of s1 before and after, and lp as s2's.
    k holds 2 g a1, 2 a1 - 1 and 2 g² a1. */
template <typename Sample, typename State>
CORVANE_DSP_INLINE void tick (State& st, Sample u, const Sample (&k)[3], Sample& bp, Sample& lp) noexcept
{
    const Sample& ga2 = k[0];
    const Sample& a2 = k[1];
    const Sample& gga2 = k[2];
    const Sample v = u - st.s2, s1 = st.s1, s2 = st.s2;
    st.s1 = ga2 * v + a2 * s1;
    st.s2 = (s2 + ga2 * s1) + gga2 * v;
    bp = Sample (0.5) * (s1 + st.s1);
    lp = Sample (0.5) * (s2 + st.s2);
}

bool finite (double y) noexcept
{
    return std::isfinite (y);
}

/** Filters samples from .. count of a stretch with its coefficients and blends, or with the first
    ones throughout unless they move; returns the first sample whose result is not finite (stage
    one's state left just after it), or count. */
template <bool cutoffMoves, bool blendMoves, typename Sample, typename Filters, typename Ahead,
          typename Blends>
CORVANE_DSP_INLINE int filterStretch (Filters& filters, const Ahead& ahead, const Blends& blends,
                                      const Sample* x, Sample* y, int from, int count) noexcept
{
    constexpr auto stretch = std::tuple_size_v<Blends>;
    const auto fixed = ahead.at (0);
    const auto fixedBlend = blends[0];
    const Sample fixedStep[3] = { Sample (fixed.ga2), Sample (fixed.a2), Sample (fixed.gga2) };

    // Stage one alone first: its recurrence is the longest chain, and the two stages fed from it,
    // which do not wait for each other, then follow without stalling on it.
    Sample bp[stretch], lp[stretch];
    decltype (filters.first) after[stretch];
    // The states are copied in and out so the recurrences stay in registers.
    auto first = filters.first;
    for (int i = from; i < count; ++i)
    {
        const auto at = (size_t) i;
        const Sample step[3] = { cutoffMoves ? Sample (ahead.ga2[at]) : fixedStep[0],
                                 cutoffMoves ? Sample (ahead.a2[at]) : fixedStep[1],
                                 cutoffMoves ? Sample (ahead.gga2[at]) : fixedStep[2] };
        tick (first, x[i], step, bp[i], lp[i]);
        after[i] = first;
    }
    filters.first = first;
    auto band = filters.band, low = filters.low;
    for (int i = from; i < count; ++i)
    {
        const auto at = (size_t) i;
        const Sample step[3] = { cutoffMoves ? Sample (ahead.ga2[at]) : fixedStep[0],
                                 cutoffMoves ? Sample (ahead.a2[at]) : fixedStep[1],
                                 cutoffMoves ? Sample (ahead.gga2[at]) : fixedStep[2] };
        const Sample k (cutoffMoves ? ahead.k[at] : fixed.k);
        const auto& w = blendMoves ? blends[at] : fixedBlend;
        const Sample kbp = k * bp[i];
        Sample bandBp, bandLp, lowBp, lowLp;
        tick (band, kbp, step, bandBp, bandLp);
        tick (low, lp[i], step, lowBp, lowLp);
        y[i] = ((Sample (w.input) * x[i] + Sample (w.band) * kbp) +
                (Sample (w.low) * lp[i] + Sample (w.bandTwo) * (k * bandBp))) +
               (Sample (w.highTwo) * (k * lowBp + bandLp) + Sample (w.lowTwo) * lowLp);
        if (!finite (y[i]))
        {
            filters.band = band;
            filters.low = low;
            filters.first = after[i];
            return i;
        }
    }
    filters.band = band;
    filters.low = low;
    return count;
}

template <typename... Arguments>
CORVANE_DSP_INLINE int filterEither (bool cutoffMoves, bool blendMoves, Arguments&&... arguments) noexcept
{
    if (!cutoffMoves)
        return filterStretch<false, false> (arguments...);
    if (!blendMoves)
        return filterStretch<true, false> (arguments...);
    return filterStretch<true, true> (arguments...);
}

template <typename... Arguments>
int filterBaseline (bool cutoffMoves, bool blendMoves, Arguments&&... arguments) noexcept
{
    return filterEither (cutoffMoves, blendMoves, arguments...);
}

#if CORVANE_DSP_WIDE
// The same code with AVX2's encodings and broadcasts; without fused multiply-add, the same bits.
template <typename... Arguments>
CORVANE_DSP_TARGET_AVX2 int filterWide (bool cutoffMoves, bool blendMoves, Arguments&&... arguments) noexcept
{
    return filterEither (cutoffMoves, blendMoves, arguments...);
}
#endif
} // namespace

template <typename Sample, typename Filters>
int FilterEngine::filterAhead (Filters& filters, const Sample* x, Sample* y, int from, int count,
                               bool cutoffMoves, bool blendMoves) noexcept
{
#if CORVANE_DSP_WIDE
    if (dsp::simd::hasAvx2())
        return filterWide (cutoffMoves, blendMoves, filters, ahead, blends, x, y, from, count);
#endif
    return filterBaseline (cutoffMoves, blendMoves, filters, ahead, blends, x, y, from, count);
}

CORVANE_DSP_INLINE void FilterEngine::advanceSources (Motion& m, double level, const Block& b) noexcept
{
    m.envelope += (level - m.envelope) * (level > m.envelope ? b.attack : b.release);
    if (m.envelope < triggerArm)
        m.armed = true;
    if (m.armed && m.envelope > triggerFire)
    {
        m.trigger = 1.0;
        m.armed = false;
    }
    m.trigger *= b.decay;
    // The step is far below a turn, so taking the floor off is one subtraction at most.
    m.lfoPhase += b.phaseStep;
    if (m.lfoPhase >= 1.0)
        m.lfoPhase -= 1.0;
}

FilterEngine::Resting FilterEngine::resting (const Motion& m, const Block& b) noexcept
{
    Motion next = m;
    advanceBlend (next, b);
    advanceSettings (next, b);
    Resting r;
    r.blend = next.mix == m.mix && next.slope == m.slope && next.routing == m.routing &&
              next.typeWeight == m.typeWeight;
    r.settings =
        next.resonance == m.resonance && next.depth == m.depth && next.logCutoffBase == m.logCutoffBase;
    r.all = false;
    if (r.blend && r.settings && b.modulation == 0)
    {
        advance (next, 0.0, b);
        r.all = next.modulationSignal == m.modulationSignal && next.logCutoff == m.logCutoff;
    }
    return r;
}

CORVANE_DSP_INLINE double FilterEngine::sourceOf (const Motion& m, const Block& b) noexcept
{
    switch (b.modulation)
    {
        case 1:
            return dsp::sineOfTurns (m.lfoPhase);
        case 2:
            return m.trigger;
        case 3:
            return std::clamp (4.0 * m.envelope, 0.0, 1.0);
        default:
            return 0.0;
    }
}

CORVANE_DSP_INLINE void FilterEngine::advanceSettings (Motion& m, const Block& b) noexcept
{
    m.resonance += (b.resonance - m.resonance) * b.smooth10;
    m.depth += (b.depth - m.depth) * b.smooth10;
    m.logCutoffBase += (b.logTarget - m.logCutoffBase) * b.smooth5;
}

CORVANE_DSP_INLINE void FilterEngine::advance (Motion& m, double source, const Block& b) noexcept
{
    m.modulationSignal += (source - m.modulationSignal) * b.smooth10;

    const double target =
        std::clamp (m.logCutoffBase + octave * 4.0 * m.depth * m.modulationSignal, b.logLow, b.logHigh);
    m.logCutoff += (target - m.logCutoff) * b.smooth5;
}

CORVANE_DSP_INLINE void FilterEngine::advanceBlend (Motion& m, const Block& b) noexcept
{
    m.mix += (b.mixTarget - m.mix) * b.smooth10;
    m.slope += (b.slopeTarget - m.slope) * b.smooth10;
    m.routing += (b.routingTarget - m.routing) * b.smooth10;
    for (size_t t = 0; t < (size_t) typeCount; ++t)
        m.typeWeight[t] += ((t == (size_t) b.type ? 1.0 : 0.0) - m.typeWeight[t]) * b.smooth10;
}

CORVANE_DSP_INLINE FilterEngine::Blend FilterEngine::blendOf (const Motion& m) noexcept
{
    // Each type's output, out12 + (out24 - out12) slope, written out in the six signals.
    const auto& w = m.typeWeight;
    const double s = m.slope, over = 1.0 + s, under = 1.0 - s;
    const double input = (w[1] + w[3]) + (w[4] + w[5]);
    const double band = w[2] * under - over * ((w[1] + w[3]) - boost * w[4] + 2.0 * w[5]);
    const double low = w[0] * under - w[1] * over;
    const double bandTwo = s * ((w[1] + w[2] + w[3]) + boost * boost * w[4] + 4.0 * w[5]);
    const double mix = m.mix;
    return { 1.0 - mix * (1.0 - m.routing) + mix * input,
             mix * band,
             mix * low,
             mix * bandTwo,
             mix * (s * w[1]),
             mix * (s * (w[0] + w[1])) };
}

CORVANE_DSP_INLINE FilterEngine::Coefficients FilterEngine::resolve (double logCutoff,
                                                                     double resonance) noexcept
{
    const bool moved = logCutoff != lastLogCutoff;
    if (moved)
    {
        lastLogCutoff = logCutoff;
        lastCutoffHz = std::exp (logCutoff);
        lastG = tangent (pi * lastCutoffHz / sampleRate);
    }
    if (moved || resonance != lastResonance)
    {
        lastResonance = resonance;
        lastK = 1.0 / resonance;
        lastA1 = 1.0 / (1.0 + lastG * (lastG + lastK));
    }
    const double ga1 = lastG * lastA1, ga2 = ga1 + ga1;
    return { lastK, ga2, (lastA1 + lastA1) - 1.0, lastG * ga2 };
}

void FilterEngine::resolveAhead (int count, bool resonanceRests) noexcept
{
    int from = 0;
#if CORVANE_DSP_WIDE
    if (dsp::simd::hasAvx2())
    {
        from = count & ~3;
        coefficientsFour (ahead.logCutoff.data(), ahead.resonance.data(), sampleRate, ahead.k.data(),
                          ahead.ga2.data(), ahead.a2.data(), ahead.gga2.data(), from, resonanceRests);
    }
#endif
    for (int i = from; i < count; ++i)
        ahead.put ((size_t) i, resolve (ahead.logCutoff[(size_t) i], ahead.resonance[(size_t) i]));
    // The last sample's cutoff, for cutoffHz, and the ones the next stretch starts from.
    resolve (ahead.logCutoff[(size_t) count - 1], ahead.resonance[(size_t) count - 1]);
}

void FilterEngine::process (float* left, float* right, int numSamples) noexcept
{
    if (left == nullptr || numSamples <= 0)
        return;

    const double period = 60.0 / current.bpm * beatsPerDivision[current.division];
    const Block block { 1.0 / (sampleRate * period),
                        std::exp (-1.0 / (sampleRate * period)),
                        onePole (0.01, sampleRate),
                        onePole (0.1, sampleRate),
                        std::log (current.cutoff),
                        std::log (20.0),
                        std::log (cutoffLimit (sampleRate)),
                        current.bypass ? 0.0 : current.mix,
                        (double) current.slope,
                        (double) current.routing,
                        current.resonance,
                        current.depth,
                        smooth10,
                        smooth5,
                        current.modulation,
                        current.type };
    // Locals, so the stores of the stretch ahead cannot be taken for them.
    Motion m = motion;
    double inputLargest = 0.0, outputLargest = 0.0;

    PairChannel both = load (channels);
    Pair inputMagnitudes (0.0), outputMagnitudes (0.0);
    for (int start = 0; start < numSamples; start += stretch)
    {
        const int count = std::min (stretch, numSamples - start);
        float* l = left + start;
        float* r = right != nullptr ? right + start : nullptr;
        double levels[stretch];
        Pair x[stretch], y[stretch];
        double xMono[stretch], yMono[stretch];
        if (r != nullptr)
            for (int i = 0; i < count; ++i)
                levels[i] = readFrame (l, r, i, x[i], inputMagnitudes);
        else
            for (int i = 0; i < count; ++i)
            {
                xMono[i] = dsp::dynamics::finiteOr ((double) l[i], 0.0);
                levels[i] = std::abs (xMono[i]);
                inputLargest = std::max (inputLargest, levels[i]);
            }
        const auto rest = resting (m, block);
        const bool still = rest.all, blendMoves = !rest.blend;
        if (still)
        {
            // Every smoothed value has arrived: one set of coefficients serves the stretch.
            for (int i = 0; i < count; ++i)
                advanceSources (m, levels[i], block);
            ahead.put (0, resolve (m.logCutoff, m.resonance));
        }
        else
        {
            double sources[stretch];
            for (int i = 0; i < count; ++i)
            {
                advanceSources (m, levels[i], block);
                sources[i] = block.modulation == 1 ? m.lfoPhase : sourceOf (m, block);
            }
            if (block.modulation == 1)
                dsp::sinesOfTurns (sources, count);
            for (int i = 0; i < count; ++i)
            {
                if (!rest.settings)
                    advanceSettings (m, block);
                advance (m, sources[i], block);
                ahead.logCutoff[(size_t) i] = m.logCutoff;
                ahead.resonance[(size_t) i] = m.resonance;
                if (blendMoves)
                {
                    advanceBlend (m, block);
                    blends[(size_t) i] = blendOf (m);
                }
            }
            resolveAhead (count, rest.settings);
        }
        if (!blendMoves)
            blends[0] = blendOf (m);
        cutoff = lastCutoffHz;

        if (r == nullptr)
        {
            for (int from = 0; from < count;)
            {
                const int failed = filterAhead (channels[0], xMono, yMono, from, count, !still, blendMoves);
                if (failed < count)
                {
                    channels[0] = {};
                    yMono[failed] = 0.0;
                }
                from = failed + 1;
            }
            for (int i = 0; i < count; ++i)
            {
                l[i] = (float) yMono[i];
                outputLargest = std::max (outputLargest, std::abs (yMono[i]));
            }
            continue;
        }

        // Both channels run side by side in one register; the states live there meanwhile.
        for (int from = 0; from < count;)
        {
            const int failed = filterAhead (both, x, y, from, count, !still, blendMoves);
            if (failed < count)
            {
                // Only the channel that failed starts again from silence.
                store (both, channels);
                double yL = y[failed].first(), yR = y[failed].second();
                if (!std::isfinite (yL))
                {
                    channels[0] = {};
                    yL = 0.0;
                }
                if (!std::isfinite (yR))
                {
                    channels[1] = {};
                    yR = 0.0;
                }
                both = load (channels);
                y[failed] = Pair (yL, yR);
            }
            from = failed + 1;
        }
        for (int i = 0; i < count; ++i)
            writeFrame (y[i], l, r, i, outputMagnitudes);
    }
    if (right != nullptr)
        store (both, channels);
    motion = m;
    inPeak = std::max ({ inputLargest, inputMagnitudes.first(), inputMagnitudes.second() });
    outPeak = std::max ({ outputLargest, outputMagnitudes.first(), outputMagnitudes.second() });
}
} // namespace corvane::filter
