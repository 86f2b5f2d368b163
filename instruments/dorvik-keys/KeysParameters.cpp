/*
 * Adds the nine keyboard macros to a parameter list: eight continuous ones that share one way of
 * showing and reading text, then a three-way mode choice. Attack and release get a skewed range,
 * so short times take up more of the control's travel than long ones.
 */
#include "instruments/dorvik-keys/KeysParameters.h"

#include "plugin/parameters/ParameterBuilders.h"

#include <cmath>

namespace corvane::keys
{
namespace
{
/** A macro shown as "12.5 %" or "380.0 ms", read back from the typed number alone. */
void addMacro (plugin::Base::ParameterList& layout, const juce::String& id, const juce::String& name,
               float maximum, float step, float defaultValue, const juce::String& unit, float skew = 1.0f)
{
    // Reading stops after the leading number, so "380.0 ms" gives 380, and text that starts with
    // no number gives 0.
    plugin::addFloatParameter (
        layout, id, name, 0.0f, maximum, defaultValue, unit, skew, step,
        juce::AudioParameterFloatAttributes()
            .withStringFromValueFunction ([unit] (float value, int)
                                          { return plugin::unitValueText (value, unit); })
            .withValueFromStringFunction ([] (const juce::String& text)
                                          { return text.trimStart().getFloatValue(); }));
}

/** The skew that puts centre at the middle of a range starting at 0. */
float centreSkew (float centre, float maximum)
{
    // A JUCE range maps a value to (value / maximum) raised to the skew; this solves that for 0.5.
    // Centre must lie above 0 and below maximum. For 100 of 2000, ln 0.5 / ln 0.05 is about 0.231.
    return (float) (std::log (0.5) / std::log ((double) centre / (double) maximum));
}
} // namespace

void appendParameters (plugin::Base::ParameterList& layout)
{
    addMacro (layout, ids::warmth, "Warmth", 100.0f, 0.01f, 0.0f, "%");
    addMacro (layout, ids::wood, "Wood", 100.0f, 0.01f, 0.0f, "%");
    addMacro (layout, ids::motion, "Motion", 100.0f, 0.01f, 0.0f, "%");
    addMacro (layout, ids::space, "Space", 100.0f, 0.01f, 0.0f, "%");
    addMacro (layout, ids::attack, "Attack", 2000.0f, 0.1f, 0.0f, "ms", centreSkew (100.0f, 2000.0f));
    addMacro (layout, ids::tone, "Tone", 100.0f, 0.01f, 50.0f, "%");
    addMacro (layout, ids::release, "Release", 5000.0f, 0.1f, 50.0f, "ms", centreSkew (250.0f, 5000.0f));
    addMacro (layout, ids::blend, "Pure/Dream", 100.0f, 0.01f, 50.0f, "%");
    plugin::addChoice (layout, ids::mode, "Mode", { "Acoustic", "Electric", "Hybrid" }, 1);
}
} // namespace corvane::keys
