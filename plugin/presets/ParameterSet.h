#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <vector>

namespace corvane::presets
{
/** Plain (not normalised) parameter values by id: a value in the parameter's own unit, a choice
    index, 0 or 1 for a switch. juce::String orders by code point, case-sensitive. */
using ValueSnapshot = std::map<juce::String, float>;

/** True when value is within 0.0001 × max(1, |reference|) of the reference. */
bool valuesMatch (float value, float reference);

/** The parameter ids a library or its companions manage, in a fixed order. Message thread. */
class ParameterSet
{
public:
    ParameterSet (juce::AudioProcessorValueTreeState& state, std::vector<juce::String> ids);

    /** The current plain value of every listed id that has a parameter. */
    ValueSnapshot capture() const;

    /** Sets every listed id the snapshot holds, in list order, each in its own change gesture. */
    void apply (const ValueSnapshot& values) const;

    bool manages (const juce::String& id) const;

    /** For every listed id, both lack it or both hold matching values (reference: other). */
    bool sameValues (const ValueSnapshot& snapshot, const ValueSnapshot& other) const;

    juce::AudioProcessorValueTreeState& state;
    const std::vector<juce::String> ids;
};
} // namespace corvane::presets
