#include "effects/dynamics/compressor/CompressorParameters.h"

#include "plugin/parameters/ParameterBuilders.h"

#include <cmath>

namespace corvane::compressor
{
namespace
{
void addChoice (plugin::Base::ParameterList& list, const char* id, const char* name,
                const juce::StringArray& choices)
{
    list.push_back (
        std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, 1 }, name, choices, 0));
}

void addSwitch (plugin::Base::ParameterList& list, const char* id, const char* name)
{
    list.push_back (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, 1 }, name, false));
}

const std::atomic<float>* rawValue (juce::AudioProcessorValueTreeState& state, const char* id)
{
    auto* value = state.getRawParameterValue (id);
    jassert (value != nullptr);
    return value;
}

float load (const std::atomic<float>* value) noexcept
{
    return value->load (std::memory_order_relaxed);
}

bool isOn (const std::atomic<float>* value) noexcept
{
    return load (value) > 0.5f;
}

/** Truncated towards zero and held to 0..last; a value that is not finite is the first choice. */
int choiceOf (const std::atomic<float>* value, int last) noexcept
{
    const float v = load (value);
    if (!std::isfinite (v))
        return 0;
    return static_cast<int> (juce::jlimit (0.0f, static_cast<float> (last), v));
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout makeParameterLayout()
{
    using plugin::addFloatParameter;
    plugin::Base::ParameterList list;
    constexpr float step = 0.01f;
    addFloatParameter (list, ids::threshold, "Threshold", -80.0f, 0.0f, -18.0f, "dB", 1.0f, step);
    addFloatParameter (list, ids::ratio, "Ratio", 1.0f, 20.0f, 4.0f, ":1", 0.5f, step);
    addFloatParameter (list, ids::knee, "Knee", 0.0f, 24.0f, 6.0f, "dB", 1.0f, step);
    addFloatParameter (list, ids::attack, "Attack", 0.01f, 200.0f, 10.0f, "ms", 0.3f, step);
    addFloatParameter (list, ids::release, "Release", 5.0f, 2000.0f, 100.0f, "ms", 0.3f, step);
    addFloatParameter (list, ids::makeup, "Makeup", -24.0f, 24.0f, 0.0f, "dB", 1.0f, step);
    addFloatParameter (list, ids::lookahead, "Lookahead", 0.0f, 20.0f, 0.0f, "ms", 1.0f, step);
    addFloatParameter (list, ids::sidechainHP, "Key high-pass", 0.0f, 20000.0f, 0.0f, "Hz", 0.3f, step);
    addFloatParameter (list, ids::sidechainLP, "Key low-pass", 20.0f, 20000.0f, 20000.0f, "Hz", 0.3f, step);
    addFloatParameter (list, ids::bandFrequency, "De-ess band", 1000.0f, 12000.0f, 6000.0f, "Hz", 0.5f, step);
    addChoice (list, ids::mode, "Mode", { "Compressor", "Upward expander", "Gate", "De-esser" });
    addChoice (list, ids::detector, "Detector", { "Peak", "RMS" });
    addSwitch (list, ids::external, "External key");
    addSwitch (list, ids::bypass, "Bypass");
    addFloatParameter (list, ids::mix, "Mix", 0.0f, 100.0f, 100.0f, "%", 1.0f, step);
    addFloatParameter (list, ids::output, "Output", -24.0f, 24.0f, 0.0f, "dB", 1.0f, step);
    addFloatParameter (list, ids::stereoLink, "Stereo link", 0.0f, 100.0f, 100.0f, "%", 1.0f, step);
    addFloatParameter (list, ids::slope, "Key slope", 6.0f, 48.0f, 6.0f, "dB/oct", 1.0f, 6.0f);
    addSwitch (list, ids::midSide, "Mid / side");
    addSwitch (list, ids::listen, "Sidechain listen");
    addChoice (list, ids::model, "Model", { "Clean", "Glue", "Punch", "Vintage", "Opto", "FET", "VCA" });
    return { std::make_move_iterator (list.begin()), std::make_move_iterator (list.end()) };
}

ParameterValues::ParameterValues (juce::AudioProcessorValueTreeState& state)
    : threshold (rawValue (state, ids::threshold))
    , ratio (rawValue (state, ids::ratio))
    , knee (rawValue (state, ids::knee))
    , attack (rawValue (state, ids::attack))
    , release (rawValue (state, ids::release))
    , makeup (rawValue (state, ids::makeup))
    , lookahead (rawValue (state, ids::lookahead))
    , sidechainHP (rawValue (state, ids::sidechainHP))
    , sidechainLP (rawValue (state, ids::sidechainLP))
    , bandFrequency (rawValue (state, ids::bandFrequency))
    , mode (rawValue (state, ids::mode))
    , detector (rawValue (state, ids::detector))
    , external (rawValue (state, ids::external))
    , bypass (rawValue (state, ids::bypass))
    , mix (rawValue (state, ids::mix))
    , output (rawValue (state, ids::output))
    , stereoLink (rawValue (state, ids::stereoLink))
    , slope (rawValue (state, ids::slope))
    , midSide (rawValue (state, ids::midSide))
    , listen (rawValue (state, ids::listen))
    , model (rawValue (state, ids::model))
{
}

dsp::CompressorEngine::Parameters settingsFrom (const ParameterValues& values, bool hostBypass) noexcept
{
    dsp::CompressorEngine::Parameters settings;
    settings.mode = choiceOf (values.mode, 3);
    settings.model = choiceOf (values.model, 6);
    settings.detector = isOn (values.detector) ? dsp::CompressorEngine::rmsDetector : 0;
    settings.threshold = load (values.threshold);
    settings.ratio = load (values.ratio);
    settings.knee = load (values.knee);
    settings.attack = load (values.attack);
    settings.release = load (values.release);
    settings.makeup = load (values.makeup);
    settings.lookahead = load (values.lookahead);
    settings.sidechainHP = load (values.sidechainHP);
    settings.sidechainLP = load (values.sidechainLP);
    settings.bandFrequency = load (values.bandFrequency);
    settings.external = isOn (values.external);
    settings.bypass = isOn (values.bypass) || hostBypass;
    settings.mix = load (values.mix) / 100.0;
    settings.output = load (values.output);
    settings.stereoLink = load (values.stereoLink) / 100.0;
    const float slope = load (values.slope);
    settings.slope =
        std::isfinite (slope) ? static_cast<int> (juce::jlimit (1.0f, 8.0f, std::round (slope / 6.0f))) : 1;
    settings.midSide = isOn (values.midSide);
    settings.listen = isOn (values.listen);
    settings.upwardRange = upwardCeilingDb;
    return settings;
}
} // namespace corvane::compressor
