/*
 * Compares settings by value: the fields of each object are tied into a tuple of references, and
 * the tuples are compared in order, with the four bands compared through BandSettings::operator==.
 */
#include "effects/multiband/MultibandSettings.h"

#include <tuple>

namespace corvane::multiband
{
namespace
{
auto fieldsOf (const BandSettings& b)
{
    // A field missing from this list would not count in the comparison, so two bands differing in
    // it alone would pass as equal.
    return std::tie (b.threshold, b.ratio, b.attack, b.release, b.gain, b.knee, b.range, b.detector,
                     b.keyFilterType, b.keyFrequency, b.keyQ, b.keyGain, b.bypass, b.solo, b.keyFilterEnabled,
                     b.character);
}

auto fieldsOf (const MultibandSettings& s)
{
    return std::tie (s.crossovers, s.bands, s.mix, s.lookahead, s.output, s.link, s.autoMakeup, s.upward,
                     s.bypass, s.detection);
}
} // namespace

bool BandSettings::operator== (const BandSettings& other) const
{
    return fieldsOf (*this) == fieldsOf (other);
}

bool MultibandSettings::operator== (const MultibandSettings& other) const
{
    return fieldsOf (*this) == fieldsOf (other);
}
} // namespace corvane::multiband
