#pragma once

#include "effects/eq/tests/EqParameterSpecs.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <memory>
#include <vector>

namespace corvane::eq::testing
{
/** Loads the built Corvane EQ bundle through JUCE's VST3 hosting, prepared for stereo (or mono).
    Fails the current test and returns null when the bundle does not load. */
std::unique_ptr<juce::AudioPluginInstance> loadEq (double sampleRate, int blockSize, int channels = 2);

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& id);

/** Plain values by id: dB, Hz, %, a choice's index, 0 or 1 for switches. */
using Settings = std::map<juce::String, float>;

/** Sets parameters to plain values; the plug-in sees them at the next block. */
void apply (juce::AudioPluginInstance& instance, const Settings& settings);

/** Processes both channels in place in blocks of blockSize samples. */
void render (juce::AudioProcessor& processor, std::vector<float>& left, std::vector<float>& right,
             int blockSize);
} // namespace corvane::eq::testing
