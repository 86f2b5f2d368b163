#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <utility>
#include <vector>

namespace corvane::flanger
{
/** Plain values to set, in order, each as its own gesture. */
using ParameterChanges = std::vector<std::pair<juce::String, float>>;

/** What an option button of the face sets, from the parameters' current raw values: the mode,
    voicing, stereo, waveform and polarity buttons and the Auto Gain, Tempo sync and Inverted
    toggles. Empty for any other label. */
ParameterChanges optionChanges (const juce::String& label,
                                const juce::AudioProcessorValueTreeState& parameters);

/** Sets every change as one host gesture; unknown ids are left out. Message thread. */
void applyChanges (juce::AudioProcessor& processor, const ParameterChanges& changes);

/** Every parameter but bypass back to its default, one gesture each in parameter order. */
void resetParameters (juce::AudioProcessor& processor);
} // namespace corvane::flanger
