/*
 * Computes the phaser's output sample by sample in a direct, unoptimised form, as a yardstick for
 * the fast engine. For each sample the left call of step advances the glides, the LFO and the
 * filter coefficients, runs both channels through two allpass chains and leaves the wet pair in a
 * member; the right call only mixes from it. Parameters set through setParameters are approached
 * gradually, whereas prepare clears the state and jumps straight to them.
 */
#pragma once

#include "dsp/modulation/SplitMix.h"
#include "effects/phaser/PhaserEngine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

/** The engine as it was before its sweep took the series sine and exponential: one sample at a
    time in plain doubles, with the library's sine and exp2. The fast engine is held to it within a
    tolerance, and it still renders the bits the engine first had. */
namespace corvane::phaser::reference
{
class Engine
{
public:
    Engine() noexcept
    {
        sanitise (targets);
        prepare (sampleRate);
    }

    void setParameters (const Settings& settings) noexcept
    {
        targets = settings;
        sanitise (targets);
    }

    void prepare (double rate) noexcept
    {
        sampleRate = std::isfinite (rate) ? std::clamp (rate, 8000.0, 384000.0) : 48000.0;
        // A one-pole coefficient with a 20 ms time constant. At 48 kHz that is 960 samples and a
        // step of about 0.00104, so a glide covers 63 % of its distance in 20 ms.
        smoothing = 1.0 - std::exp (-1.0 / (0.02 * sampleRate));
        memories = {};
        lfo = {};
        feedbackMemory = {};
        phase = 0.0;
        cycles = 0;
        peakIn = peakOut = 0.0;
        // The glides start at their targets, so nothing slides in after preparing. The values are
        // matched to the fields of Smoothed by position.
        smoothed = { effectiveRate (targets), targets.depth, targets.feedback, targets.centre,
                     targets.spread,          targets.mix,   targets.output };
        stageWeights = {};
        modeWeights = {};
        // Stages and mode index arrays of four, so both must lie in 0 to 3 by now; that is why the
        // targets are sanitised before prepare runs.
        stageWeights[(size_t) targets.stages] = 1.0;
        modeWeights[(size_t) targets.mode] = 1.0;
    }

    void process (float* left, float* right, int count, bool bypassed) noexcept
    {
        // Returns before the peaks are reset, so a call without audio keeps the previous readings.
        if (left == nullptr)
            return;
        peakIn = peakOut = 0.0;
        for (int i = 0; i < count; ++i)
        {
            // Mono input feeds both channels, so the right one still runs and contributes to the
            // peak even when there is nowhere to write it.
            double x[2] = { (double) left[i], right != nullptr ? (double) right[i] : (double) left[i] };
            for (auto& v : x)
                if (!std::isfinite (v))
                    v = 0.0;
            // A braced list is evaluated from left to right, which guarantees that channel 0, the
            // one that advances the state, comes first.
            const double out[2] = { step (x, bypassed, 0), step (x, bypassed, 1) };
            peakOut = std::max ({ peakOut, std::abs (out[0]), std::abs (out[1]) });
            left[i] = (float) out[0];
            if (right != nullptr)
                right[i] = (float) out[1];
        }
    }

    double outputPeak() const noexcept { return peakOut; }
    // The value used for the latest sample. Chain is 0 or 1, and stage is below maximumStages.
    double leftCoefficient (int chain, int stage) const noexcept
    {
        return coefficients[0][(size_t) chain][(size_t) stage];
    }

private:
    /** The glides and the sweep for this sample, then channel k's chains and its output. The
        right channel's output comes second, so the glides and sweep run once, on the left. */
    double step (const double (&x)[2], bool bypassed, int k) noexcept
    {
        if (k == 0)
        {
            glide();
            sweep();
            for (int c = 0; c < 2; ++c)
            {
                peakIn = std::max (peakIn, std::abs (x[c]));
                // Feedback is the channel's own wet value from the previous sample, taken before
                // the stereo widening. The clamp bounds what enters the chain.
                const double in =
                    std::clamp (x[c] + smoothed.feedback * feedbackMemory[(size_t) c], -4.0, 4.0);
                double sums[2] = {};
                for (int chain = 0; chain < 2; ++chain)
                {
                    double z = in;
                    int tap = 0;
                    for (int j = 0; j < maximumStages; ++j)
                    {
                        const double a = coefficients[(size_t) c][(size_t) chain][(size_t) j];
                        auto& m = memories[(size_t) c][(size_t) chain][(size_t) j];
                        // A first-order allpass with a single memory: y = a z + m, then m = z - a
                        // y. It leaves levels alone and shifts phase, by 90 degrees at the stage's
                        // frequency; the notches appear when the result is mixed with the dry
                        // signal.
                        const double y = std::clamp (a * z + m, -16.0, 16.0);
                        m = std::clamp (z - a * y, -32.0, 32.0);
                        z = y;
                        // Every stage runs whatever the setting, and the outputs after 4, 6, 8 and
                        // 12 stages are blended by weight. A change of stage count is thus a
                        // crossfade between chains whose memories are already up to date.
                        if (j + 1 == tapStages[tap])
                        {
                            sums[chain] += z * stageWeights[(size_t) tap];
                            ++tap;
                        }
                    }
                }
                // Outside mode 2 this is chain 0 alone; with mode 2 fully in, it is the average of
                // both chains, whose LFOs run half a cycle apart.
                wet[c] = sums[0] + (sums[1] - sums[0]) * 0.5 * modeWeights[2];
                feedbackMemory[(size_t) c] = wet[c];
            }
        }
        const double mid = (wet[0] + wet[1]) * 0.5;
        // Mode 3 widens the wet signal by up to 1.5 times its side part: wet values of 1 and 0
        // give mid 0.5 and side 0.75, hence 1.25 and -0.25.
        const double side = (wet[0] - wet[1]) * 0.5 * (1.0 + 0.5 * modeWeights[3]);
        const double wetK = k == 0 ? mid + side : mid - side;
        // The dry sample is returned only after the state has advanced, so sweep, filters and
        // feedback keep running during bypass.
        if (bypassed)
            return x[k];
        return (x[k] * (1.0 - smoothed.mix) + wetK * smoothed.mix) * std::pow (10.0, smoothed.output / 20.0);
    }

