/*
 * Number helpers shared by the time base code: conversions from double to 64-bit integers that
 * saturate, and the limits for tempo and swing.
 */
#include "app/project/timebase/TimeBaseMath.h"

#include <cmath>
#include <limits>

namespace mirelo
{
namespace
{
// The largest int64, 2^63 - 1, has no exact double, so the limits are compared against 2^63
// itself.
constexpr double twoToThe63 = 9223372036854775808.0;

juce::int64 saturate (double value, double (*toWhole) (double)) noexcept
{
    // NaN fails both comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan (value))
        return 0;
    if (value >= twoToThe63)
        return std::numeric_limits<juce::int64>::max();
    if (value <= -twoToThe63)
        return std::numeric_limits<juce::int64>::min();
    return static_cast<juce::int64> (toWhole (value));
}
} // namespace

juce::int64 roundToInt64Saturating (double value) noexcept
{
    return saturate (value, [] (double v) { return std::round (v); });
}

juce::int64 floorToInt64Saturating (double value) noexcept
{
    return saturate (value, [] (double v) { return std::floor (v); });
}

bool isValidTempoBpm (double bpm) noexcept
{
    return std::isfinite (bpm) && bpm >= 20.0 && bpm <= 999.0;
}

double clampSwingPercent (double percent) noexcept
{
    // Positive infinity also gives 50, not the upper limit of 75.
    if (!std::isfinite (percent) || percent < 50.0)
        return 50.0;
    return percent > 75.0 ? 75.0 : percent;
}
} // namespace mirelo
