/*
 * Declares the compressor's parameters and turns their raw values into engine settings.
 * makeParameterLayout describes them to the host. ParameterValues then looks up each one's atomic
 * by id, read copies them into an array indexed by slots, and settingsFrom converts that array
 * without touching the parameters again. The ids, the slots enum and the choice lists tie these
 * steps together and have to change together.
 */
#include "effects/dynamics/compressor/CompressorParameters.h"

#include "plugin/parameters/ParameterBuilders.h"
#include "plugin/parameters/ParameterRows.h"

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

// An unknown id stops a debug build at the assertion, which catches a parameter that was listed
// but never added to the layout.
const std::atomic<float>* lookUp (juce::AudioProcessorValueTreeState& state, const char* id)
{
    auto* value = state.getRawParameterValue (id);
    jassert (value != nullptr);
    return value;
}

/** Truncated towards zero and held to 0..last; a value that is not finite is the first choice. */
int choiceOf (float value, int last) noexcept
{
    // Needed before the cast, because converting a NaN to int is undefined. With last 3, a value
    // of 2.9 gives 2 and a value of 7 gives 3.
    if (!std::isfinite (value))
        return 0;
    return static_cast<int> (juce::jlimit (0.0f, static_cast<float> (last), value));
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
    // The step of 6 allows eight settings, 6 to 48 dB/oct, which settingsFrom turns into stages 1
    // to 8.
    addFloatParameter (list, ids::slope, "Key slope", 6.0f, 48.0f, 6.0f, "dB/oct", 1.0f, 6.0f);
    addSwitch (list, ids::midSide, "Mid / side");
    addSwitch (list, ids::listen, "Sidechain listen");
    addChoice (list, ids::model, "Model", { "Clean", "Glue", "Punch", "Vintage", "Opto", "FET", "VCA" });
    // The list holds unique pointers, which cannot be copied, so they are moved into the layout.
    return { std::make_move_iterator (list.begin()), std::make_move_iterator (list.end()) };
}

// The order has to match the slots enum entry for entry. Two swapped ids would still compile and
// pass the lookup, but each parameter would then drive the other's setting. Too few ids would also
// compile and leave null names at the end.
ParameterValues::ParameterValues (juce::AudioProcessorValueTreeState& state)
{
    // The ids in host order, one per slot.
    static constexpr std::array<const char*, slots::count> order {
        ids::threshold, ids::ratio,      ids::knee,        ids::attack,      ids::release,
        ids::makeup,    ids::lookahead,  ids::sidechainHP, ids::sidechainLP, ids::bandFrequency,
        ids::mode,      ids::detector,   ids::external,    ids::bypass,      ids::mix,
        ids::output,    ids::stereoLink, ids::slope,       ids::midSide,     ids::listen,
        ids::model
    };
    for (std::size_t slot = 0; slot < slots::count; ++slot)
        sources[slot] = lookUp (state, order[slot]);
}

RawSettings ParameterValues::read() const noexcept
{
    return plugin::rawValues (sources);
}

// Depends on nothing but its arguments, so all settings come from the same reading of the
// parameters.
dsp::CompressorEngine::Parameters settingsFrom (const RawSettings& values, bool hostBypass) noexcept
{
    dsp::CompressorEngine::Parameters settings;
    // The last index of the four modes, as 6 below is that of the seven models. Adding a choice to
    // the layout means raising its limit here, or the new choice would be held to the one before
    // it.
    settings.mode = choiceOf (values[slots::mode], 3);
    settings.model = choiceOf (values[slots::model], 6);
    // The parameter's index is not passed on: Peak becomes 0 and RMS becomes the engine's own
    // constant.
    settings.detector = plugin::isOn (values[slots::detector]) ? dsp::CompressorEngine::rmsDetector : 0;
    settings.threshold = values[slots::threshold];
    settings.ratio = values[slots::ratio];
    settings.knee = values[slots::knee];
    settings.attack = values[slots::attack];
    settings.release = values[slots::release];
    settings.makeup = values[slots::makeup];
    settings.lookahead = values[slots::lookahead];
    settings.sidechainHP = values[slots::sidechainHP];
    settings.sidechainLP = values[slots::sidechainLP];
    settings.bandFrequency = values[slots::bandFrequency];
    settings.external = plugin::isOn (values[slots::external]);
    settings.bypass = plugin::isOn (values[slots::bypass]) || hostBypass;
    // The parameter is a percentage and the engine takes a fraction, so 75 % becomes 0.75. The
    // stereo link is scaled the same way.
    settings.mix = values[slots::mix] / 100.0;
    settings.output = values[slots::output];
    settings.stereoLink = values[slots::stereoLink] / 100.0;
    const float slope = values[slots::slope];
    // Rounds to the nearest stage: 12 dB/oct gives 2, 48 gives 8, and 20 gives 3.33 and so 3. A
    // value that is not finite cannot be cast to int and falls back to one stage.
    settings.slope =
        std::isfinite (slope) ? static_cast<int> (juce::jlimit (1.0f, 8.0f, std::round (slope / 6.0f))) : 1;
    settings.midSide = plugin::isOn (values[slots::midSide]);
    settings.listen = plugin::isOn (values[slots::listen]);
    // A fixed limit rather than a parameter, set on every call because the settings start out with
    // the engine's defaults.
    settings.upwardRange = upwardCeilingDb;
    return settings;
}
} // namespace corvane::compressor
