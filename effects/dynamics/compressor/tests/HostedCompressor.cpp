#include "effects/dynamics/compressor/tests/HostedCompressor.h"

namespace corvane::compressor::testing
{
juce::NormalisableRange<float> ParameterSpec::range() const
{
    if (!choices.isEmpty())
        return { 0.0f, (float) (choices.size() - 1), 1.0f };
    return { minimum, maximum, interval, skew };
}

const std::vector<ParameterSpec>& parameterSpecs()
{
    const juce::StringArray offOn { "Off", "On" };
    static const std::vector<ParameterSpec> specs {
        { "threshold", "Threshold", "dB", -80, 0, -18, 1, 0.01f, {} },
        { "ratio", "Ratio", ":1", 1, 20, 4, 0.5f, 0.01f, {} },
        { "knee", "Knee", "dB", 0, 24, 6, 1, 0.01f, {} },
        { "attack", "Attack", "ms", 0.01f, 200, 10, 0.3f, 0.01f, {} },
        { "release", "Release", "ms", 5, 2000, 100, 0.3f, 0.01f, {} },
        { "makeup", "Makeup", "dB", -24, 24, 0, 1, 0.01f, {} },
        { "lookahead", "Lookahead", "ms", 0, 20, 0, 1, 0.01f, {} },
        { "sidechainHP", "Key high-pass", "Hz", 0, 20000, 0, 0.3f, 0.01f, {} },
        { "sidechainLP", "Key low-pass", "Hz", 20, 20000, 20000, 0.3f, 0.01f, {} },
        { "bandFrequency", "De-ess band", "Hz", 1000, 12000, 6000, 0.5f, 0.01f, {} },
        { "mode", "Mode", "", 0, 3, 0, 1, 1, { "Compressor", "Upward expander", "Gate", "De-esser" } },
        { "detector", "Detector", "", 0, 1, 0, 1, 1, { "Peak", "RMS" } },
        { "external", "External key", "", 0, 1, 0, 1, 1, offOn },
        { "bypass", "Bypass", "", 0, 1, 0, 1, 1, offOn },
        { "mix", "Mix", "%", 0, 100, 100, 1, 0.01f, {} },
        { "output", "Output", "dB", -24, 24, 0, 1, 0.01f, {} },
        { "stereoLink", "Stereo link", "%", 0, 100, 100, 1, 0.01f, {} },
        { "slope", "Key slope", "dB/oct", 6, 48, 6, 1, 6, {} },
        { "midSide", "Mid / side", "", 0, 1, 0, 1, 1, offOn },
        { "listen", "Sidechain listen", "", 0, 1, 0, 1, 1, offOn },
        { "model",
          "Model",
          "",
          0,
          6,
          0,
          1,
          1,
          { "Clean", "Glue", "Punch", "Vintage", "Opto", "FET", "VCA" } },
    };
    return specs;
}

std::unique_ptr<juce::AudioPluginInstance> loadCompressor (double sampleRate, int blockSize,
                                                           corvane::testing::HostedLayout layout)
{
    return corvane::testing::loadBundle (CORVANE_COMPRESSOR_BUNDLE, sampleRate, blockSize, layout);
}

void apply (juce::AudioPluginInstance& instance, const corvane::testing::HostedSettings& settings)
{
    for (const auto& [id, value] : settings)
        corvane::testing::setPlain (instance, id, corvane::testing::specWithId (parameterSpecs(), id).range(),
                                    value);
}
} // namespace corvane::compressor::testing
