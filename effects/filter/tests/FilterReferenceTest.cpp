/*
 * Feeds the same noise to the filter engine and to a plain sample by sample model in doubles, and
 * fails when an output sample differs by a millionth or more. A table of runs gives the starting
 * settings and, for some, a change made part-way through. The engine is prepared first and the
 * model copies the engine's own settings, so both start from the same values. Blocks of uneven
 * size carry the state over many block borders, in stereo and in mono, with and without the scoped
 * baseline kernels.
 */
#include "dsp/simd/WideKernels.h"
#include "effects/filter/FilterEngine.h"
#include "effects/filter/tests/FilterTestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace corvane::filter
{
namespace
{
constexpr double rate = 48000.0;

/** The engine written out sample by sample with the library's functions, seven state-variable
    filters a channel: what the fast engine must reproduce. */
class ReferenceFilter
{
public:
    // Starts the smoothed values at their targets, so nothing glides at first. The phase,
    // envelope, trigger and filter states are left as they are, so a fresh start needs a new
    // object.
    void prepare (const FilterSettings& settings)
    {
        s = settings;
        weight = {};
        weight[(size_t) s.type] = 1.0;
        logBase = logCutoff = std::log (s.cutoff);
        resonance = s.resonance;
        depth = s.depth;
        mix = s.bypass ? 0.0 : s.mix;
        slope = s.slope;
        routing = s.routing;
    }
    void setSettings (const FilterSettings& settings) { s = settings; }

    void process (float* left, float* right, int count)
    {
        // One-pole coefficients for a time constant in seconds: 10 ms is 480 samples at 48 kHz,
        // which gives about 0.00208 a sample.
        const double smooth10 = 1.0 - std::exp (-1.0 / (0.01 * rate));
        const double smooth5 = 1.0 - std::exp (-1.0 / (0.005 * rate));
        const double beats[] = { 0.25, 0.5, 1.0, 2.0, 4.0 };
        // Seconds in one LFO cycle: at 120 bpm a division of 2 is one beat, 0.5 s, so the phase
        // moves 1/24000 a sample.
        const double period = 60.0 / s.bpm * beats[s.division];
        const double attack = smooth10, release = 1.0 - std::exp (-1.0 / (0.1 * rate));
        const double decay = std::exp (-1.0 / (rate * period));
        // At the cutoff k * bp equals the input, so adding this much of it lifts the input by
        // 10^0.3, about 2 times or 6 dB.
        const double boost = std::pow (10.0, 0.3) - 1.0;
        float* io[] = { left, right };
        for (int i = 0; i < count; ++i)
        {
            const double xs[] = { left[i], right != nullptr ? right[i] : 0.0 };
            const double level = std::max (std::abs (xs[0]), std::abs (xs[1]));
            envelope += (level - envelope) * (level > envelope ? attack : release);
            // Two thresholds keep an envelope that hovers between them from firing again: it must
            // fall below 0.015 before 0.032 counts.
            if (envelope < 0.015)
                armed = true;
            if (armed && envelope > 0.032)
            {
                trigger = 1.0;
                armed = false;
            }
            trigger *= decay;
            phase += 1.0 / (rate * period);
            phase -= std::floor (phase);
            const double sources[] = { 0.0, std::sin (2.0 * test::pi * phase), trigger,
                                       std::clamp (4.0 * envelope, 0.0, 1.0) };
            // Smoothing the chosen source, not each source, also turns a change of source into a
            // glide.
            modulation += (sources[s.modulation] - modulation) * smooth10;
            resonance += (s.resonance - resonance) * smooth10;
            depth += (s.depth - depth) * smooth10;
            mix += ((s.bypass ? 0.0 : s.mix) - mix) * smooth10;
            slope += (s.slope - slope) * smooth10;
            routing += (s.routing - routing) * smooth10;
            logBase += (std::log (s.cutoff) - logBase) * smooth5;
            // The sweep adds in the logarithm, four octaves at full depth: 1000 Hz with depth and
            // modulation at 1 aims at 16000 Hz. The upper bound is 20000 Hz here, below half the
            // sample rate, so the tangent stays finite.
            const double target = std::clamp (logBase + std::log (2.0) * 4.0 * depth * modulation,
                                              std::log (20.0), std::log (std::min (0.45 * rate, 20000.0)));
            logCutoff += (target - logCutoff) * smooth5;
            const double g = std::tan (test::pi * std::exp (logCutoff) / rate);
            const double k = 1.0 / resonance;
            const double a1 = 1.0 / (1.0 + g * (g + k));
            // The weights start with a single 1, and their targets sum to 1, so they still sum to
            // 1 during a change of type.
            for (size_t t = 0; t < weight.size(); ++t)
                weight[t] += ((t == (size_t) s.type ? 1.0 : 0.0) - weight[t]) * smooth10;

            for (int c = 0; c < (right != nullptr ? 2 : 1); ++c)
            {
                const double x = xs[c];
                double bp, lp;
                step (stages[c][0], x, g, a1, bp, lp);
                const double kbp = k * bp, notch = x - kbp;
                // In order of type: low pass, high pass, band pass, notch, bell and all pass,
                // taken from one shared first stage.
                const double out12[] = { lp, notch - lp, kbp, notch, x + boost * kbp, x - 2.0 * kbp };
                double y = 0.0;
                // The second stages run even at weight 0, so their states are already current when
                // a type change fades them in.
                for (size_t t = 0; t < weight.size(); ++t)
                {
                    double bp2, lp2;
                    step (stages[c][t + 1], out12[t], g, a1, bp2, lp2);
                    const double u = out12[t];
                    const double out24[] = { lp2,         u - k * bp2 - lp2,   k * bp2,
                                             u - k * bp2, u + boost * k * bp2, u - 2.0 * k * bp2 };
                    y += weight[t] * (u + (out24[t] - u) * slope);
                }
                // Routing 0 crossfades and routing 1 adds the filter to the untouched input: x
                // 0.5, y 0.2 and mix 0.4 give 0.38 and 0.58.
                io[c][i] = (float) (x + mix * (y - (1.0 - routing) * x));
            }
        }
    }

private:
    struct State
    {
        double s1 = 0.0, s2 = 0.0;
    };
    // One trapezoidal step: a1 solves the loop without a delay in it, and the states then move to
    // twice the new value less the old.
    static void step (State& st, double x, double g, double a1, double& bp, double& lp)
    {
        bp = (g * (x - st.s2) + st.s1) * a1;
        lp = st.s2 + g * bp;
        st.s1 = 2.0 * bp - st.s1;
        st.s2 = 2.0 * lp - st.s2;
    }

    FilterSettings s;
    std::array<double, 6> weight {};
    double logBase = 0.0, logCutoff = 0.0, resonance = 0.7, depth = 0.0, mix = 1.0, slope = 1.0,
           routing = 0.0;
    double modulation = 0.0, phase = 0.0, envelope = 0.0, trigger = 0.0;
    bool armed = true;
    State stages[2][7] {};
};

/** A run: the settings at prepare, and a change made at a later block. */
struct Run
{
    const char* name;
    FilterSettings start;
    // Empty for a run that keeps its settings; largestDifference tests for that before calling it.
    std::function<void (FilterSettings&)> change;
};

FilterSettings make (double cutoff, double q, int type, int slope, int modulation = 0, double depth = 0.0)
{
    auto s = test::filterWith (cutoff, q, type, slope);
    s.modulation = modulation;
    s.depth = depth;
    return s;
}

std::vector<Run> runs()
{
    std::vector<Run> list;
    for (int type = 0; type < FilterEngine::typeCount; ++type)
        for (int slope : { 0, 1 })
            list.push_back ({ "steady", make (900.0, 3.0, type, slope), nullptr });
    const auto toType = [] (int t) { return [t] (FilterSettings& s) { s.type = t; }; };
    for (int from = 0; from < FilterEngine::typeCount; ++from)
        list.push_back ({ "type change", make (1500.0, 2.0, from, from % 2), toType ((from + 3) % 6) });
    list.push_back ({ "slope change", make (700.0, 4.0, 1, 1), [] (FilterSettings& s) { s.slope = 0; } });
    list.push_back ({ "lfo", make (1000.0, 2.0, 0, 1, 1, 1.0), nullptr });
    list.push_back ({ "lfo high pass", make (300.0, 0.5, 1, 0, 1, 0.6), toType (4) });
    // Full depth above 19000 Hz goes past the 20000 Hz bound, so this run also covers the clamp of
    // the cutoff.
    list.push_back ({ "lfo eighth, cutoff moved", make (4000.0, 1.0, 2, 1, 1, 1.0),
                      [] (FilterSettings& s)
                      {
                          s.division = 1;
                          s.cutoff = 19000.0;
                      } });
    list.push_back ({ "envelope", make (400.0, 3.0, 3, 1, 2, 1.0), nullptr });
    list.push_back ({ "follower", make (200.0, 1.5, 5, 1, 3, 0.8), nullptr });
    list.push_back ({ "bypass", make (600.0, 2.0, 0, 1),
                      [] (FilterSettings& s)
                      {
                          s.bypass = true;
                          s.resonance = 0.5;
                      } });
    list.push_back ({ "parallel", make (2400.0, 0.7, 4, 1),
                      [] (FilterSettings& s)
                      {
                          s.routing = 1;
                          s.mix = 0.4;
                      } });
    return list;
}

/** Noise with a step out of silence, so the trigger and the follower both move. */
std::vector<float> signal (int count, unsigned seed)
{
    std::vector<float> x ((size_t) count, 0.0f);
    unsigned state = seed;
    // The first eighth stays silent, then noise within 0.3 of zero runs to the middle and within
    // 0.05 after it. The fixed seed repeats the same samples on each call.
    for (int i = count / 8; i < count; ++i)
    {
        state = state * 1664525u + 1013904223u;
        x[(size_t) i] = (float) ((state >> 8) * (1.0 / 16777216.0) - 0.5) * (i < count / 2 ? 0.6f : 0.1f);
    }
    return x;
}

/** The largest difference between the engine and the reference over a run in blocks of uneven
    sizes, in stereo or mono. */
float largestDifference (const Run& run, bool stereo)
{
    FilterEngine engine;
    ReferenceFilter reference;
    engine.prepare (rate, run.start);
    reference.prepare (engine.settings());
    const int count = 9600;
    auto left = signal (count, 1), right = signal (count, 7);
    auto refLeft = left, refRight = right;
    float largest = 0.0f;
    // The six sizes add up to 943 frames, so the change at block 6 lands there. The noise starts
    // at frame 1200, while the 10 ms glides are still under way.
    const int sizes[] = { 512, 37, 64, 1, 200, 129 };
    for (int done = 0, b = 0; done < count; ++b)
    {
        const int n = std::min (sizes[b % 6], count - done);
        if (b == 6 && run.change)
        {
            auto s = engine.settings();
            run.change (s);
            engine.setSettings (s);
            reference.setSettings (engine.settings());
        }
        const size_t at = (size_t) done;
        engine.process (left.data() + at, stereo ? right.data() + at : nullptr, n);
        reference.process (refLeft.data() + at, stereo ? refRight.data() + at : nullptr, n);
        done += n;
    }
    for (size_t i = 0; i < (size_t) count; ++i)
    {
        // Both process in place, so the buffers now hold outputs. In mono neither is given the
        // right buffer, so it is left out.
        largest = std::max (largest, std::abs (left[i] - refLeft[i]));
        if (stereo)
            largest = std::max (largest, std::abs (right[i] - refRight[i]));
    }
    return largest;
}

TEST (FilterEngine, MatchesTheSampleBySampleFormWithinAMillionth)
{
    // Outputs reach about 2: a millionth is a few float steps, far below any audible change, and
    // any term mixed in with a wrong weight shows as thousandths.
    for (const bool baseline : { false, true })
    {
        // Made inside the loop, so the scoped object ends with its own pass.
        std::optional<dsp::simd::ScopedBaselineKernels> plain;
        if (baseline)
            plain.emplace();
        for (const auto& run : runs())
            for (const bool stereo : { true, false })
                EXPECT_LT (largestDifference (run, stereo), 1.0e-6f)
                    << run.name << ", type " << run.start.type << ", slope " << run.start.slope
                    << (stereo ? ", stereo" : ", mono") << (baseline ? ", baseline" : "");
    }
}
} // namespace
} // namespace corvane::filter
