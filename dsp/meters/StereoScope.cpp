#include "dsp/meters/StereoScope.h"

#include <algorithm>
#include <cmath>

namespace corvane::imager
{
namespace
{
constexpr auto relaxed = std::memory_order_relaxed;
constexpr double silent = 1.0e-18;
} // namespace

void StereoScope::prepare (double sampleRate)
{
    const double points = std::round (sampleRate / 6000.0);
    samplesPerPoint = (std::isfinite (points) && points >= 2.0 && points < 1.0e6) ? (int) points : 1;
    const double fs = std::isfinite (sampleRate) && sampleRate > 0.0 ? sampleRate : 48000.0;
    powerCoeff = std::exp (-1.0 / (0.4 * fs));
    peakDecay = std::exp (-1.0 / (0.3 * fs));
    phase = 0;
    powerL = powerR = cross = holdL = holdR = 0.0;
    written.store (0, relaxed);
    for (auto* value : { &correlation, &widthPercent, &peakL, &peakR })
        value->store (0.0f, relaxed);
    for (int i = 0; i < ringSize; ++i)
    {
        ringL[(size_t) i].store (0.0f, relaxed);
        ringR[(size_t) i].store (0.0f, relaxed);
    }
}

void StereoScope::push (double left, double right)
{
    run (&left, &right, 1);
}

void StereoScope::push (const float* left, const float* right, int count)
{
    run (left, right, count);
}

template <typename Sample>
void StereoScope::run (const Sample* left, const Sample* right, int count)
{
    // The running sums stay in registers for the block; only ring points touch the shared part.
    const double a = powerCoeff, b = 1.0 - powerCoeff, decay = peakDecay;
    double pl = powerL, pr = powerR, pc = cross, hl = holdL, hr = holdR;
    for (int i = 0; i < count; ++i)
    {
        const double l = (double) left[i], r = (double) right[i];
        pl = a * pl + b * l * l;
        pr = a * pr + b * r * r;
        pc = a * pc + b * l * r;
        hl = std::max (hl * decay, std::abs (l));
        hr = std::max (hr * decay, std::abs (r));
        if (++phase < samplesPerPoint)
            continue;
        phase = 0;
        powerL = pl, powerR = pr, cross = pc, holdL = hl, holdR = hr;
        publishPoint (l, r);
    }
    powerL = pl, powerR = pr, cross = pc, holdL = hl, holdR = hr;
}

void StereoScope::publishPoint (double left, double right)
{
    const auto k = written.load (relaxed);
    ringL[(size_t) (k % ringSize)].store ((float) left, relaxed);
    ringR[(size_t) (k % ringSize)].store ((float) right, relaxed);
    written.store (k + 1, relaxed);

    const double product = powerL * powerR;
    correlation.store (product > silent ? (float) std::clamp (cross / std::sqrt (product), -1.0, 1.0) : 0.0f,
                       relaxed);

    const double mid = (2.0 * cross + powerL + powerR) * 0.25;
    const double side = std::max (0.0, (powerL + powerR - 2.0 * cross) * 0.25);
    // A pure side signal has no mid at all: it is as wide as the scale goes, not mono.
    double width = 0.0;
    if (mid > silent)
        width = std::clamp (100.0 * std::sqrt (side / mid), 0.0, 200.0);
    else if (side > silent)
        width = 200.0;
    widthPercent.store ((float) width, relaxed);
    peakL.store ((float) holdL, relaxed);
    peakR.store ((float) holdR, relaxed);
}

ScopeSnapshot StereoScope::snapshot() const
{
    ScopeSnapshot shot;
    const auto w = written.load (relaxed);
    const auto count = std::min<std::uint64_t> (w, ringSize);
    shot.count = (int) count;
    for (std::uint64_t i = 0; i < count; ++i)
    {
        const auto slot = (size_t) ((i + w - count) % ringSize);
        shot.x[(size_t) i] = ringL[slot].load (relaxed);
        shot.y[(size_t) i] = ringR[slot].load (relaxed);
    }
    shot.correlation = correlation.load (relaxed);
    shot.peakL = peakL.load (relaxed);
    shot.peakR = peakR.load (relaxed);
    return shot;
}
} // namespace corvane::imager
