#pragma once

#include "testing/HostedProduct.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace corvane::gain::testing
{
/** Corvane Gain as a host meets it. */
const corvane::testing::HostedProduct& gainProduct();

/** Loads the built Corvane Gain bundle through JUCE's VST3 hosting and prepares it for stereo
    processing. Fails the current test and returns null when the bundle does not load. */
std::unique_ptr<juce::AudioPluginInstance> loadGain (double sampleRate, int blockSize);

/** The hosted parameter with this id; VST3 hosts know parameters by a number derived from it. */
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& id);

/** Sets a parameter to a plain value (dB, %, 0 or 1 for switches); the plug-in sees it at the next block. */
void setPlain (juce::AudioPluginInstance& instance, const juce::String& id, float plainValue);

/** A stereo signal, one vector per channel. */
struct Stereo
{
    std::vector<float> left, right;
};

Stereo constant (float left, float right, int numSamples);
Stereo noise (int numSamples, int seed);

/** Processes the signal in place in blocks of blockSize samples. */
void render (juce::AudioProcessor& processor, Stereo& signal, int blockSize);
} // namespace corvane::gain::testing
