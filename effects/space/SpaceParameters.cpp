/*
 * Builds the module's parameter list from one table of numeric ranges, then appends the algorithm
 * choice and the switches. The processor's constructor hands the list to its base class, and the
 * editor uses algorithmNames() again to match button labels to choice indexes.
 */
#include "effects/space/SpaceParameters.h"

#include "plugin/parameters/ParameterBuilders.h"

#include <cmath>

namespace corvane::space
{
const juce::StringArray& algorithmNames()
{
    // The position is the parameter's value: makeSettings() limits it to 0 to 4 and
    // getTailLengthSeconds() tests for index 4, so adding or moving a name means changing both.
    static const juce::StringArray names { "Hall", "Room", "Plate", "Chamber", "Infinite" };
    return names;
}

float geometricSkew (float minimum, float maximum)
{
    // For 20 to 1000 the mean is about 141.4, which lies 0.124 of the way up the range, so the
    // skew is log 0.5 / log 0.124, about 0.33. The minimum must be above 0 and below the maximum:
    // from 0 the mean is 0 too and the skew collapses to 0.
    const float mean = std::sqrt (minimum * maximum);
    return std::log (0.5f) / std::log ((mean - minimum) / (maximum - minimum));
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
        { ids::size, "Size", 0.0f, 100.0f, 78.0f, false },
        { ids::predelay, "Predelay", 0.0f, 250.0f, 32.0f, false },
        { ids::width, "Width", 0.0f, 200.0f, 135.0f, false },
        { ids::damping, "Damping", 1000.0f, 20000.0f, 4200.0f, true },
        { ids::brightness, "Brightness", 0.0f, 100.0f, 28.0f, false },
        { ids::diffusion, "Diffusion", 0.0f, 100.0f, 72.0f, false },
        { ids::early, "Early", -60.0f, 6.0f, -6.0f, false },
        { ids::late, "Late", -60.0f, 6.0f, 0.0f, false },
        { ids::mix, "Mix", 0.0f, 100.0f, 28.0f, false },
        { ids::output, "Output", -18.0f, 6.0f, 0.0f, false },
        { ids::lowHz, "Low cut frequency", 20.0f, 1000.0f, 20.0f, true },
        { ids::highHz, "High cut frequency", 1000.0f, 20000.0f, 20000.0f, true },
        { ids::listenerX, "Listener X", 0.0f, 100.0f, 50.0f, false },
        { ids::listenerY, "Listener Y", 0.0f, 100.0f, 50.0f, false },
    };
    plugin::Base::ParameterList list;
    for (const auto& spec : floats)
        plugin::addFloatParameter (list, spec.id, spec.name, spec.minimum, spec.maximum, spec.defaultValue,
                                   "", spec.geometric ? geometricSkew (spec.minimum, spec.maximum) : 1.0f);
    plugin::addChoice (list, ids::algorithm, "Algorithm", algorithmNames(), 0);
    plugin::addSwitch (list, ids::lowCut, "Low cut", false);
    plugin::addSwitch (list, ids::highCut, "High cut", false);
    plugin::addSwitch (list, ids::bypass, "Bypass", false);
    return list;
}
} // namespace corvane::space
