/*
 * Reads the two mix values from an instrument's JSON text, falling back to the struct's defaults
 * at each step that fails.
 */
#include "app/engine/pool/InstrumentLevels.h"

#include "app/project/document/ProjectIds.h"
#include "app/project/json/BoundedJson.h"

#include <cmath>

namespace mirelo
{
namespace
{
float readClamped (const juce::var& object, const char* key, float low, float high, float fallback)
{
    const auto& member = object[key];
    // A number in quotes such as "0.2" keeps the fallback, while a bool counts as 0 or 1.
    if (!(member.isInt() || member.isInt64() || member.isDouble() || member.isBool()))
        return fallback;
    const auto value = (double) member;
    if (!std::isfinite (value))
        return fallback;
    // Clamped as double before narrowing, so 1e300 becomes high instead of overflowing the float.
    return (float) juce::jlimit ((double) low, (double) high, value);
}
} // namespace

InstrumentLevels readInstrumentLevels (const juce::ValueTree& instrument)
{
    InstrumentLevels levels;
    if (!instrument.hasProperty (ids::params))
        return levels;
    const auto parsed = parseBoundedJson (instrument[ids::params].toString());
    if (!isJsonObject (parsed) || parsed.isArray())
        return levels;
    levels.level = readClamped (parsed, "level", 0.0f, 1.0f, levels.level);
    levels.pan = readClamped (parsed, "pan", -1.0f, 1.0f, levels.pan);
    return levels;
}
} // namespace mirelo
