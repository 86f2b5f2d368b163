#include "dsp/stereo/BandSplitter.h"

#include <algorithm>
#include <cmath>

namespace corvane::dsp
{
void BandSplitter::prepare (double sampleRate) noexcept
{
    rate = (std::isfinite (sampleRate) && sampleRate > 0.0) ? sampleRate : 48000.0;
    setFrequency (frequency);
    reset();
}

void BandSplitter::setFrequency (float hz) noexcept
{
    frequency = hz;
    // Written so that a NaN frequency also leaves the split off.
    if (!(hz > 0.0f && rate > 0.0))
    {
        coeff = 0.0;
        return;
    }
    const double f = std::clamp ((double) hz, 1.0, 0.49 * rate);
    coeff = 1.0 - std::exp (-2.0 * 3.14159265358979323846 * f / rate);
}

} // namespace corvane::dsp
