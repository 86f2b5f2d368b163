#include "effects/gain/tests/HostedGain.h"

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
    for (const auto& spec : parameterSpecs())
        if (id == spec.id)
            return spec;
    ADD_FAILURE() << "no parameter " << id;
    return parameterSpecs().front();
}

std::unique_ptr<juce::AudioPluginInstance> loadGain (double sampleRate, int blockSize)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, CORVANE_GAIN_BUNDLE);
    if (found.size() != 1)
    {
        ADD_FAILURE() << "expected one plug-in in " << CORVANE_GAIN_BUNDLE << ", found " << found.size();
        return nullptr;
    }

    juce::String error;
    auto instance = format.createInstanceFromDescription (*found[0], sampleRate, blockSize, error);
    if (instance == nullptr)
    {
        ADD_FAILURE() << "could not instantiate: " << error;
        return nullptr;
    }
    instance->setPlayConfigDetails (2, 2, sampleRate, blockSize);
    instance->prepareToPlay (sampleRate, blockSize);
    return instance;
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& id)
{
    // The VST3 wrapper numbers a parameter by the hash of its id, kept positive for hosts that
    // mishandle negative numbers.
    const auto number = juce::String (static_cast<juce::uint32> (id.hashCode()) & 0x7fffffffu);
    for (auto* parameter : instance.getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
            if (hosted->getParameterID() == number)
                return parameter;
    return nullptr;
}

void setPlain (juce::AudioPluginInstance& instance, const juce::String& id, float plainValue)
{
    auto* parameter = findParameter (instance, id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (specFor (id).range().convertTo0to1 (plainValue));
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
    juce::MidiBuffer midi;
    const int total = (int) signal.left.size();
    for (int start = 0; start < total; start += blockSize)
    {
        const int length = juce::jmin (blockSize, total - start);
        float* channels[] = { signal.left.data() + start, signal.right.data() + start };
        juce::AudioBuffer<float> block (channels, 2, length);
        processor.processBlock (block, midi);
    }
}
} // namespace corvane::gain::testing
