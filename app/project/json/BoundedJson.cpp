/*
 * Writes JSON text, checking depth first because the writer recurses per level.
 */
#include "app/project/json/BoundedJson.h"

namespace mirelo
{
juce::String toOneLineJson (const juce::var& value)
{
    if (!isNestingWithin (value, JsonLimits {}.maxDepth))
        return "null";
    return juce::JSON::toString (value, true, 15);
}
} // namespace mirelo
