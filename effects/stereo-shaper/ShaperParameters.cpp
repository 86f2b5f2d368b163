/*
 * Declares the shaper's parameters and turns their live values into the engine's settings. The
 * layout fixes the ids; the references look up each id once, and every later read goes straight
 * through the stored atomics. The same id strings appear in both places and must be changed
 * together.
 */
#include "effects/stereo-shaper/ShaperParameters.h"

#include "plugin/parameters/ParameterBuilders.h"

#include <algorithm>
#include <cmath>

namespace corvane::shaper
{
plugin::Base::ParameterList buildLayout()
{
    plugin::Base::ParameterList list;
    const auto number = [&list] (const char* id, const char* name, float minimum, float maximum, float step,
                                 float defaultValue, const juce::String& unit, float skew)
    {
        // A step of 1 shows whole numbers, as in "120 Hz", and finer steps show one decimal, as in
        // "120.0 %". Parsing reads the leading number, so the unit may stay in the typed text.
        const int decimals = step >= 1.0f ? 0 : 1;
        plugin::addFloatParameter (
            list, id, name, minimum, maximum, defaultValue, unit, skew, step,
            juce::AudioParameterFloatAttributes()
                .withStringFromValueFunction ([decimals, unit] (float value, int)
                                              { return juce::String (value, decimals) + " " + unit; })
                .withValueFromStringFunction ([] (const juce::String& text)
                                              { return text.trimStart().getFloatValue(); }));
    };
    number ("width", "Width", 0.0f, 200.0f, 0.1f, 120.0f, "%", 1.0f);
    plugin::addChoice (list, "mode", "Mode", { "Stereo", "Mid-Side", "Sides Only" }, 0);
    number ("balance", "Balance", -24.0f, 24.0f, 0.1f, 0.0f, "dB", 1.0f);
    number ("focus", "Low-end crossover", 20.0f, 500.0f, 1.0f, 120.0f, "Hz", 0.35f);
    plugin::addSwitch (list, "lowEnd", "Low End", false);
    number ("output", "Output", -24.0f, 12.0f, 0.1f, 0.0f, "dB", 1.0f);
    plugin::addSwitch (list, "active", "Output active", true);
    plugin::addSwitch (list, "monoCheck", "Mono Check", false);
    plugin::addSwitch (list, "stereoise", "Stereoise", false);
    return list;
}

namespace
{
const std::atomic<float>* find (const juce::AudioProcessorValueTreeState& state, const char* id)
{
    auto* value = state.getRawParameterValue (id);
    jassert (value != nullptr);
    return value;
}

float load (const std::atomic<float>* value) noexcept
{
    // Relaxed order suffices for one value, but a read that overlaps several changes can combine
    // old and new ones.
    return value->load (std::memory_order_relaxed);
}

bool isOn (const std::atomic<float>* value) noexcept
{
    return load (value) > 0.5f;
}
} // namespace

// Keeps pointers into the state, so the state must outlive this object.
ParameterRefs::ParameterRefs (const juce::AudioProcessorValueTreeState& state)
    : width (find (state, "width"))
    , mode (find (state, "mode"))
    , balance (find (state, "balance"))
    , focus (find (state, "focus"))
    , lowEnd (find (state, "lowEnd"))
    , output (find (state, "output"))
    , active (find (state, "active"))
    , monoCheck (find (state, "monoCheck"))
    , stereoise (find (state, "stereoise"))
{
}

Settings ParameterRefs::read() const noexcept
{
    Settings s;
    s.width = load (width) * 0.01f;
    const float rawMode = load (mode);
    // Clamping before the cast keeps the float within integer range, and NaN is caught first
    // because a clamp would let it through. A raw 7 becomes 2, and -3 becomes 0. Mode 3 can come
    // only from the stereoise switch below.
    s.mode =
        std::isfinite (rawMode) ? std::clamp ((std::int32_t) std::clamp (rawMode, -8.0f, 8.0f), 0, 2) : 0;
    if (isOn (stereoise))
        s.mode = 3;
    s.balance = load (balance);
    s.focus = load (focus);
    s.lowEnd = isOn (lowEnd);
    s.output = load (output);
    s.active = isOn (active);
    s.monoCheck = isOn (monoCheck);
    return s;
}
} // namespace corvane::shaper
