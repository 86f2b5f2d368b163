#include "plugin/parameters/ExactValues.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace corvane::plugin
{
namespace
{
// A direct inverse lands within a few positions of the one it looks for.
constexpr int searchPositions = 16;

using Range = juce::NormalisableRange<float>;

/** A range's step and curve, small enough for a remap function to hold without allocating. */
struct Curve
{
    float interval, skew;
    bool symmetricSkew;

    /** JUCE's own mapping between these ends, without any remap functions. */
    Range between (float start, float end) const noexcept
    {
        Range plain;
        plain.start = start;
        plain.end = end;
        plain.interval = interval;
        plain.skew = skew;
        plain.symmetricSkew = symmetricSkew;
        return plain;
    }
};

Curve curveOf (const Range& range) noexcept
{
    return { range.interval, range.skew, range.symmetricSkew };
}

double tenToThe (int exponent) noexcept
{
    return std::pow (10.0, (double) exponent);
}

/** The decimals JUCE's texts give a step: none for a whole step, seven without a step. */
int stepDecimals (float interval) noexcept
{
    if (interval == 0.0f)
        return 7;
    if (std::abs (interval - std::floor (interval)) == 0.0f)
        return 0;
    int decimals = 7;
    auto digits = std::abs (juce::roundToInt (interval * 1.0e7));
    while (digits % 10 == 0 && decimals > 0)
    {
        --decimals;
        digits /= 10;
    }
    return decimals;
}

/** A float as the decimal it was written as, to that many decimals, where it is that decimal. */
double asDecimal (float value, int decimals) noexcept
{
    const double scale = tenToThe (decimals);
    const double decimal = std::round ((double) value * scale) / scale;
    return (float) decimal == value ? decimal : (double) value;
}

/** A step of a stepped range: its number from the start and the value JUCE gives it. */
struct Step
{
    double number;
    float value;
};

/** The value JUCE's own snapping gives the step with that number, in single precision as it
    computes it, so values saved before keep their bits. */
float juceStepValue (const Range& range, double number) noexcept
{
    return range.start + range.interval * (float) number;
}

/** The step whose value lies nearest `value`. On long ranges JUCE's single-precision steps drift
    from the decimals they stand for (by most of a step near 2^24 steps, where its step numbers
    skip), so two neighbours can round to the same text: the number is found from the decimal
    start and step, and two neighbours either side are asked too. */
Step nearestStep (const Range& range, float value) noexcept
{
    const int decimals = stepDecimals (range.interval);
    const double start = asDecimal (range.start, decimals), step = asDecimal (range.interval, decimals);
    const double guess = std::floor (((double) value - start) / step + 0.5);
    Step best { guess, juceStepValue (range, guess) };
    for (const double number : { guess - 2.0, guess - 1.0, guess + 1.0, guess + 2.0 })
    {
        const float candidate = juceStepValue (range, number);
        if (std::abs (candidate - value) < std::abs (best.value - value))
            best = { number, candidate };
    }
    return best;
}

/** The decimal a step stands for. */
double stepDecimal (const Range& range, double number) noexcept
{
    const int decimals = stepDecimals (range.interval);
    return asDecimal (range.start, decimals) + number * asDecimal (range.interval, decimals);
}

/** How far apart the values of neighbouring positions lie around `position`, before the step. */
float positionSpacing (const Range& plain, float position) noexcept
{
    const float value = plain.convertFrom0to1 (position);
    const float above = plain.convertFrom0to1 (std::nextafter (position, 1.0f));
    const float below = plain.convertFrom0to1 (std::nextafter (position, 0.0f));
    return std::max (std::abs (above - value), std::abs (value - below));
}

/** The most decimals, up to `finest`, whose last digit a spacing of neighbouring values keeps:
    every number of that many decimals then has a value nearer than half its last digit. */
int keptDecimals (double spacing, int finest) noexcept
{
    int decimals = finest;
    while (decimals > 0 && tenToThe (-decimals) < 1.5 * spacing)
        --decimals;
    return decimals;
}

/** A number with that many decimals, rounded half away from zero; no "-0". */
juce::String withDecimals (double number, int decimals, int length)
{
    const auto scaled = std::llround (number * tenToThe (decimals));
    const auto magnitude = (std::uint64_t) (scaled < 0 ? -scaled : scaled);
    const auto unit = (std::uint64_t) std::llround (tenToThe (decimals));
    auto text = juce::String (scaled < 0 ? "-" : "") + juce::String ((juce::uint64) (magnitude / unit));
    if (decimals > 0)
        text << "." << juce::String ((juce::uint64) (magnitude % unit)).paddedLeft ('0', decimals);
    return length > 0 ? text.substring (0, length) : text;
}

/** Texts of a stepped range. With the step's decimals a value shows the decimal its step stands
    for, so neighbouring steps never share a text. Where the upper positions cannot reach every
    step, the decimals are chosen per cell of the coarsest decimals used anywhere on the range,
    from the spacing at the cell's middle: a text then reads back to a value of the same cell and
    the same decimals. A text that would name a cell's edge shows the step's decimals instead,
    which always name the value itself. */
class SteppedTexts
{
public:
    explicit SteppedTexts (const Range& plainRange)
        : plain (plainRange)
        , finest (stepDecimals (plainRange.interval))
        , coarsest (finest)
    {
        // The spacing is widest at the ends; the spread between catches a range that narrows.
        constexpr int spread = 64;
        for (int i = 0; i <= spread; ++i)
            for (const float position :
                 { (float) i / (float) spread, std::nextafter ((float) i / (float) spread, 0.0f) })
                coarsest = std::min (coarsest, decimalsAt (steppedValue (plain, position)));
    }

    /** The decimals the spacing around `value` keeps, the step's decimals where every step is
        reachable. */
    int decimalsAt (float value) const noexcept
    {
        const double spacing = positionSpacing (plain, exactPosition (plain, value));
        if (1.25 * spacing <= plain.interval)
            return finest;
        return std::min (keptDecimals (spacing + plain.interval, finest), finest - 1);
    }

    juce::String operator() (float value, int length) const
    {
        int decimals = finest;
        if (coarsest < finest)
        {
            const auto cell = std::llround ((double) value * tenToThe (coarsest));
            decimals =
                std::clamp (decimalsAt ((float) ((double) cell / tenToThe (coarsest))), coarsest, finest);
            if (decimals > coarsest && decimals < finest)
            {
                const auto shown = std::llround ((double) value * tenToThe (decimals));
                const auto middle = cell * std::llround (tenToThe (decimals - coarsest));
                const auto half = 5 * std::llround (tenToThe (decimals - coarsest - 1));
                if (shown == middle + half || shown == middle - half)
                    decimals = finest;
            }
        }
        if (decimals < finest)
            return withDecimals ((double) value, decimals, length);
        return withDecimals (stepDecimal (plain, nearestStep (plain, value).number), finest, length);
    }

private:
    Range plain;
    int finest, coarsest;
};
} // namespace

float snappedValue (const Range& range, float value) noexcept
{
    if (range.interval > 0.0f && std::isfinite (value))
        value = nearestStep (range, value).value;
    return (value <= range.start || range.end <= range.start) ? range.start
                                                              : (value >= range.end ? range.end : value);
}

float steppedValue (const Range& range, float position) noexcept
{
    return range.snapToLegalValue (range.convertFrom0to1 (position));
}

float exactPosition (const Range& range, float value) noexcept
{
    const float first = range.convertTo0to1 (value);
    if (!std::isfinite (value) || !std::isfinite (first))
        return first;
    float best = first;
    float bestDistance = std::abs (steppedValue (range, first) - value);
    float up = first, down = first;
    for (int i = 0; i < searchPositions && bestDistance > 0.0f; ++i)
    {
        up = std::nextafter (up, 1.0f);
        down = std::nextafter (down, 0.0f);
        for (const float position : { up, down })
        {
            const float distance = std::abs (steppedValue (range, position) - value);
            if (distance < bestDistance)
            {
                best = position;
                bestDistance = distance;
            }
        }
    }
    return best;
}

Range exactRange (const Range& range)
{
    const auto curve = curveOf (range);
    Range exact (
        range.start, range.end,
        [curve] (float start, float end, float position)
        { return steppedValue (curve.between (start, end), position); },
        [curve] (float start, float end, float value)
        { return exactPosition (curve.between (start, end), value); },
        [curve] (float start, float end, float value)
        { return snappedValue (curve.between (start, end), value); });
    exact.interval = range.interval;
    exact.skew = range.skew;
    exact.symmetricSkew = range.symmetricSkew;
    return exact;
}

std::function<juce::String (float, int)> keptDigitsText (const Range& range)
{
    const auto plain = curveOf (range).between (range.start, range.end);
    if (plain.interval > 0.0f)
        return SteppedTexts (plain);

    // Without a step every position is a value of its own: the digits shown are those that the
    // widest spacing of neighbouring positions keeps, the same all along the range.
    const int finest = stepDecimals (plain.interval);
    double widest = 0.0;
    for (const float position : { 0.0f, 0.5f, std::nextafter (1.0f, 0.0f), 1.0f })
        widest = std::max (widest, (double) positionSpacing (plain, position));
    const int decimals = keptDecimals (widest, finest);
    if (decimals == finest)
        return {};
    return [decimals] (float value, int length) { return withDecimals ((double) value, decimals, length); };
}
} // namespace corvane::plugin
