#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** The archive entry "automation/lanes.json": {"lanes": [{target, name?, enabled?, points}]}.
    Any thread. */
namespace mirelo
{
/** The lanes object of the project's AUTOMATION, lanes and points in child order. "name" is
    written when the lane has one, "enabled" only as false for a disabled lane. */
juce::var automationToJson (const juce::ValueTree& project);

/** A new AUTOMATION tree, or an invalid tree when the value breaks a rule: "lanes" not an array,
    a lane that is not an object, an empty or repeated target, no points, a point without both
    "tick" and "value", a negative tick or a value that is not finite. Strip-gain values are
    clamped to -60 to 12 dB. */
juce::ValueTree automationFromJson (const juce::var& json);
} // namespace mirelo
