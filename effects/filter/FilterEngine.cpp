#include "effects/filter/FilterEngine.h"

#include <algorithm>
#include <cmath>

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

double onePole (double seconds, double sampleRate) noexcept
{
    return 1.0 - std::exp (-1.0 / (seconds * sampleRate));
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
    typeWeight = {};
    typeWeight[(size_t) current.type] = 1.0;
    smooth10 = onePole (0.01, sampleRate);
    smooth5 = onePole (0.005, sampleRate);
    logCutoffBase = logCutoff = std::log (current.cutoff);
    cutoff = current.cutoff;
    resonance = current.resonance;
    depth = current.depth;
    mix = current.bypass ? 0.0 : current.mix;
    slope = current.slope;
    routing = current.routing;
    lfoPhase = envelope = trigger = modulationSignal = 0.0;
    inPeak = outPeak = 0.0;
    armed = true;
    lastLogCutoff = lastCutoffHz = lastG = 0.0;
}

double FilterEngine::runChannel (Channel& channel, double x, double g, double k, double a1) noexcept
{
    static constexpr double boost = 1.9952623149688795 - 1.0; // 10^0.3 - 1: +6.02 dB a stage

    const auto tick = [g, a1] (Stage& st, double u, double& bp, double& lp)
    {
        bp = (g * (u - st.s2) + st.s1) * a1;
        lp = st.s2 + g * bp;
        st.s1 = 2.0 * bp - st.s1;
        st.s2 = 2.0 * lp - st.s2;
    };

    double bp = 0.0, lp = 0.0;
    tick (channel.first, x, bp, lp);
    const double kbp = k * bp;
    const double notch = x - kbp;
    const std::array<double, typeCount> out12 { lp, notch - lp, kbp, notch, x + boost * kbp, x - 2.0 * kbp };

    double y = 0.0;
    for (size_t t = 0; t < (size_t) typeCount; ++t)
    {
        const double u = out12[t];
        double bp2 = 0.0, lp2 = 0.0;
        tick (channel.second[t], u, bp2, lp2);
        const double kbp2 = k * bp2;
        double out24 = 0.0;
        switch (t)
        {
            case 0:
                out24 = lp2;
                break;
            case 1:
                out24 = u - kbp2 - lp2;
                break;
            case 2:
                out24 = kbp2;
                break;
            case 3:
                out24 = u - kbp2;
                break;
            case 4:
                out24 = u + boost * kbp2;
                break;
            default:
                out24 = u - 2.0 * kbp2;
                break;
        }
        y += typeWeight[t] * (u + (out24 - u) * slope);
    }

    const double result = x + mix * (y - (1.0 - routing) * x);
    if (!std::isfinite (result))
    {
        channel = {};
        return 0.0;
    }
    return result;
}

void FilterEngine::process (float* left, float* right, int numSamples) noexcept
{
    if (left == nullptr || numSamples <= 0)
        return;

    const double period = 60.0 / current.bpm * beatsPerDivision[current.division];
    const double attack = onePole (0.01, sampleRate);
    const double release = onePole (0.1, sampleRate);
    const double decay = std::exp (-1.0 / (sampleRate * period));
    const double phaseStep = 1.0 / (sampleRate * period);
    const double logTarget = std::log (current.cutoff);
    const double logLow = std::log (20.0);
    const double logHigh = std::log (cutoffLimit (sampleRate));
    const double modTarget = current.bypass ? 0.0 : current.mix;
    const auto slopeTarget = (double) current.slope;
    const auto routingTarget = (double) current.routing;
    inPeak = outPeak = 0.0;

    for (int i = 0; i < numSamples; ++i)
    {
        const double xL = finiteOr ((double) left[i], 0.0);
        const double xR = right != nullptr ? finiteOr ((double) right[i], 0.0) : 0.0;
        const double level = std::max (std::abs (xL), std::abs (xR));
        inPeak = std::max (inPeak, level);

        envelope += (level - envelope) * (level > envelope ? attack : release);
        if (envelope < triggerArm)
            armed = true;
        if (armed && envelope > triggerFire)
        {
            trigger = 1.0;
            armed = false;
        }
        trigger *= decay;
        lfoPhase += phaseStep;
        lfoPhase -= std::floor (lfoPhase);

        double m = 0.0;
        switch (current.modulation)
        {
            case 1:
                m = std::sin (2.0 * pi * lfoPhase);
                break;
            case 2:
                m = trigger;
                break;
            case 3:
                m = std::clamp (4.0 * envelope, 0.0, 1.0);
                break;
            default:
                break;
        }

        modulationSignal += (m - modulationSignal) * smooth10;
        resonance += (current.resonance - resonance) * smooth10;
        depth += (current.depth - depth) * smooth10;
        mix += (modTarget - mix) * smooth10;
        slope += (slopeTarget - slope) * smooth10;
        routing += (routingTarget - routing) * smooth10;
        logCutoffBase += (logTarget - logCutoffBase) * smooth5;

        const double target =
            std::clamp (logCutoffBase + std::log (2.0) * 4.0 * depth * modulationSignal, logLow, logHigh);
        logCutoff += (target - logCutoff) * smooth5;
        if (logCutoff != lastLogCutoff)
        {
            lastLogCutoff = logCutoff;
            lastCutoffHz = std::exp (logCutoff);
            lastG = std::tan (pi * lastCutoffHz / sampleRate);
        }
        cutoff = lastCutoffHz;
        const double g = lastG;
        const double k = 1.0 / resonance;
        const double a1 = 1.0 / (1.0 + g * (g + k));

        for (size_t t = 0; t < (size_t) typeCount; ++t)
            typeWeight[t] += ((t == (size_t) current.type ? 1.0 : 0.0) - typeWeight[t]) * smooth10;

        const double yL = runChannel (channels[0], xL, g, k, a1);
        left[i] = (float) yL;
        outPeak = std::max (outPeak, std::abs (yL));
        if (right != nullptr)
        {
            const double yR = runChannel (channels[1], xR, g, k, a1);
            right[i] = (float) yR;
            outPeak = std::max (outPeak, std::abs (yR));
        }
    }
}
} // namespace corvane::filter