    void glide() noexcept
    {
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
            // One weight heads for 1 and the others for 0, all with the same coefficient, so their
            // sum stays 1 during a crossfade, apart from rounding.
            stageWeights[(size_t) m] += ((targets.stages == m ? 1.0 : 0.0) - stageWeights[(size_t) m]) * c;
            modeWeights[(size_t) m] += ((targets.mode == m ? 1.0 : 0.0) - modeWeights[(size_t) m]) * c;
        }
    }

    double lfoValue (double offset, int chain) const noexcept
    {
        // The position may run past 1, so it is split into whole cycles and a fraction: phase 0.75
        // on chain 1 gives 1.25, which is one whole cycle and 0.25.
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
                // One held value per cycle, derived from the cycle number. Adding the whole part
                // lets a leading chain take the next cycle's value early and keep it when the
                // phase wraps and the counter goes up.
                return dsp::splitMixUnit (cycles + (std::uint64_t) (std::int64_t) whole) * 2.0 - 1.0;
            default:
                return std::sin (2.0 * pi * frac);
        }
    }

    /** Both channels' chain coefficients from the LFO, each stage at -/+ k/6 of the spread's reach. */
    void sweep() noexcept
    {
        const double wModern = modeWeights[1], wWide = modeWeights[3];
        // The frequency ratio between neighbouring stage pairs. At full spread it is 2 to the
        // power 0.25, which puts the sixth pair 1.5 octaves either side of the middle; mode 1
        // stretches this to 2.25 octaves.
        const double r = std::exp2 (1.5 * smoothed.spread * (1.0 + 0.5 * wModern) / 6.0);
        for (int k = 0; k < 2; ++k)
        {
            const double offset = k == 0 ? 0.0 : 0.5 * wWide + 0.25 * wModern;
            for (int chain = 0; chain < 2; ++chain)
            {
                auto& value = lfo[(size_t) (2 * k + chain)];
                // The LFO goes through the same 20 ms smoothing, so the jumps of the square and
                // random shapes do not reach the filters as steps.
                value += (lfoValue (offset, chain) - value) * smoothing;
                // Full depth sweeps two octaves each way: a centre of 1200 Hz moves between 300
                // and 4800 Hz.
                const double f = smoothed.centre * std::exp2 (2.0 * smoothed.depth * value);
                double power = 1.0;
                for (int j = 0; j < maximumStages / 2; ++j)
                {
                    power *= r;
                    const double pair[2] = { 1.0 / power, power };
                    for (int s = 0; s < 2; ++s)
                    {
                        // The limits also keep the tangent's argument within the range tanQuarter
                        // covers: at 0.45 of the sample rate it is 0.2 pi, and towards 0 Hz it
                        // nears -pi / 4.
                        const double fj = std::min (std::max (f * pair[s], 20.0), 0.45 * sampleRate);
                        coefficients[(size_t) k][(size_t) chain][(size_t) (2 * j + s)] =
                            tanQuarter (pi / sampleRate * fj - pi / 4.0);
                    }
                }
            }
        }
        // The phase advances after the coefficients are made, so the first sample after prepare
        // uses phase 0. Subtracting 1 instead of resetting keeps the remainder; once is enough as
        // long as the rate is below the sample rate.
        phase += smoothed.rate / sampleRate;
        if (phase >= 1.0)
        {
            ++cycles;
            phase -= 1.0;
        }
    }

    /** tan x for |x| <= pi / 4 as x + x³ P(x²) / Q(x²). */
    static double tanQuarter (double x) noexcept
    {
        const double z = x * x;
        const double p =
            (-1.30936939181383777646e4 * z + 1.15351664838587416140e6) * z - 1.79565251976484877988e7;
        const double q =
            (((z + 1.36812963470692954678e4) * z - 1.32089234440210967447e6) * z + 2.50083801823357915839e7) *
                z -
            5.38695755929454629881e7;
        return x + x * z * p / q;
    }

    static constexpr double pi = 3.14159265358979323846;
    static constexpr int tapStages[] = { 4, 6, 8, 12 };
    struct Smoothed
    {
        double rate, depth, feedback, centre, spread, mix, output;
    };
    using Chains = std::array<std::array<std::array<double, maximumStages>, 2>, 2>;

    Settings targets;
    Smoothed smoothed {};
    std::array<double, 4> stageWeights {}, modeWeights {}, lfo {};
    // Indexed by channel, chain and stage.
    Chains memories {}, coefficients {};
    std::array<double, 2> feedbackMemory {};
    // Written by the left call of step and read by both, so it has to outlast a single call.
    double wet[2] = {};
    double sampleRate = 48000.0, smoothing = 0.0, phase = 0.0;
    std::uint64_t cycles = 0;
    double peakIn = 0.0, peakOut = 0.0;
};
} // namespace corvane::phaser::reference
