#include "dsp/pitch/PeriodRange.h"
#include "dsp/dynamics/DynamicsMath.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace corvane::dsp
{
double checkedPitchRange (const std::string& owner, double sampleRate, double minHz, double maxHz)
{
    if (sampleRate <= 0.0)
        throw std::invalid_argument (owner + ": sample rate must be positive");
    // Written so that a frequency that is not a number, or an endless range, is refused as well.
    if (!(minHz > 0.0 && minHz < maxHz && std::isfinite (maxHz)))
        throw std::invalid_argument (owner + ": frequency range is empty");
    return dynamics::sanitiseSampleRate (sampleRate);
}

PeriodRange periodRange (double sampleRate, double minHz, double maxHz)
{
    PeriodRange range;
    range.shortest = (std::size_t) std::max (2.0, std::floor (sampleRate / maxHz));
    range.longest = (std::size_t) std::max ((double) range.shortest + 2.0, std::ceil (sampleRate / minHz));
    return range;
}
} // namespace corvane::dsp
