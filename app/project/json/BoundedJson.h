#pragma once

#include "platform/BoundedJson.h"

#include <juce_core/juce_core.h>

/** The project's JSON helpers on top of the bounded reader. */
namespace mirelo
{
using corvane::platform::isNestingWithin;
using corvane::platform::JsonLimits;
using corvane::platform::parseBoundedJson;

/** The one-line text of a value as stored inside the project tree: juce::JSON::toString with
    everything on one line and at most 15 decimal places. A value nested deeper than the limit
    gives "null". */
juce::String toOneLineJson (const juce::var& value);

/** True for a JSON object (var counts arrays as objects too). */
inline bool isJsonObject (const juce::var& value)
{
    return value.getDynamicObject() != nullptr;
}
} // namespace mirelo
