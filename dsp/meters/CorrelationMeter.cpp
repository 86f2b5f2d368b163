/*
 * Keeps a running correlation whose smoothed sums persist between blocks in the published reading.
 */
#include "dsp/meters/CorrelationMeter.h"

#include "dsp/meters/MeterKernels.h"

#include <algorithm>

namespace corvane::dsp
{
void CorrelationMeter::prepare (double sampleRate, double windowSeconds)
{
    const double rate =
        sampleRate > 0.0 && std::isfinite (sampleRate) ? std::clamp (sampleRate, 8000.0, 384000.0) : 48000.0;
    const double window = windowSeconds > 0.0 ? windowSeconds : 0.4;
    // The share of the old sums kept per sample: 0.4 s at 48 kHz gives exp (-1 / 19200), about
    // 0.99995.
    coefficient = std::exp (-1.0 / (window * rate));
    powers.prepare (coefficient);
    correlation.store ({});
}

void CorrelationMeter::process (const float* a, int countA, const float* b, int countB)
{
    const int n = std::min (countA, countB);
    if (a == nullptr || b == nullptr || n <= 0)
        return;
    // The stored sums go back in as the starting point, so the window spans blocks.
    correlation.store (meterkernels::correlateBlock (a, b, n, powers, correlation.stored()));
}
} // namespace corvane::dsp
