/*
 * Defines the brass instrument's parameters, the names they offer and the list of values a preset
 * stores. Host ids come from the parameterIds table, indexed by the Parameter enum, so the table,
 * the enum and the order of registration have to change together. The name lists double as choice
 * texts, and their positions are the indices that the playing code uses for sources, articulations
 * and halls.
 */
#include "instruments/brass/BrassParameters.h"

#include "instrument/melodic/Processor.h"
#include "instruments/brass/EffectRack.h"
#include "plugin/parameters/ParameterBuilders.h"

#include <algorithm>

namespace corvane::brass
{
// Built on the first call and kept until the program ends, so the returned reference stays valid.
const std::vector<std::string>& sourceNames()
{
    static const std::vector<std::string> names { "Trumpet", "Trombone", "French Horn", "Tuba" };
    return names;
}

const std::vector<std::string>& articulationNames()
{
    static const std::vector<std::string> names { "Sustain", "Staccato", "Marcato", "Legato",
                                                  "Fall",    "Rise",     "Mute" };
    return names;
}

juce::StringArray hallNames()
{
    return { "Concert Hall", "Chamber", "Cathedral", "Studio", "Scoring Stage" };
}

namespace
{
// The enum value is the index into the id table; an entry inserted in only one of them would
// register later parameters under the wrong ids.
void addPercent (plugin::Base::ParameterList& layout, Parameter id, const juce::String& name,
                 float defaultValue, const juce::String& label = {})
{
    plugin::addFloatParameter (layout, parameterIds[(std::size_t) id], name, 0.0f, 100.0f, defaultValue,
                               label, 1.0f, 1.0f);
}

void addSwitch (plugin::Base::ParameterList& layout, Parameter id, const juce::String& name, bool on)
{
    plugin::addSwitch (layout, parameterIds[(std::size_t) id], name, on);
}

juce::StringArray textsOf (const std::vector<std::string>& names)
{
    juce::StringArray texts;
    for (const auto& name : names)
        texts.add (name);
    return texts;
}
} // namespace

// Registration follows parameterIds from focus to hall.
void addParameters (plugin::Base::ParameterList& layout)
{
    plugin::addChoice (layout, parameterIds[focus], "Focus instrument", textsOf (sourceNames()), 0);
    addPercent (layout, layer1, "Trumpet blend", 100.0f, "%");
    addPercent (layout, layer2, "Trombone blend", 100.0f, "%");
    addPercent (layout, layer3, "Horn blend", 100.0f, "%");
    addPercent (layout, layer4, "Tuba blend", 100.0f, "%");
    addPercent (layout, dynamics, "Dynamics", 50.0f);
    addPercent (layout, expression, "Expression", 100.0f);
    addPercent (layout, attack, "Attack", 50.0f);
    addPercent (layout, release, "Release", 50.0f);
    plugin::addChoice (layout, parameterIds[articulation], "Articulation", textsOf (articulationNames()), 0);
    addSwitch (layout, keyswitches, "Keyswitches", false);
    addSwitch (layout, legato, "Legato", false);
    addSwitch (layout, roundrobin, "Round Robin", true);
    addSwitch (layout, autovibrato, "Auto Vibrato", false);
    addPercent (layout, reverb, "Reverb", 0.0f);
    addPercent (layout, width, "Width", 50.0f);
    addPercent (layout, tone, "Tone", 50.0f);
    addSwitch (layout, fxpower, "Effects", true);
    // Each round adds a switch and then its type, as the id table pairs them (fxeq, fxeqtype,
    // fxcomp and so on). The rack's stage count must not exceed the five entries of stageSwitches
    // and stageTypes.
    for (int stage = 0; stage < EffectRack::stageCount; ++stage)
    {
        const juce::String name (EffectRack::stageName (stage));
        juce::StringArray types;
        for (int type = 0; type < EffectRack::typeCount (stage); ++type)
            types.add (EffectRack::typeName (stage, type));
        addSwitch (layout, stageSwitches[(std::size_t) stage], name + " on", false);
        plugin::addChoice (layout, parameterIds[(std::size_t) stageTypes[(std::size_t) stage]],
                           name + " type", types, 0);
    }
    const auto halls = hallNames();
    // The first hall's name is also the name of the parameter itself, so reordering the halls
    // would rename it.
    plugin::addChoice (layout, parameterIds[hall], halls[0], halls, 0);
}

const std::vector<juce::String>& presetValueKeys()
{
    static const std::vector<juce::String> keys = []
    {
        std::vector<juce::String> list;
        // Two keys per source, switch before gain, give the first eight entries.
        for (std::size_t s = 0; s < (std::size_t) sourceCount; ++s)
        {
            list.push_back (melodic::sourceEnabledId (s));
            list.push_back (melodic::sourceGainId (s));
        }
        // Starts at 1 because focus has index 0 and goes last. With 4 sources that makes 8 + 28 +
        // 1 = 37 keys.
        for (std::size_t i = 1; i < parameterIds.size(); ++i)
            list.push_back (parameterIds[i]);
        list.push_back (parameterIds[focus]);
        return list;
    }();
    return keys;
}

NoteRange focusRange (int focusIndex)
{
    // One range per source, in the order of sourceNames. Clamping makes -1 read as the first
    // range, 54 to 84, and 9 as the last, 29 to 62.
    static constexpr NoteRange ranges[sourceCount] = { { 54, 84 }, { 34, 65 }, { 33, 77 }, { 29, 62 } };
    return ranges[std::clamp (focusIndex, 0, sourceCount - 1)];
}
} // namespace corvane::brass
