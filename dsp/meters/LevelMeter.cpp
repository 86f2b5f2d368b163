#include "dsp/meters/LevelMeter.h"

#include "dsp/meters/MeterKernels.h"

#include <algorithm>

namespace corvane::dsp
{
void LevelMeter::prepare (double rateHz, double holdTimeSeconds)
{
    sampleRate = rateHz > 0.0 && std::isfinite (rateHz) ? std::clamp (rateHz, 8000.0, 384000.0) : 48000.0;
    holdSeconds = holdTimeSeconds;
    rmsCoefficient = (float) std::exp (-1.0 / (0.3 * sampleRate));
    peak.store (0.0f, std::memory_order_relaxed);
    rms.storeSquare (0.0);
    heldPeak.store (0.0f, std::memory_order_relaxed);
    clipped.store (false, std::memory_order_relaxed);
    holdRemaining = 0.0f;
    smoothedSquare = 0.0;
    factorsCount = 0;
}

void LevelMeter::process (const float* samples, int count)
{
    if (samples == nullptr || count <= 0)
        return;
    publish (meterkernels::measureBlock (samples, count), count);
}

void LevelMeter::publish (const meterkernels::Level& level, int count)
{
    if (count <= 0)
        return;
    const float m = level.peak;
    const double n = (double) count;
    if (m > 1.0f)
        clipped.store (true, std::memory_order_relaxed);

    if (count != factorsCount)
    {
        factorsCount = count;
        peakFall = (float) std::exp (-n / (0.4 * sampleRate));
        squareDecay = meterkernels::powerOf ((double) rmsCoefficient, count);
        blockSeconds = (float) (n / sampleRate);
    }
    peak.store (std::max (peak.load (std::memory_order_relaxed) * peakFall, m), std::memory_order_relaxed);

    // The block's mean square held for n samples: the one-pole's closed form.
    const double ms = level.squares / n;
    smoothedSquare = ms + (smoothedSquare - ms) * squareDecay;
    rms.storeSquare (smoothedSquare);

    const float held = heldPeak.load (std::memory_order_relaxed);
    if (m >= held)
    {
        heldPeak.store (m, std::memory_order_relaxed);
        holdRemaining = (float) holdSeconds;
    }
    else if (holdRemaining > 0.0f)
        holdRemaining -= blockSeconds;
    else
    {
        holdFall = peakFall;
        heldPeak.store (held * holdFall, std::memory_order_relaxed);
    }
}
} // namespace corvane::dsp
