#include "effects/filter/FilterEngine.h"

#include "dsp/simd/WideKernels.h"

#include <algorithm>
#include <cmath>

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

double finiteOr (double value, double fallback) noexcept
{
    return std::isfinite (value) ? value : fallback;
}

constexpr double octave = 0.69314718055994530942;

double onePole (double seconds, double sampleRate) noexcept
{
    return 1.0 - std::exp (-1.0 / (seconds * sampleRate));
}

/** sin x for |x| up to pi / 2 by its series, a few parts in 1e10 at worst: the library
    calls cost more than the whole filter once the cutoff moves on every sample. */
template <int First>
constexpr std::array<double, First / 2> seriesSteps()
{
    std::array<double, First / 2> steps {};
    for (int i = 0, n = First; n >= 2; n -= 2, ++i)
        steps[(size_t) i] = 1.0 / (double) (n * (n - 1));
    return steps;
}

double series (double x2, const double* steps, size_t count) noexcept
{
    double sum = 1.0;
    for (size_t i = 0; i < count; ++i)
        sum = 1.0 - x2 * steps[i] * sum;
    return sum;
}

double sineSeries (double x) noexcept
{
    static constexpr auto steps = seriesSteps<15>();
    return x * series (x * x, steps.data(), steps.size());
}

/** sin (2 pi turn) for a turn from 0 to 1, folded into a quarter either side of zero. */
double sinOfTurn (double turn) noexcept
{
    constexpr double twoPi = 2.0 * pi;
    if (turn < 0.25)
        return sineSeries (twoPi * turn);
    if (turn < 0.75)
        return sineSeries (pi - twoPi * turn);
    return sineSeries (twoPi * (turn - 1.0));
}

