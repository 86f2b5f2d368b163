/*
 * Builds the plug-in's parameter list from constant tables of ranges, defaults and labels.
 * makeParameters() walks the tables with two local helpers that append to one list, so the order
 * of the loops and calls is the order of the parameters. GainProcessor's constructor hands the
 * result to its base and then looks each id up again.
 */
#include "effects/gain/GainParameters.h"

namespace corvane::gain
{
namespace
{
struct FloatSpec
{
    const char* id;
    const char* name;
    // In plain units. A skew above 1 gives the upper end more travel: gain's 2.5 puts 0 dB at (60
    // / 72)^2.5, about 0.63 of the way along, and the halfway point near -5.4 dB.
    float minimum, maximum, interval, skew, defaultValue;
    const char* label;
};

struct SwitchSpec
{
    const char* id;
    const char* name;
};
} // namespace

plugin::Base::ParameterList makeParameters()
{
    // Host order: gain, pan and bypass first, then the utility section.
    static const FloatSpec leading[] = {
        { ids::gain, "Gain", -60.0f, 12.0f, 0.01f, 2.5f, 0.0f, "dB" },
        { ids::pan, "Pan", -1.0f, 1.0f, 0.001f, 1.0f, 0.0f, "" },
    };
    static const FloatSpec utility[] = {
        { ids::inputTrim, "Input trim", -24.0f, 24.0f, 0.01f, 1.0f, 0.0f, "dB" },
        { ids::outputTrim, "Output trim", -24.0f, 24.0f, 0.01f, 1.0f, 0.0f, "dB" },
        { ids::balance, "Balance", -1.0f, 1.0f, 0.001f, 1.0f, 0.0f, "" },
        { ids::width, "Stereo width", 0.0f, 200.0f, 0.01f, 1.0f, 100.0f, "%" },
    };
    static const SwitchSpec switches[] = {
        { ids::mono, "Mono" },
        { ids::invertL, "Invert left" },
        { ids::invertR, "Invert right" },
        { ids::swap, "Swap left and right" },
    };

    plugin::Base::ParameterList list;
    const auto addFloat = [&list] (const FloatSpec& spec)
    {
        list.push_back (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { spec.id, 1 }, spec.name,
            juce::NormalisableRange<float> (spec.minimum, spec.maximum, spec.interval, spec.skew),
            spec.defaultValue, juce::AudioParameterFloatAttributes().withLabel (spec.label)));
    };
    // Takes id and name apart rather than a SwitchSpec, so that bypass can go in between the two
    // float tables. Every switch starts off.
    const auto addSwitch = [&list] (const char* id, const char* name) {
        list.push_back (
            std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, 1 }, name, false));
    };

    for (const auto& spec : leading)
        addFloat (spec);
    addSwitch (ids::bypass, "Bypass");
    for (const auto& spec : utility)
        addFloat (spec);
    for (const auto& spec : switches)
        addSwitch (spec.id, spec.name);
    return list;
}
} // namespace corvane::gain
