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

int stepDecimals (float interval) noexcept;

double tenToThe (int exponent) noexcept
{
    return std::pow (10.0, (double) exponent);
}

/** A float as the decimal it was written as, to the step's decimals, where it is that decimal. */
double asDecimal (float value, int decimals) noexcept
{
    const double scale = tenToThe (decimals);
    const double decimal = std::round ((double) value * scale) / scale;
    return (float) decimal == value ? decimal : (double) value;
}
/** How far apart the values of neighbouring positions lie around `position`, before the step. */
float positionSpacing (const Range& plain, float position) noexcept
{
    const float value = plain.convertFrom0to1 (position);
    const float above = plain.convertFrom0to1 (std::nextafter (position, 1.0f));
    const float below = plain.convertFrom0to1 (std::nextafter (position, 0.0f));
    return std::max (std::abs (above - value), std::abs (value - below));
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

/** The most decimals, up to `finest`, whose last digit a spacing of neighbouring values keeps:
    every number of that many decimals then has a value nearer than half its last digit. */
int keptDecimals (double spacing, int finest) noexcept
{
    int decimals = finest;
    while (decimals > 0 && tenToThe (-decimals) < 1.5 * spacing)
        --decimals;
    return decimals;
}

/** The value with that many decimals, rounded half away from zero; no "-0". */
juce::String withDecimals (float value, int decimals, int length)
{
    const auto scaled = std::llround ((double) value * tenToThe (decimals));
    const auto magnitude = (std::uint64_t) (scaled < 0 ? -scaled : scaled);
    const auto unit = (std::uint64_t) std::llround (tenToThe (decimals));
    auto text = juce::String (scaled < 0 ? "-" : "") + juce::String ((juce::uint64) (magnitude / unit));
    if (decimals > 0)
        text << "." << juce::String ((juce::uint64) (magnitude % unit)).paddedLeft ('0', decimals);
    return length > 0 ? text.substring (0, length) : text;
}

/** Texts of a stepped range whose upper positions cannot reach every step. Decimals are chosen per
    cell of the coarsest decimals used anywhere on the range, from the spacing at the cell's middle:
    a text then reads back to a value of the same cell and the same decimals. A text that would
    name a cell's edge shows the step's decimals instead, which always name the value itself. */
class CellTexts
{
public:
    CellTexts (const Range& plainRange, int finestDecimals, int coarsestDecimals)
        : plain (plainRange)
        , finest (finestDecimals)
        , coarsest (coarsestDecimals)
    {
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
        const auto cell = std::llround ((double) value * tenToThe (coarsest));
        int decimals =
            std::clamp (decimalsAt ((float) ((double) cell / tenToThe (coarsest))), coarsest, finest);
        if (decimals > coarsest && decimals < finest)
        {
            const auto shown = std::llround ((double) value * tenToThe (decimals));
            const auto middle = cell * std::llround (tenToThe (decimals - coarsest));
            const auto half = 5 * std::llround (tenToThe (decimals - coarsest - 1));
            if (shown == middle + half || shown == middle - half)
                decimals = finest;
        }
        return withDecimals (value, decimals, length);
    }

private:
    Range plain;
    int finest, coarsest;
};

/** Positions where a range's spacing is widest or changes: the ends and a spread between. */
template <typename Visit>
void visitSpreadPositions (Visit&& visit)
{
    constexpr int spread = 64;
    for (int i = 0; i <= spread; ++i)
        visit ((float) i / (float) spread);
    visit (std::nextafter (1.0f, 0.0f));
}
} // namespace

float snappedValue (const Range& range, float value) noexcept
{
    // In double precision from the decimal start and step: JUCE's single-precision steps drift
    // from the numbers they stand for on long ranges, so two steps could show the same text.
    if (range.interval > 0.0f)
    {
        const int decimals = stepDecimals (range.interval);
        const double start = asDecimal (range.start, decimals), step = asDecimal (range.interval, decimals);
        value = (float) (start + step * std::floor (((double) value - start) / step + 0.5));
    }
    return (value <= range.start || range.end <= range.start) ? range.start
                                                              : (value >= range.end ? range.end : value);
}

float steppedValue (const Range& range, float position) noexcept
{
    return snappedValue (range, range.convertFrom0to1 (position));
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
        { return curve.between (start, end).convertFrom0to1 (position); },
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
    const int finest = stepDecimals (plain.interval);
    if (plain.interval == 0.0f)
    {
        // Without a step every position is a value of its own: the digits shown are those that
        // the widest spacing of neighbouring positions keeps, the same all along the range.
        double widest = 0.0;
        visitSpreadPositions ([&] (float position)
                              { widest = std::max (widest, (double) positionSpacing (plain, position)); });
        const int decimals = keptDecimals (widest, finest);
        if (decimals == finest)
            return {};
        return [decimals] (float value, int length) { return withDecimals (value, decimals, length); };
    }

    const CellTexts probe (plain, finest, finest);
    int coarsest = finest;
    visitSpreadPositions (
        [&] (float position)
        { coarsest = std::min (coarsest, probe.decimalsAt (steppedValue (plain, position))); });
    if (coarsest == finest)
        return {};
    return CellTexts (plain, finest, coarsest);
}
} // namespace corvane::plugin
