/*
 * Names the grid divisions, converts them to ticks and rounds positions to a grid. A length from
 * snapDivisionTicks can serve as the step of roundToNearestMultiple, where the length 1 given for
 * Off leaves positions unchanged.
 */
#include "app/views/common/SnapDivision.h"

#include <limits>

namespace mirelo
{
juce::String snapDivisionName (SnapDivision division)
{
    switch (division)
    {
        case SnapDivision::Bar:
            return "Bar";
        case SnapDivision::Half:
            return "1/2";
        case SnapDivision::Quarter:
            return "1/4";
        case SnapDivision::Eighth:
            return "1/8";
        case SnapDivision::ThirtySecond:
            return "1/32";
        case SnapDivision::Off:
            return "Off";
        case SnapDivision::Sixteenth:
        default:
            return "1/16";
    }
}

juce::int64 snapDivisionTicks (SnapDivision division, int ppq, int numerator, int denominator)
{
    const juce::int64 p = ppq > 0 ? ppq : 1;
    switch (division)
    {
        case SnapDivision::Bar:
        {
            const double n = numerator > 0 ? numerator : 4;
            const double d = denominator > 0 ? denominator : 4;
            // In doubles the product can't wrap round: 7/8 at 960 ticks per quarter gives 7 * 960
            // * 4 / 8 = 3360.
            const double bar = n * (double) p * 4.0 / d;
            // The literal is 2 to the power 63, the first value too large for the cast below.
            if (bar >= 9223372036854775808.0)
                return std::numeric_limits<juce::int64>::max();
            return bar >= 1.0 ? (juce::int64) bar : 1;
        }
        case SnapDivision::Half:
            return 2 * p;
        case SnapDivision::Quarter:
            return p;
        case SnapDivision::Eighth:
            // Integer division would give 0 for a ppq of 1.
            return juce::jmax<juce::int64> (1, p / 2);
        case SnapDivision::Sixteenth:
            return juce::jmax<juce::int64> (1, p / 4);
        case SnapDivision::ThirtySecond:
            return juce::jmax<juce::int64> (1, p / 8);
        case SnapDivision::Off:
        default:
            return 1;
    }
}

juce::int64 roundToNearestMultiple (juce::int64 value, juce::int64 step)
{
    if (step < 2)
        return value;
    if (value < 0)
    {
        // The smallest value has no positive counterpart; its magnitude rounds down.
        if (value == std::numeric_limits<juce::int64>::min())
            return value - (value % step);
        // Mirroring makes -360 with step 240 round to -480, just as 360 rounds to 480.
        return -roundToNearestMultiple (-value, step);
    }
    const auto half = step / 2;
    // Adding half would overflow here, so the value rounds down instead.
    if (value > std::numeric_limits<juce::int64>::max() - half)
        return value - (value % step);
    // With step 240, 359 becomes 479 and drops to 240, while 360 becomes 480 and stays.
    const auto shifted = value + half;
    return shifted - (shifted % step);
}
} // namespace mirelo
