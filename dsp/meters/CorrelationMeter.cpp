#include "dsp/meters/CorrelationMeter.h"

#include "dsp/meters/MeterKernels.h"

#include <algorithm>

namespace corvane::dsp
{
namespace
{
using meterkernels::Sums;

Sums correlateBaseline (const float* a, const float* b, int n, double c, Sums start)
{
    return meterkernels::correlate<false> (a, b, n, c, start);
}

#if CORVANE_DSP_WIDE
CORVANE_DSP_TARGET_AVX2_FMA Sums correlateWide (const float* a, const float* b, int n, double c, Sums start)
{
    return meterkernels::correlate<false> (a, b, n, c, start);
}
#endif

bool finite (const Sums& s)
{
    return std::isfinite (s.cross) && std::isfinite (s.powerA) && std::isfinite (s.powerB);
}
} // namespace

void CorrelationMeter::prepare (double sampleRate, double windowSeconds)
{
    const double rate =
        sampleRate > 0.0 && std::isfinite (sampleRate) ? std::clamp (sampleRate, 8000.0, 384000.0) : 48000.0;
    const double window = windowSeconds > 0.0 ? windowSeconds : 0.4;
    coefficient = std::exp (-1.0 / (window * rate));
    cross = powerA = powerB = 0.0;
    correlation.store (1.0f, std::memory_order_relaxed);
}

void CorrelationMeter::process (const float* a, int countA, const float* b, int countB)
{
    const int n = std::min (countA, countB);
    if (a == nullptr || b == nullptr || n <= 0)
        return;
    const Sums start { cross, powerA, powerB };
#if CORVANE_DSP_WIDE
    Sums sums = simd::hasAvx2Fma() ? correlateWide (a, b, n, coefficient, start)
                                   : correlateBaseline (a, b, n, coefficient, start);
#else
    Sums sums = correlateBaseline (a, b, n, coefficient, start);
#endif
    // One bad sample would poison the sums for good; such a block is summed again without it.
    if (!finite (sums))
        sums = meterkernels::correlate<true> (a, b, n, coefficient, start);
    cross = sums.cross;
    powerA = sums.powerA;
    powerB = sums.powerB;
    const double d = std::sqrt (powerA * powerB);
    const double result = d < 1e-12 ? 1.0 : std::clamp (cross / d, -1.0, 1.0);
    correlation.store ((float) result, std::memory_order_relaxed);
}
} // namespace corvane::dsp
