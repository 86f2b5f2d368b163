#include "effects/gain/tests/HostedGain.h"

#include "testing/HostedPlugin.h"

#include <gtest/gtest.h>

namespace corvane::gain::testing
{
const std::vector<ParameterSpec>& parameterSpecs()
{
    static const std::vector<ParameterSpec> specs {
        { "gain", "Gain", -60.0f, 12.0f, 0.01f, 2.5f, 0.0f, "dB", false },
        { "pan", "Pan", -1.0f, 1.0f, 0.001f, 1.0f, 0.0f, "", false },
        { "bypass", "Bypass", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, "", true },
        { "inputTrim", "Input trim", -24.0f, 24.0f, 0.01f, 1.0f, 0.0f, "dB", false },
        { "outputTrim", "Output trim", -24.0f, 24.0f, 0.01f, 1.0f, 0.0f, "dB", false },
        { "balance", "Balance", -1.0f, 1.0f, 0.001f, 1.0f, 0.0f, "", false },
        { "width", "Stereo width", 0.0f, 200.0f, 0.01f, 1.0f, 100.0f, "%", false },
        { "mono", "Mono", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, "", true },
        { "invertL", "Invert left", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, "", true },
        { "invertR", "Invert right", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, "", true },
        { "swap", "Swap left and right", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, "", true },
    };
    return specs;
}

const ParameterSpec& specFor (const juce::String& id)
{
    return corvane::testing::specWithId (parameterSpecs(), id);
}

std::unique_ptr<juce::AudioPluginInstance> loadGain (double sampleRate, int blockSize)
{
    return corvane::testing::loadBundle (CORVANE_GAIN_BUNDLE, sampleRate, blockSize,
                                         corvane::testing::HostedLayout::stereo());
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& id)
{
    return corvane::testing::findParameter (instance, id);
}

void setPlain (juce::AudioPluginInstance& instance, const juce::String& id, float plainValue)
{
    corvane::testing::setPlain (instance, id, specFor (id).range(), plainValue);
}

Stereo constant (float left, float right, int numSamples)
{
    return { std::vector<float> ((size_t) numSamples, left),
             std::vector<float> ((size_t) numSamples, right) };
}

Stereo noise (int numSamples, int seed)
{
    juce::Random random (seed);
    Stereo signal { std::vector<float> ((size_t) numSamples), std::vector<float> ((size_t) numSamples) };
    for (int i = 0; i < numSamples; ++i)
    {
        signal.left[(size_t) i] = random.nextFloat() * 2.0f - 1.0f;
        signal.right[(size_t) i] = random.nextFloat() * 2.0f - 1.0f;
    }
    return signal;
}

void render (juce::AudioProcessor& processor, Stereo& signal, int blockSize)
{
    float* channels[] = { signal.left.data(), signal.right.data() };
    corvane::testing::render (processor, channels, 2, (int) signal.left.size(), blockSize);
}
} // namespace corvane::gain::testing
