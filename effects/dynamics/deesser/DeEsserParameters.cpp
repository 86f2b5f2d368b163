/*
 * Defines the de-esser's parameters, their text in both directions, and the step from raw values
 * to Settings. makeDeEsserParameters builds the list for the tree; ParameterValues then binds to
 * that tree by the same ids, and read() gathers the current values into one Settings. An id
 * therefore has to match in the table, the text functions and the binding.
 */
#include "effects/dynamics/deesser/DeEsserParameters.h"

#include "plugin/parameters/ParameterBuilders.h"
#include "plugin/parameters/ParameterRows.h"

namespace corvane::deesser
{
namespace
{
using Row = plugin::FloatRow;

// The columns after the name are minimum, maximum, default, skew and unit. Range is kept as a
// positive amount from 0 to 24, and just its text carries a minus sign.
constexpr Row rows[] = {
    { "frequency", "Frequency", 1000.0f, 16000.0f, 6200.0f, 0.4f, "Hz" },
    { "q", "Q", 0.5f, 10.0f, 3.0f, 1.0f, "" },
    { "attack", "Attack", 0.0f, 100.0f, 1.0f, 0.3f, "ms" },
    { "release", "Release", 0.0f, 1000.0f, 80.0f, 0.3f, "ms" },
    { "threshold", "Threshold", -80.0f, 0.0f, -24.0f, 1.0f, "dB" },
    { "range", "Range", 0.0f, 24.0f, 6.0f, 1.0f, "dB" },
    { "intensity", "Intensity", 0.0f, 100.0f, 100.0f, 1.0f, "%" },
    { "mix", "Mix", 0.0f, 100.0f, 100.0f, 1.0f, "%" },
    { "trim", "Output Trim", -24.0f, 24.0f, 0.0f, 1.0f, "dB" },
};

using plugin::rawValue;
} // namespace

juce::String deesserValueText (const juce::String& id, float value, const juce::String& unit)
{
    // Frequency ignores its unit and shows kHz: 6200 gives "6.20 kHz".
    if (id == "frequency")
        return juce::String (value / 1000.0f, 2) + " kHz";
    // Adding 0 turns the negated 0 into a plain one, so no "-0.0" shows.
    const float shown = id == "range" ? -value + 0.0f : value;
    // A range of 6 shows as "-6.0 dB". Q has no unit, and the check keeps a trailing space off its
    // text.
    return juce::String (shown, 1) + (unit.isEmpty() ? juce::String() : " " + unit);
}

float deesserValueFromText (const juce::String& id, const juce::String& text)
{
    // Reads the number at the start and ignores what follows, so "6.2 kHz" gives 6.2 and is scaled
    // to 6200, while a plain "6200" is taken as Hz.
    const float number = text.getFloatValue();
    if (id == "frequency" && text.containsIgnoreCase ("khz"))
        return number * 1000.0f;
    // Undoes the minus sign of the shown text: "-6.0 dB" and "6" both give 6.
    return id == "range" ? std::abs (number) : number;
}

plugin::Base::ParameterList makeDeEsserParameters()
{
    plugin::Base::ParameterList list;
    for (const auto& row : rows)
    {
        // Copied into strings that the lambdas capture by value, because the lambdas live on in
        // the parameter after this loop ends.
        const juce::String id (row.id), unit (row.unit);
        const auto attributes =
            juce::AudioParameterFloatAttributes()
                .withStringFromValueFunction ([id, unit] (float value, int)
                                              { return deesserValueText (id, value, unit); })
                .withValueFromStringFunction ([id] (const juce::String& text)
                                              { return deesserValueFromText (id, text); });
        plugin::addFloatParameter (list, row.id, row.name, row.minimum, row.maximum, row.defaultValue,
                                   row.unit, row.skew, 0.01f, attributes);
    }
    // The order of the names matters, as read() turns the index of these choices into a bool.
    plugin::addChoice (list, "mode", "Detection mode", { "Split Band", "Wide Band" }, 0);
    plugin::addChoice (list, "detector", "Detector Type", { "Sibilant", "Level" }, 0);
    plugin::addChoice (list, "filter", "Filter Type", { "Bell", "High Pass" }, 0);
    plugin::addSwitch (list, "bypass", "Bypass", false);
    return list;
}

ParameterValues::ParameterValues (juce::AudioProcessorValueTreeState& tree)
{
    // Looked up by name once, here, so that read() needs no search in the tree.
    plugin::bindRawParameters (tree, { { &frequency, "frequency" },
                                       { &q, "q" },
                                       { &attack, "attack" },
                                       { &release, "release" },
                                       { &threshold, "threshold" },
                                       { &range, "range" },
                                       { &intensity, "intensity" },
                                       { &mix, "mix" },
                                       { &trim, "trim" },
                                       { &mode, "mode" },
                                       { &detector, "detector" },
                                       { &filter, "filter" },
                                       { &bypass, "bypass" } });
}

Settings ParameterValues::read() const noexcept
{
    Settings s;
    s.frequency = rawValue (frequency);
    s.q = rawValue (q);
    s.attack = rawValue (attack);
    s.release = rawValue (release);
    s.threshold = rawValue (threshold);
    s.range = rawValue (range);
    // Percentages become fractions, so 100 gives 1.0.
    s.intensity = rawValue (intensity) * 0.01;
    s.mix = rawValue (mix) * 0.01;
    s.trim = rawValue (trim);
    s.wideBand = plugin::isOn (rawValue (mode));
    // The test is the other way round from the two beside it, because "Sibilant" is the first
    // choice, index 0, while "Wide Band" and "High Pass" are index 1.
    s.sibilantDetector = rawValue (detector) < 0.5f;
    s.highPassFilter = plugin::isOn (rawValue (filter));
    return s;
}
} // namespace corvane::deesser
