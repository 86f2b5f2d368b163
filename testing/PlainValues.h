#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>

namespace corvane::testing
{
/** A parameter's value in its own units, as the audio thread reads it. */
inline float plainValue (juce::AudioProcessorValueTreeState& state, const juce::String& id)
{
    return state.getRawParameterValue (id)->load();
}

/** Sets a parameter in its own units, as a host's automation would: no gesture. */
inline void setPlain (juce::AudioProcessorValueTreeState& state, const juce::String& id, float value)
{
    auto* parameter = state.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

/** How many layers of each "kind" a scene theme holds. */
inline std::map<juce::String, int> layerKinds (const juce::var& theme)
{
    std::map<juce::String, int> kinds;
    if (const auto* layers = theme["layers"].getArray())
        for (const auto& layer : *layers)
            ++kinds[layer["kind"].toString()];
    return kinds;
}
} // namespace corvane::testing
