/*
 * Resets a meter for a sample rate and feeds it blocks, reworking the length-dependent factors
 * only when the block length changes, before the measured level is published with them.
 */
#include "dsp/meters/LevelMeter.h"

#include "dsp/meters/MeterKernels.h"

#include <algorithm>

namespace corvane::dsp
{
void LevelMeter::prepare (double rateHz, double holdTimeSeconds)
{
    // NaN fails the comparison, so it too becomes 48000; a finite 4000 is raised to 8000.
    sampleRate = rateHz > 0.0 && std::isfinite (rateHz) ? std::clamp (rateHz, 8000.0, 384000.0) : 48000.0;
    holdSeconds = holdTimeSeconds;
    rmsCoefficient = (float) std::exp (-1.0 / (0.3 * sampleRate));
    peak.store (0.0f, std::memory_order_relaxed);
    rms.storeSquare (0.0);
    heldPeak.store (0.0f, std::memory_order_relaxed);
    clipped.store (false, std::memory_order_relaxed);
    holdRemaining = 0.0f;
    // Matches no processed block's count, so the next block reworks its factors for the new rate.
    factorsCount = 0;
}

void LevelMeter::takeFactorsOf (int count)
{
    const double n = (double) count;
    factorsCount = count;
    peakFall = (float) std::exp (-n / (0.4 * sampleRate));
    squareDecay = meterkernels::powerOf ((double) rmsCoefficient, count);
    blockSeconds = (float) (n / sampleRate);
    reciprocal = 1.0 / n;
    length = n;
    // True for powers of two: 512 & 511 is 0, but 480 & 479 is 448.
    exactReciprocal = (count & (count - 1)) == 0;
}

void LevelMeter::process (const float* samples, int count)
{
    if (samples == nullptr || count <= 0)
        return;
    takeFactorsFor (count);
    publishMeasured (meterkernels::measureBlock (samples, count));
}
} // namespace corvane::dsp
