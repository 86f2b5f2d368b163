#pragma once

#include "testing/HostedChecks.h"
#include "testing/HostedPlugin.h"
#include "testing/HostedProduct.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace corvane::limiter::testing
{
/** Corvane Limiter as a host meets it: its 11 parameters in host order. */
const corvane::testing::HostedProduct& limiterProduct();

/** Loads the built Corvane Limiter bundle through JUCE's VST3 hosting, prepared. Fails the current
    test and returns null when the bundle does not load. */
std::unique_ptr<juce::AudioPluginInstance> loadLimiter (double sampleRate, int blockSize,
                                                        corvane::testing::HostedLayout layout = {});

/** Sets parameters to plain values; the plug-in sees them at the next block. */
void apply (juce::AudioPluginInstance& instance, const corvane::testing::HostedSettings& settings);
} // namespace corvane::limiter::testing
