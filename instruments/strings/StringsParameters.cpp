/*
 * Declares the strings parameters with their ranges and defaults, and supplies the name and key
 * lists that go with them. The helpers take a Parameter and look its id string up in parameterIds,
 * so the enum and that array must keep the same order. Several choice lists are also read by index
 * in the playing code, which makes their order part of the behaviour. The section, articulation
 * and preset key lists are built on first use and then shared by reference.
 */
#include "instruments/strings/StringsParameters.h"

#include "instrument/melodic/Processor.h"
#include "plugin/parameters/ParameterBuilders.h"

#include <algorithm>

namespace corvane::strings
{
const std::vector<std::string>& sectionNames()
{
    static const std::vector<std::string> names { "Violins I", "Violins II", "Violas", "Celli", "Basses" };
    return names;
}

const std::vector<std::string>& articulationNames()
{
    // The length must equal articulationCount, which bounds the index in articulationPackId.
    static const std::vector<std::string> names { "Legato",    "Sustain", "Spiccato", "Staccato",
                                                  "Pizzicato", "Tremolo", "Marcato",  "Swell" };
    return names;
}

// Out-of-range indices go to the nearest end: 2 gives "corvane.factory.strings.spiccato", -1 ends
// in "legato" and 20 in "swell".
juce::String articulationPackId (int index)
{
    const auto& names = articulationNames();
    const auto& name = names[(std::size_t) std::clamp (index, 0, articulationCount - 1)];
    return "corvane.factory.strings." + juce::String (name).toLowerCase();
}

// The length must equal patternCount, as runMotion clamps the chosen index with that constant.
juce::StringArray patternNames()
{
    return { "String Ostinato 01", "String Ostinato 02", "Driving Eighths",
             "Syncopated Pulse",   "Long Swells",        "Staccato Run" };
}

namespace
{
void addFloat (plugin::Base::ParameterList& layout, Parameter id, const juce::String& name, float low,
               float high, float defaultValue, const juce::String& label, float step = 0.1f)
{
    plugin::addFloatParameter (layout, parameterIds[(std::size_t) id], name, low, high, defaultValue, label,
                               1.0f, step);
}

void addPercent (plugin::Base::ParameterList& layout, Parameter id, const juce::String& name,
                 float defaultValue, float high = 100.0f)
{
    addFloat (layout, id, name, 0.0f, high, defaultValue, "%");
}

// The bottom of the range acts as off: beforeChunk mutes a section whose level is at or below
// -59.9 dB.
void addLevel (plugin::Base::ParameterList& layout, Parameter id, const juce::String& name)
{
    addFloat (layout, id, name, -60.0f, 6.0f, 0.0f, "dB");
}

juce::StringArray textsOf (const std::vector<std::string>& names)
{
    juce::StringArray texts;
    for (const auto& name : names)
        texts.add (name);
    return texts;
}

void addChoice (plugin::Base::ParameterList& layout, Parameter id, const juce::String& name,
                const juce::StringArray& choices, int defaultIndex)
{
    plugin::addChoice (layout, parameterIds[(std::size_t) id], name, choices, defaultIndex);
}
} // namespace

// Default indices count from 0, so the 1 for the articulation means Sustain and the 1 for the play
// mode means Section.
void addParameters (plugin::Base::ParameterList& layout)
{
    addChoice (layout, articulation, "Articulation", textsOf (articulationNames()), 1);
    addPercent (layout, expression, "Expression", 100.0f);
    addPercent (layout, vibrato, "Vibrato", 0.0f);
    addPercent (layout, bownoise, "Bow Noise", 0.0f);
    addPercent (layout, width, "Width", 100.0f, 200.0f);
    addPercent (layout, dynamics, "Dynamics", 50.0f);
    addPercent (layout, character, "Character", 50.0f);
    addPercent (layout, emotionstill, "Motion", 50.0f);
    addPercent (layout, emotionsoft, "Intensity", 50.0f);
    addChoice (layout, playmode, "Play Mode", { "Solo", "Section", "Divisi", "Stack" }, 1);
    // Must line up with voiceLimits in the playing code, where "Auto" maps to 0, meaning no limit,
    // and index 5 to 6 voices.
    addChoice (layout, voices, "Voices", { "Auto", "1", "2", "3", "4", "6", "8", "12", "16" }, 0);
    addLevel (layout, mixviolins, "Violins level");
    addLevel (layout, mixviolas, "Violas level");
    addLevel (layout, mixcelli, "Celli level");
    addLevel (layout, mixbasses, "Basses level");
    addChoice (layout, spacetype, "Space Type", { "Hall", "Room", "Delay", "Shimmer" }, 0);
    addChoice (layout, spaceroom, "Space Room",
               { "Scoring Stage", "Concert Hall", "Cathedral", "Studio", "Chamber" }, 0);
    addFloat (layout, spacepredelay, "Pre-Delay", 0.0f, 200.0f, 20.0f, "ms");
    addPercent (layout, spacesize, "Size", 50.0f);
    addPercent (layout, spacedamping, "Damping", 50.0f);
    addPercent (layout, spacemix, "Mix", 0.0f);
    plugin::addSwitch (layout, parameterIds[motionrun], "Motion Play", false);
    // The index is used as a power of two for the steps per beat: "1/8" is index 1 and gives 2
    // steps, so the entries must keep doubling.
    addChoice (layout, motionrate, "Motion Rate", { "1/4", "1/8", "1/16", "1/32" }, 1);
    plugin::addSwitch (layout, parameterIds[motionsync], "Motion Sync", true);
    addChoice (layout, motionpattern, "Motion Pattern", patternNames(), 0);
    addFloat (layout, octave, "Octave", -2.0f, 2.0f, 0.0f, {}, 1.0f);
    addFloat (layout, motiontempo, "Motion Tempo", 40.0f, 240.0f, 120.0f, "BPM", 1.0f);
}

// Built once: two keys for each of the 5 sections, then 24 of the 27 parameter ids, 34 in total.
// Inserting an id in parameterIds shifts the keys after it.
const std::vector<juce::String>& presetValueKeys()
{
    static const std::vector<juce::String> keys = []
    {
        std::vector<juce::String> list;
        for (std::size_t s = 0; s < (std::size_t) sectionCount; ++s)
        {
            list.push_back (melodic::sourceEnabledId (s));
            list.push_back (melodic::sourceGainId (s));
        }
        for (const auto* id : parameterIds)
        {
            const juce::String text (id);
            if (text != "motionrun" && text != "motionsync" && text != "motiontempo")
                list.push_back (text);
        }
        return list;
    }();
    return keys;
}

// An index outside the sections is clamped, so -1 gives mixviolins and 9 gives mixbasses.
Parameter levelOf (int section)
{
    static constexpr Parameter levels[sectionCount] = { mixviolins, mixviolins, mixviolas, mixcelli,
                                                        mixbasses };
    return levels[std::clamp (section, 0, sectionCount - 1)];
}
} // namespace corvane::strings
