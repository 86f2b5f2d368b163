#pragma once

#include "testing/HostedChecks.h"

namespace corvane::limiter::testing
{
/** One parameter of Corvane Limiter as its users know it. */
struct ParameterSpec
{
    juce::String id, name;
    float minimum, maximum, defaultValue, skew;
    juce::String label;
    juce::StringArray choices; ///< a choice's texts; {"Off", "On"} for a switch

    juce::NormalisableRange<float> range() const
    {
        if (choices.isEmpty())
            return { minimum, maximum, 0.01f, skew };
        return { 0.0f, (float) choices.size() - 1.0f, 1.0f };
    }
};

inline const std::vector<ParameterSpec>& parameterSpecs()
{
    static const juce::StringArray onOff { "Off", "On" };
    static const std::vector<ParameterSpec> specs {
        { "drive", "Input drive", -24, 24, 0, 1, "dB", {} },
        { "ceiling", "Sample ceiling", -24, 0, -1, 1, "dBFS", {} },
        { "release", "Release", 5, 2000, 100, 0.3f, "ms", {} },
        { "bypass", "Bypass", 0, 1, 0, 1, "", onOff },
        { "threshold", "Threshold", -48, 0, -6, 1, "dB", {} },
        { "outputTrim", "Output trim", -24, 24, 0, 1, "dB", {} },
        { "knee", "Transfer knee", 0, 1, 0, 1, "", { "Hard", "Soft" } },
        { "truePeak", "True peak", 0, 1, 0, 1, "", onOff },
        { "autoRelease", "Auto release", 0, 1, 0, 1, "", onOff },
        { "softClip", "Soft clip", 0, 1, 0, 1, "", onOff },
        { "delta", "Delta", 0, 1, 0, 1, "", onOff },
    };
    return specs;
}

inline std::unique_ptr<juce::AudioPluginInstance> loadLimiter (double sampleRate, int blockSize,
                                                               corvane::testing::HostedLayout layout = {})
{
    return corvane::testing::loadBundle (CORVANE_VST3_BUNDLE, sampleRate, blockSize, layout);
}

inline void apply (juce::AudioPluginInstance& instance, const corvane::testing::HostedSettings& settings)
{
    for (const auto& [id, value] : settings)
        corvane::testing::setPlain (instance, id, corvane::testing::specWithId (parameterSpecs(), id).range(),
                                    value);
}
} // namespace corvane::limiter::testing
