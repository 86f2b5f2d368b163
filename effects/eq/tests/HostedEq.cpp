/*
 * Ties the shared hosting helpers to the EQ's bundle and parameter specs, so tests can load the
 * plug-in, set plain values by id and render in place.
 */
#include "effects/eq/tests/HostedEq.h"

#include "testing/HostedPlugin.h"

#include <gtest/gtest.h>

namespace corvane::eq::testing
{
std::unique_ptr<juce::AudioPluginInstance> loadEq (double sampleRate, int blockSize, int channels)
{
    return corvane::testing::loadBundle (CORVANE_EQ_BUNDLE, sampleRate, blockSize, { channels, false });
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& id)
{
    return corvane::testing::findParameter (instance, id);
}

void apply (juce::AudioPluginInstance& instance, const Settings& settings)
{
    // The range comes from the EQ's own specs, so each id in settings needs one.
    for (const auto& [id, value] : settings)
        corvane::testing::setPlain (instance, id, specFor (id).range(), value);
}

void render (juce::AudioProcessor& processor, std::vector<float>& left, std::vector<float>& right,
             int blockSize)
{
    // The length is taken from left, so right must be at least as long.
    float* channels[] = { left.data(), right.data() };
    corvane::testing::render (processor, channels, 2, (int) left.size(), blockSize);
}
} // namespace corvane::eq::testing
