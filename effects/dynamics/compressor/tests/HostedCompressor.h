#pragma once

#include "testing/HostedChecks.h"
#include "testing/HostedPlugin.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace corvane::compressor::testing
{
/** One parameter as the product lists it. */
struct ParameterSpec
{
    const char* id;
    const char* name;
    const char* label;
    float minimum, maximum, defaultValue, skew, interval;
    juce::StringArray choices;

    juce::NormalisableRange<float> range() const;
};

/** The 21 parameters in host order. */
const std::vector<ParameterSpec>& parameterSpecs();

/** Loads the built Corvane Compressor bundle through JUCE's VST3 hosting, prepared. Fails the
    current test and returns null when the bundle does not load. */
std::unique_ptr<juce::AudioPluginInstance> loadCompressor (double sampleRate, int blockSize,
                                                           corvane::testing::HostedLayout layout = {});

/** Sets parameters to plain values; the plug-in sees them at the next block. */
void apply (juce::AudioPluginInstance& instance, const corvane::testing::HostedSettings& settings);
} // namespace corvane::compressor::testing
