#pragma once

#include "dsp/meters/LevelMeter.h"
#include "dsp/meters/MeterKernels.h"
#include "dsp/meters/MeterReadings.h"

namespace corvane::dsp
{
/** The phase correlation of two channels (-1 .. +1) over an exponential window. Fed with blocks on the
    audio thread; `correlation` may be read from any thread. Allocates nothing. */
class CorrelationMeter
{
public:
    /** A rate or window not above 0 becomes 48000 Hz or 0.4 s; clears the sums; correlation 1. */
    void prepare (double sampleRate, double windowSeconds);
    /** Audio thread. Consumes min (countA, countB) sample pairs; non-finite samples count as 0. */
    void process (const float* a, int countA, const float* b, int countB);
    /** Audio thread. process (a, count, b, count) and levelA.process (a, count), levelB.process (b, count)
        in one pass over the samples, with the same results. */
    void process (const float* a, const float* b, int count, LevelMeter& levelA, LevelMeter& levelB);

    /** The last result; silence counts as fully correlated (1). */
    CorrelationReading correlation;

    double smoothedCross() const { return correlation.stored().cross; }
    double smoothedPowerA() const { return correlation.stored().powerA; }
    double smoothedPowerB() const { return correlation.stored().powerB; }

private:
    friend bool meterkernels::correlateAndPublishWide (const float*, const float*, int, CorrelationMeter&,
                                                       LevelMeter&, LevelMeter&);
    friend bool meterkernels::correlateAndPublishWidest (const float*, const float*, int, CorrelationMeter&,
                                                         LevelMeter&, LevelMeter&);

    double coefficient = 0.0;
    // The sums live only in the reading: one store of them a block.
    meterkernels::CorrelationPowers powers;
};

// Inline, so the block costs one call.
inline void CorrelationMeter::process (const float* a, const float* b, int count, LevelMeter& levelA,
                                       LevelMeter& levelB)
{
    if (a == nullptr || b == nullptr || count <= 0)
        return;
    levelA.takeFactorsFor (count);
    levelB.takeFactorsFor (count);
#if CORVANE_DSP_WIDE
    if (simd::hasAvx512() ? meterkernels::correlateAndPublishWidest (a, b, count, *this, levelA, levelB)
                          : simd::hasAvx2Fma() &&
                                meterkernels::correlateAndPublishWide (a, b, count, *this, levelA, levelB))
        return;
#endif
    meterkernels::correlateAndPublishPlain (a, b, count, powers, correlation, levelA, levelB);
}
} // namespace corvane::dsp
