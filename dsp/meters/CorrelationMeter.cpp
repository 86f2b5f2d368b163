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
    coefficient = std::exp (-1.0 / (window * rate));
    powers.prepare (coefficient);
    cross = powerA = powerB = 0.0;
    correlation.store ({});
}

void CorrelationMeter::process (const float* a, int countA, const float* b, int countB)
{
    const int n = std::min (countA, countB);
    if (a == nullptr || b == nullptr || n <= 0)
        return;
    publish (meterkernels::correlateBlock (a, b, n, powers, { cross, powerA, powerB }));
}

void CorrelationMeter::process (const float* a, const float* b, int count, LevelMeter& levelA,
                                LevelMeter& levelB)
{
    if (a == nullptr || b == nullptr || count <= 0)
        return;
    meterkernels::StereoLevels levels;
    publish (meterkernels::correlateAndMeasure (a, b, count, powers, { cross, powerA, powerB }, levels));
    levelA.publish (levels.a, count);
    levelB.publish (levels.b, count);
}

void CorrelationMeter::publish (const meterkernels::Sums& sums)
{
    cross = sums.cross;
    powerA = sums.powerA;
    powerB = sums.powerB;
    correlation.store (sums);
}
} // namespace corvane::dsp
