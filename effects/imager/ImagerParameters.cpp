/*
 * Declares the plug-in's parameters and the naming scheme for those that exist once per band or
 * crossover. The processor looks its values up by the same ids, so a renamed stem must change in
 * both places.
 */
#include "effects/imager/ImagerParameters.h"

#include "plugin/parameters/ParameterBuilders.h"

namespace corvane::imager
{
const juce::StringArray& bandNames()
{
    static const juce::StringArray names { "Low", "Low-Mid", "High-Mid", "High" };
    return names;
}

juce::String bandId (const char* stem, int index)
{
    return juce::String (stem) + juce::String (index + 1);
}

plugin::Base::ParameterList layout()
{
    plugin::Base::ParameterList list;
    // The choice order has to follow the Mode enum, since the processor casts the chosen index
    // straight to the engine's mode.
    plugin::addChoice (list, "mode", "Mode", { "Multi-Band", "Tilt", "Mid / Side", "Pan Law" }, 0);
    for (int b = 0; b < bandNames().size(); ++b)
        plugin::addFloatParameter (list, bandId ("width", b), bandNames()[b] + " width", -200.0f, 200.0f,
                                   100.0f, "%");
    for (const char* stem : { "solo", "link" })
        for (int b = 0; b < bandNames().size(); ++b)
            plugin::addSwitch (list, bandId (stem, b), bandNames()[b] + " " + stem, false);
    // Neighbouring ranges overlap, so a user can set low to 400 Hz and mid to 300 Hz; the engine
    // then runs the mid one at 480 Hz. The defaults equal those of ImagerSettings.
    const struct
    {
        const char* name;
        float minimum, maximum, defaultValue;
    } crossovers[] = { { "Low crossover", 40.0f, 400.0f, 120.0f },
                       { "Mid crossover", 300.0f, 4000.0f, 1200.0f },
                       { "High crossover", 2000.0f, 16000.0f, 8000.0f } };
    for (int k = 0; k < 3; ++k)
        plugin::addFloatParameter (list, bandId ("xover", k), crossovers[k].name, crossovers[k].minimum,
                                   crossovers[k].maximum, crossovers[k].defaultValue, "Hz", 0.5f);
    plugin::addFloatParameter (list, "output", "Output", -24.0f, 12.0f, 0.0f, "dB");
    plugin::addSwitch (list, "monoCheck", "Mono check", false);
    plugin::addChoice (list, "scope", "Scope view", { "Lissajous", "Polar", "L / R" }, 0);
    plugin::addSwitch (list, "bypass", "Bypass", false);
    return list;
}
} // namespace corvane::imager
