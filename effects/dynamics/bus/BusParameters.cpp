/*
 * Builds the host's parameters from the float table and carries their raw values into the engine's
 * settings. layout() gives each float row its two text functions, and ParameterValues finds the
 * parameters again by id, so the ids must match in both places. read() then goes through the kept
 * pointers without another lookup.
 */
#include "effects/dynamics/bus/BusParameters.h"

#include "plugin/parameters/ParameterBuilders.h"

namespace corvane::bus
{
juce::String valueText (float value, const juce::String& label)
{
    if (label == "%")
        return juce::String (value * 100.0f, 1) + " %";
    if (label == ":1")
        return juce::String (value, 1) + ":1";
    if (label.isNotEmpty())
        return juce::String (value, 1) + " " + label;
    return juce::String (value, 3);
}

float valueFromText (const juce::String& text, const juce::String& label)
{
    // Parsing stops at the first character that is not part of the number, so "2.0:1" gives 2 and
    // "50 %" gives 50, then 0.5. Text without a leading number gives 0.
    const float number = text.trim().getFloatValue();
    return label == "%" ? number / 100.0f : number;
}

plugin::Base::ParameterList layout()
{
    plugin::Base::ParameterList list;
    for (const auto& row : floatRows)
    {
        // Captured by value below, because the text functions live on in the parameter after this
        // loop ends.
        const juce::String label = row.label;
        const auto attributes =
            juce::AudioParameterFloatAttributes()
                .withStringFromValueFunction ([label] (float value, int) { return valueText (value, label); })
                .withValueFromStringFunction ([label] (const juce::String& text)
                                              { return valueFromText (text, label); });
        plugin::addFloatParameter (list, row.id, row.name, row.minimum, row.maximum, row.defaultValue, label,
                                   1.0f, 0.001f, attributes);
    }
    plugin::addChoice (list, "style", "Style", { "Clean", "Warm", "Punch" }, 1);
    plugin::addSwitch (list, "bypass", "Bypass", false);
    return list;
}

ParameterValues::ParameterValues (juce::AudioProcessorValueTreeState& tree)
{
    plugin::bindRawParameters (tree, { { &threshold, "threshold" },
                                       { &ratio, "ratio" },
                                       { &glue, "glue" },
                                       { &output, "output" },
                                       { &style, "style" },
                                       { &bypass, "bypass" } });
}

GlueSettings ParameterValues::read() const noexcept
{
    const auto load = [] (const std::atomic<float>* value)
    { return value->load (std::memory_order_relaxed); };
    GlueSettings s;
    s.threshold = load (threshold);
    s.ratio = load (ratio);
    s.glue = load (glue);
    s.output = load (output);
    // Bounded before the cast so a huge raw value cannot overflow; the engine limits it again.
    const float styleValue = load (style);
    // NaN or infinity falls back to 1, the layout's default. The cast drops the fraction, so 1.9
    // gives 1, and -1 and 3 can still come out.
    s.style = std::isfinite (styleValue) ? (std::int32_t) juce::jlimit (-1.0f, 3.0f, styleValue) : 1;
    s.bypass = plugin::isOn (load (bypass));
    return s;
}
} // namespace corvane::bus
