/*
 * Holds the names and the host parameters of the choir. The ids and their order come from
 * parameterIds, and the enum indexes them, so the additions here follow the same order. The name
 * lists also set the choice values and the register numbers used elsewhere.
 */
#include "instruments/choir/ChoirParameters.h"

#include "plugin/parameters/ParameterBuilders.h"

namespace corvane::choir
{
const std::vector<std::string>& articulationNames()
{
    // Static, because callers receive a reference that must outlive the call.
    static const std::vector<std::string> names { "Sustain", "Legato", "Staccato", "Marcato", "Phrase" };
    return names;
}

juce::StringArray spaceNames()
{
    return { "Studio", "Chamber", "Concert Hall", "Grand Hall" };
}

const std::array<const char*, registerCount>& registerNames()
{
    static constexpr std::array<const char*, registerCount> names { "Soprano", "Alto", "Tenor", "Bass" };
    return names;
}

// Only the beginning counts: "tenor 2" gives 2, while a name with the register further back gives
// -1.
int registerOf (const juce::String& sourceName)
{
    for (int r = 0; r < registerCount; ++r)
        if (sourceName.startsWithIgnoreCase (registerNames()[(std::size_t) r]))
            return r;
    return -1;
}

namespace
{
void addPercent (plugin::Base::ParameterList& layout, Parameter id, const juce::String& name,
                 float defaultValue)
{
    plugin::addFloatParameter (layout, parameterIds[(std::size_t) id], name, 0.0f, 100.0f, defaultValue, "%",
                               1.0f, 0.1f);
}
} // namespace

void addParameters (plugin::Base::ParameterList& layout)
{
    juce::StringArray articulations;
    for (const auto& name : articulationNames())
        articulations.add (name);
    plugin::addChoice (layout, parameterIds[articulation], "Articulation", articulations, 0);
    addPercent (layout, dynamics, "Dynamics", 100.0f);
    addPercent (layout, vibrato, "Vibrato", 0.0f);
    addPercent (layout, humanize, "Humanize", 0.0f);
    // The default is the top of the range, where envelopeFor keeps the articulation's own release;
    // any setting below 1999.5 ms replaces it.
    plugin::addFloatParameter (layout, parameterIds[release], "Release", 20.0f, 2000.0f, 2000.0f, "ms", 0.5f,
                               1.0f);
    addPercent (layout, hall, "Hall", 0.0f);
    addPercent (layout, room, "Room", 0.0f);
    addPercent (layout, delay, "Delay", 0.0f);
    addPercent (layout, mix, "Mix", 100.0f);
    // Index 3 makes Grand Hall the default.
    plugin::addChoice (layout, parameterIds[spacetype], "Space", spaceNames(), 3);
}

const std::vector<juce::String>& presetValueKeys()
{
    static const std::vector<juce::String> keys (parameterIds.begin(), parameterIds.end());
    return keys;
}
} // namespace corvane::choir
