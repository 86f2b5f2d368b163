/*
 * Builds the list that the Processor constructor hands to its base; ranges are in user units, so
 * readSettings divides depth and mix by 100.
 */
#include "effects/filter/FilterParameters.h"

#include "plugin/parameters/ParameterBuilders.h"

#include <cmath>

namespace corvane::filter
{
float cutoffSkew()
{
    // In a range of 20 to 20000 Hz, 1000 Hz lies at 980 / 19980, about 0.049; raised to this skew,
    // about 0.23, that gives 0.5. Changing the range in layout needs new numbers here.
    return (float) (std::log (0.5) / std::log (980.0 / 19980.0));
}

plugin::Base::ParameterList layout()
{
    plugin::Base::ParameterList list;
    plugin::addFloatParameter (list, ids::cutoff, "Cutoff", 20.0f, 20000.0f, 2400.0f, "Hz", cutoffSkew(),
                               0.0f);
    plugin::addFloatParameter (list, ids::resonance, "Resonance", 0.5f, 4.0f, 0.7f, "Q", 1.0f, 0.0f);
    plugin::addFloatParameter (list, ids::depth, "Depth", 0.0f, 100.0f, 0.0f, {}, 1.0f, 0.01f);
    plugin::addFloatParameter (list, ids::mix, "Mix", 0.0f, 100.0f, 100.0f, {}, 1.0f, 0.01f);
    // A choice reaches the engine as its index, so the names must keep the order of the numbers in
    // FilterSettings.
    plugin::addChoice (list, ids::type, "Type",
                       { "Low Pass", "High Pass", "Band Pass", "Notch", "Peak", "All Pass" }, 0);
    plugin::addChoice (list, ids::slope, "Slope", { "12 dB/oct", "24 dB/oct" }, 1);
    plugin::addChoice (list, ids::modulation, "Modulation", { "Off", "LFO", "Env", "Follow" }, 0);
    plugin::addChoice (list, ids::division, "Rate", { "1/16", "1/8", "1/4", "1/2", "1 bar" }, 2);
    plugin::addSwitch (list, ids::bypass, "Bypass", false);
    plugin::addSwitch (list, ids::modEnabled, "Modulation enabled", true);
    plugin::addChoice (list, ids::routing, "Routing", { "Main", "Parallel" }, 0);
    return list;
}
} // namespace corvane::filter