/** Two channels' samples in one register; the same roundings as two doubles apart. */
#if defined(__SSE2__)
struct Pair
{
    __m128d v;
    Pair() noexcept
        : v (_mm_setzero_pd())
    {
    }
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
#endif

/** tan x for x from 0 to 0.45 pi, the prewarped cutoff's range: both series side by side. */
double tangent (double x) noexcept
{
    static constexpr auto sineSteps = seriesSteps<17>();
    static constexpr auto cosineSteps = seriesSteps<16>();
    const Pair x2 (x * x);
    Pair sum (1.0);
    for (size_t i = 0; i < cosineSteps.size(); ++i)
        sum = Pair (1.0) - x2 * Pair (sineSteps[i], cosineSteps[i]) * sum;
    return x * sum.first() / sum.second();
}

struct PairStage
{
    Pair s1, s2;
};
struct PairChannel
{
    PairStage first;
    std::array<PairStage, FilterEngine::typeCount> second;
};

template <typename Channels>
PairChannel load (const Channels& c) noexcept
{
    PairChannel both;
    both.first = { { c[0].first.s1, c[1].first.s1 }, { c[0].first.s2, c[1].first.s2 } };
    for (size_t t = 0; t < both.second.size(); ++t)
        both.second[t] = { { c[0].second[t].s1, c[1].second[t].s1 },
                           { c[0].second[t].s2, c[1].second[t].s2 } };
    return both;
}

template <typename Channels>
void store (const PairChannel& both, Channels& c) noexcept
{
    c[0].first = { both.first.s1.first(), both.first.s2.first() };
    c[1].first = { both.first.s1.second(), both.first.s2.second() };
    for (size_t t = 0; t < both.second.size(); ++t)
    {
        c[0].second[t] = { both.second[t].s1.first(), both.second[t].s2.first() };
        c[1].second[t] = { both.second[t].s1.second(), both.second[t].s2.second() };
    }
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
    s.cutoff = std::clamp (finiteOr (s.cutoff, 2400.0), 20.0, cutoffLimit (sampleRate));
    s.resonance = std::clamp (finiteOr (s.resonance, 0.7), 0.5, 4.0);
    s.mix = std::clamp (finiteOr (s.mix, 1.0), 0.0, 1.0);
    s.depth = std::clamp (finiteOr (s.depth, 0.0), 0.0, 1.0);
    s.bpm = std::clamp (finiteOr (s.bpm, 120.0), 20.0, 400.0);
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
    sampleRate = std::clamp (finiteOr (rate, 48000.0), 8000.0, 384000.0);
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
    operations of the last sample; k holds g, a1, g a1 and 2 g. */
template <typename Sample, typename State>
CORVANE_DSP_INLINE void tick (State& st, Sample u, const Sample (&k)[4], Sample& bp, Sample& lp) noexcept
{
    const Sample& g = k[0];
    const Sample& a1 = k[1];
    const Sample& ga1 = k[2];
    const Sample& g2 = k[3];
    bp = ga1 * (u - st.s2) + a1 * st.s1;
    lp = st.s2 + g * bp;
    st.s1 = (bp + bp) - st.s1;
    st.s2 = st.s2 + g2 * bp;
}

bool finite (double y) noexcept
{
    return std::isfinite (y);
}

bool finite (Pair y) noexcept
{
    return std::isfinite (y.first()) && std::isfinite (y.second());
}
} // namespace

template <typename Sample, typename Filters>
CORVANE_DSP_INLINE Sample FilterEngine::secondStages (Filters& filters, Sample x, Sample bp, Sample lp,
                                                      const Coefficients& c) noexcept
{
    const Sample k (c.k), two (2.0);
    const Sample step[4] = { Sample (c.g), Sample (c.a1), Sample (c.g * c.a1), Sample (2.0 * c.g) };
    const Sample kbp = k * bp;
    const Sample notch = x - kbp;
    const Sample out12[typeCount] = { lp, notch - lp, kbp, notch, x + Sample (boost) * kbp, x - two * kbp };

    Sample out24[typeCount];
    for (size_t t = 0; t < (size_t) typeCount; ++t)
    {
        Sample bp2, lp2;
        tick (filters.second[t], out12[t], step, bp2, lp2);
        out24[t] = k * bp2;
        if (t == 0)
            out24[t] = lp2;
        else if (t == 1)
            out24[t] = out12[t] - out24[t] - lp2;
        else if (t == 3)
            out24[t] = out12[t] - out24[t];
        else if (t == 4)
            out24[t] = out12[t] + Sample (boost) * out24[t];
        else if (t == 5)
            out24[t] = out12[t] - two * out24[t];
    }

    const Sample slope (c.slope);
    Sample part[typeCount];
    for (size_t t = 0; t < (size_t) typeCount; ++t)
        part[t] = Sample (c.weight[t]) * (out12[t] + (out24[t] - out12[t]) * slope);
    const Sample y = (part[0] + part[1]) + (part[2] + part[3]) + (part[4] + part[5]);
    return x + Sample (c.mix) * (y - Sample (1.0 - c.routing) * x);
}

template <typename Sample, typename Filters>
int FilterEngine::filterStretch (Filters& filters, const Sample* x, Sample* y, int from, int count) noexcept
{
    // Stage one alone first: its recurrence is the longest chain, and the six second stages of
    // a sample, which do not wait for each other, then follow without stalling on it.
    Sample bp[stretch], lp[stretch];
    decltype (filters.first) after[stretch];
    // The states are copied in and out so the recurrences stay in registers.
    auto first = filters.first;
    for (int i = from; i < count; ++i)
    {
        const auto& c = ahead[(size_t) i];
        const Sample step[4] = { Sample (c.g), Sample (c.a1), Sample (c.g * c.a1), Sample (2.0 * c.g) };
        tick (first, x[i], step, bp[i], lp[i]);
        after[i] = first;
    }
    filters.first = first;
    auto stages = filters;
    for (int i = from; i < count; ++i)
    {
        y[i] = secondStages (stages, x[i], bp[i], lp[i], ahead[(size_t) i]);
        if (!finite (y[i]))
        {
            filters.second = stages.second;
            filters.first = after[i];
            return i;
        }
    }
    filters.second = stages.second;
    return count;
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

bool FilterEngine::steady (const Motion& m, const Block& b) noexcept
{
    if (b.modulation != 0)
        return false;
    Motion next = m;
    advance (next, 0.0, b);
    return next.modulationSignal == m.modulationSignal && next.resonance == m.resonance &&
           next.depth == m.depth && next.mix == m.mix && next.slope == m.slope && next.routing == m.routing &&
           next.logCutoffBase == m.logCutoffBase && next.logCutoff == m.logCutoff &&
           next.typeWeight == m.typeWeight;
}

CORVANE_DSP_INLINE FilterEngine::Coefficients FilterEngine::advance (Motion& m, double level,
                                                                     const Block& b) noexcept
{
    advanceSources (m, level, b);
    double source = 0.0;
    switch (b.modulation)
    {
        case 1:
            source = sinOfTurn (m.lfoPhase);
            break;
        case 2:
            source = m.trigger;
            break;
        case 3:
            source = std::clamp (4.0 * m.envelope, 0.0, 1.0);
            break;
        default:
            break;
    }

    m.modulationSignal += (source - m.modulationSignal) * b.smooth10;
    m.resonance += (b.resonance - m.resonance) * b.smooth10;
    m.depth += (b.depth - m.depth) * b.smooth10;
    m.mix += (b.mixTarget - m.mix) * b.smooth10;
    m.slope += (b.slopeTarget - m.slope) * b.smooth10;
    m.routing += (b.routingTarget - m.routing) * b.smooth10;
    m.logCutoffBase += (b.logTarget - m.logCutoffBase) * b.smooth5;

    const double target =
        std::clamp (m.logCutoffBase + octave * 4.0 * m.depth * m.modulationSignal, b.logLow, b.logHigh);
    m.logCutoff += (target - m.logCutoff) * b.smooth5;

    Coefficients c;
    c.g = m.logCutoff;
    c.k = m.resonance;
    c.slope = m.slope;
    c.mix = m.mix;
    c.routing = m.routing;
    for (size_t t = 0; t < (size_t) typeCount; ++t)
    {
        m.typeWeight[t] += ((t == (size_t) b.type ? 1.0 : 0.0) - m.typeWeight[t]) * b.smooth10;
        c.weight[t] = m.typeWeight[t];
    }
    return c;
}

CORVANE_DSP_INLINE void FilterEngine::resolve (Coefficients& c) noexcept
{
    const bool moved = c.g != lastLogCutoff;
    if (moved)
    {
        lastLogCutoff = c.g;
        lastCutoffHz = std::exp (c.g);
        lastG = tangent (pi * lastCutoffHz / sampleRate);
    }
    if (moved || c.k != lastResonance)
    {
        lastResonance = c.k;
        lastK = 1.0 / c.k;
        lastA1 = 1.0 / (1.0 + lastG * (lastG + lastK));
    }
    c.g = lastG;
    c.k = lastK;
    c.a1 = lastA1;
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

    const auto read = [] (const float* samples, int i) { return finiteOr ((double) samples[i], 0.0); };
    PairChannel both = load (channels);
    for (int start = 0; start < numSamples; start += stretch)
    {
        const int count = std::min (stretch, numSamples - start);
        float* l = left + start;
        float* r = right != nullptr ? right + start : nullptr;
        const auto levelAt = [&] (int i)
        {
            const double level =
                std::max (std::abs (read (l, i)), r != nullptr ? std::abs (read (r, i)) : 0.0);
            inputLargest = std::max (inputLargest, level);
            return level;
        };
        if (steady (m, block))
        {
            // Every smoothed value has arrived: one set of coefficients serves the stretch.
            const auto c = advance (m, levelAt (0), block);
            for (int i = 1; i < count; ++i)
                advanceSources (m, levelAt (i), block);
            ahead[0] = c;
            resolve (ahead[0]);
            std::fill (ahead.begin() + 1, ahead.begin() + count, ahead[0]);
        }
        else
        {
            for (int i = 0; i < count; ++i)
                ahead[(size_t) i] = advance (m, levelAt (i), block);
            for (int i = 0; i < count; ++i)
                resolve (ahead[(size_t) i]);
        }
        cutoff = lastCutoffHz;

        if (r == nullptr)
        {
            double x[stretch], y[stretch];
            for (int i = 0; i < count; ++i)
                x[i] = read (l, i);
            for (int from = 0; from < count;)
            {
                const int failed = filterStretch (channels[0], x, y, from, count);
                if (failed < count)
                {
                    channels[0] = {};
                    y[failed] = 0.0;
                }
                from = failed + 1;
            }
            for (int i = 0; i < count; ++i)
            {
                l[i] = (float) y[i];
                outputLargest = std::max (outputLargest, std::abs (y[i]));
            }
            continue;
        }

        // Both channels run side by side in one register; the states live there meanwhile.
        Pair x[stretch], y[stretch];
        for (int i = 0; i < count; ++i)
            x[i] = Pair (read (l, i), read (r, i));
        for (int from = 0; from < count;)
        {
            const int failed = filterStretch (both, x, y, from, count);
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
        {
            const double yL = y[i].first(), yR = y[i].second();
            l[i] = (float) yL;
            r[i] = (float) yR;
            outputLargest = std::max ({ outputLargest, std::abs (yL), std::abs (yR) });
        }
    }
    if (right != nullptr)
        store (both, channels);
    motion = m;
    inPeak = inputLargest;
    outPeak = outputLargest;
}
} // namespace corvane::filter
