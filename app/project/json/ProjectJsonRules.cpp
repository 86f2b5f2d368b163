/*
 * Brings loosely typed values into fixed ranges without failing or keeping state. Tempo, swing and
 * levels move to the nearest bound, while meter numbers outside their set fall back to 4.
 */
#include "app/project/json/ProjectJsonRules.h"

#include "app/project/json/JsonNumbers.h"

#include <cmath>

namespace mirelo::json_rules
{
double tempoBpm (const juce::var& bpm)
{
    const double value = bpm.isVoid() ? 120.0 : static_cast<double> (bpm);
    return std::isfinite (value) ? juce::jlimit (20.0, 999.0, value) : 120.0;
}

int meterNumerator (const juce::var& num)
{
    const int value = readInteger32 (num, 4);
    // Not clamped: 40 gives 4, not 32.
    return (value >= 1 && value <= 32) ? value : 4;
}

int meterDenominator (const juce::var& den)
{
    const int value = readInteger32 (den, 4);
    return (value == 1 || value == 2 || value == 4 || value == 8 || value == 16) ? value : 4;
}

double swingPercent (const juce::var& swing)
{
    const double value = static_cast<double> (swing);
    return std::isfinite (value) ? juce::jlimit (50.0, 75.0, value) : 50.0;
}

juce::var levelDb (const juce::var& value, double lowestDb, double highestDb, double fallbackDb)
{
    const double db = static_cast<double> (value);
    // Must precede the comparisons, because NaN is neither below nor above a bound and would pass
    // as in range.
    if (!std::isfinite (db))
        return fallbackDb;
    if (db < lowestDb || db > highestDb)
        return juce::jlimit (lowestDb, highestDb, db);
    return value;
}
} // namespace mirelo::json_rules
