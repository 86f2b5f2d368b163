/*
 * Turns loosely typed values and text into integers with one defined result per kind of input.
 * Void is tested first in the var readers, so a missing value is told apart from a stored 0. The
 * strict reader answers its fallback for whatever it cannot represent; the two lenient ones share
 * a saturating helper for doubles and give 0 for unusable kinds. leadingWholeNumber stands apart
 * and works on characters alone.
 */
#include "app/project/json/JsonNumbers.h"

#include <cmath>
#include <limits>

namespace mirelo
{
namespace
{
template <typename Int>
Int truncateSaturating (double value) noexcept
{
    if (std::isnan (value))
        return 0;
    // Compared as doubles: the bounds of Int round to powers of two, which are exact.
    constexpr auto lowest = static_cast<double> (std::numeric_limits<Int>::min());
    constexpr auto highest = static_cast<double> (std::numeric_limits<Int>::max());
    if (value <= lowest)
        return std::numeric_limits<Int>::min();
    // For int64 this bound rounds up to 2^63, one past the largest value, so equality must
    // saturate too.
    if (value >= highest)
        return std::numeric_limits<Int>::max();
    return static_cast<Int> (value);
}
} // namespace

juce::int64 readWholeNumber (const juce::var& value, juce::int64 fallback)
{
    if (value.isVoid())
        return fallback;
    if (value.isInt() || value.isInt64() || value.isBool())
        return static_cast<juce::int64> (value);
    if (value.isDouble())
    {
        const auto d = static_cast<double> (value);
        if (std::isfinite (d) && d > -9.2e18 && d < 9.2e18)
            return static_cast<juce::int64> (d);
    }
    return fallback;
}

juce::int64 readInteger64 (const juce::var& value, juce::int64 absent)
{
    if (value.isVoid())
        return absent;
    if (value.isDouble())
        return truncateSaturating<juce::int64> (static_cast<double> (value));
    if (value.isInt() || value.isInt64() || value.isBool() || value.isString())
        return static_cast<juce::int64> (value);
    return 0;
}

int readInteger32 (const juce::var& value, int absent)
{
    if (value.isVoid())
        return absent;
    if (value.isDouble())
        return truncateSaturating<int> (static_cast<double> (value));
    if (value.isInt() || value.isInt64() || value.isBool() || value.isString())
        return static_cast<int> (value);
    return 0;
}

juce::int64 leadingWholeNumber (const juce::String& text)
{
    auto p = text.getCharPointer().findEndOfWhitespace();
    const bool negative = *p == '-';
    if (negative)
        ++p;

    juce::uint64 magnitude = 0;
    constexpr juce::uint64 limit = static_cast<juce::uint64> (std::numeric_limits<juce::int64>::max());
    for (auto c = *p; c >= '0' && c <= '9'; c = *++p)
    {
        const auto digit = static_cast<juce::uint64> (c - '0');
        // Tests before multiplying: after 922337203685477580 a 7 still fits, while an 8 gives the
        // largest value, or the smallest after a minus sign.
        if (magnitude > (limit - digit) / 10)
            return negative ? std::numeric_limits<juce::int64>::min()
                            : std::numeric_limits<juce::int64>::max();
        magnitude = magnitude * 10 + digit;
    }
    // The magnitude never exceeds the int64 maximum here, so neither the cast nor the negation
    // overflows.
    return negative ? -static_cast<juce::int64> (magnitude) : static_cast<juce::int64> (magnitude);
}
} // namespace mirelo
