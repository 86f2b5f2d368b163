/*
 * Builds the parameter list that the processor hands to its base class: the floats from one table,
 * then the algorithm choice and the two switches. Ranges and defaults are in the units a user
 * sees, so feedback and mix run in percent here and become fractions only in the processor's
 * makeSettings.
 */
#include "effects/shimmer/ShimmerParameters.h"

#include "plugin/parameters/ParameterBuilders.h"

namespace corvane::shimmer
{
const juce::StringArray& algorithmNames()
{
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid. The order must follow the Algorithm enum, because the stored index is cast straight
    // to it.
    static const juce::StringArray names { "Shimmer", "Octave", "Fifth", "Air", "Reverse" };
    return names;
}

plugin::Base::ParameterList layout()
{
    struct FloatSpec
    {
        const char* id;
        const char* name;
        float minimum, maximum, defaultValue;
        bool geometric;
    };
    static const FloatSpec floats[] = {
        { ids::interval, "Pitch interval", -12.0f, 12.0f, 12.0f, false },
        { ids::feedback, "Feedback", 0.0f, 85.0f, 45.0f, false },
        { ids::mix, "Mix", 0.0f, 100.0f, 40.0f, false },
        { ids::decay, "Decay", 0.1f, 8.0f, 4.0f, false },
        { ids::lowCut, "Low cut", 20.0f, 1000.0f, 120.0f, true },
        { ids::highCut, "High cut", 1000.0f, 20000.0f, 12000.0f, true },
        { ids::damping, "Damping", 0.0f, 1.0f, 0.35f, false },
        { ids::rate, "Rate", 0.02f, 5.0f, 0.25f, false },
        { ids::depth, "Depth", 0.0f, 1.0f, 0.2f, false },
        { ids::diffusion, "Diffusion", 0.0f, 1.0f, 0.65f, false },
        { ids::output, "Level", -18.0f, 6.0f, 0.0f, false },
    };
    plugin::Base::ParameterList list;
    // List order is table order. Only the two cuts take a geometric skew, their ranges spanning
    // ratios of 50 and 20; the other rows pass 1.
    for (const auto& spec : floats)
        plugin::addFloatParameter (
            list, spec.id, spec.name, spec.minimum, spec.maximum, spec.defaultValue, "",
            spec.geometric ? plugin::geometricSkew (spec.minimum, spec.maximum) : 1.0f);
    // Hosts and saved automation know the choice by version hint 2.
    plugin::addChoice (list, ids::algorithm, "Algorithm", algorithmNames(), 0, 2);
    plugin::addSwitch (list, ids::modulation, "Modulation", true);
    plugin::addSwitch (list, ids::bypass, "Bypass", false);
    return list;
}
} // namespace corvane::shimmer
