#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace corvane::eq::testing
{
/** One parameter of Corvane EQ as its users know it. */
struct ParameterSpec
{
    juce::String id, name;
    float minimum, maximum, interval, skew, defaultValue;
    juce::String label;
    juce::StringArray choices; ///< for a switch "Off", "On"; empty for a number

    juce::NormalisableRange<float> range() const;
};

/** Every parameter, in host order. */
const std::vector<ParameterSpec>& parameterSpecs();
const ParameterSpec& specFor (const juce::String& id);

} // namespace corvane::eq::testing
