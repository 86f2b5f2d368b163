/*
 * Defines the winds parameters and the name lists behind their choices. The choice parameters take
 * their texts from the name functions, so a parameter's value is an index into those lists, which
 * the processor later uses to pick a source, articulation or hall. The same id array drives both
 * the registration here and the list of values a preset stores.
 */
#include "instruments/winds/WindsParameters.h"

#include "instrument/melodic/Processor.h"
#include "plugin/parameters/ParameterBuilders.h"

namespace corvane::winds
{
const std::vector<std::string>& sourceNames()
{
    static const std::vector<std::string> names { "Flute", "Clarinet", "Oboe", "Bassoon", "Saxophone" };
    return names;
}

const std::vector<std::string>& articulationNames()
{
    static const std::vector<std::string> names { "Sustain", "Legato",  "Staccato",
                                                  "Marcato", "Flutter", "Trill" };
    return names;
}

juce::StringArray hallNames()
{
    return { "Concert Hall", "Chamber", "Cathedral", "Studio" };
}

namespace
{
void addPercent (plugin::Base::ParameterList& layout, Parameter id, const juce::String& name,
                 float defaultValue)
{
    plugin::addFloatParameter (layout, parameterIds[(std::size_t) id], name, 0.0f, 100.0f, defaultValue, {},
                               1.0f, 1.0f);
}

juce::StringArray textsOf (const std::vector<std::string>& names)
{
    juce::StringArray texts;
    for (const auto& name : names)
        texts.add (name);
    return texts;
}
} // namespace

void addParameters (plugin::Base::ParameterList& layout)
{
    // Entry order carries meaning: the chosen index becomes the bit of the source that sounds, and
    // the gain and switch ids count sources the same way.
    plugin::addChoice (layout, parameterIds[instrument], "Instrument", textsOf (sourceNames()), 0);
    addPercent (layout, breath, "Breath", 50.0f);
    addPercent (layout, expression, "Expression", 100.0f);
    addPercent (layout, vibrato, "Vibrato", 0.0f);
    addPercent (layout, air, "Air", 0.0f);
    addPercent (layout, attack, "Attack", 50.0f);
    addPercent (layout, release, "Release", 50.0f);
    plugin::addChoice (layout, parameterIds[articulation], "Articulation", textsOf (articulationNames()), 0);
    // The parameter's display name is the first hall, "Concert Hall", so reordering the halls
    // would rename it as well.
    const auto halls = hallNames();
    plugin::addChoice (layout, parameterIds[hall], halls[0], halls, 0);
    addPercent (layout, spacehall, "Hall", 0.0f);
    addPercent (layout, spaceroom, "Room", 0.0f);
    addPercent (layout, spacedelay, "Delay", 0.0f);
    addPercent (layout, spacemix, "Mix", 100.0f);
}

const std::vector<juce::String>& presetValueKeys()
{
    // Built on the first call and shared afterwards. Two keys for each of five sources come first,
    // switch before gain, then the thirteen winds ids, 23 in all.
    static const std::vector<juce::String> keys = []
    {
        std::vector<juce::String> list;
        for (std::size_t s = 0; s < (std::size_t) sourceCount; ++s)
        {
            list.push_back (melodic::sourceEnabledId (s));
            list.push_back (melodic::sourceGainId (s));
        }
        for (const auto* id : parameterIds)
            list.push_back (id);
        return list;
    }();
    return keys;
}
} // namespace corvane::winds
