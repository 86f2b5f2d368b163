/*
 * Defines the parameter ids, the display names and the layout of the percussion instrument, and
 * lists the values a preset stores. addParameters and presetValueKeys build their ids from the
 * same helpers and the same parameterIds table, so both keep in step when an id changes. The
 * choice lists are positional: the playing code uses the stored index, not the text.
 */
#include "instruments/perk/PerkParameters.h"

#include "instrument/melodic/Processor.h"
#include "plugin/parameters/ParameterBuilders.h"

namespace corvane::perk
{
// The index counts from 0 and the id from 1: 0 gives "source1pan" and 11 gives "source12pan".
juce::String sourcePanId (std::size_t index)
{
    return "source" + juce::String ((int) index + 1) + "pan";
}

juce::String sourcePitchId (std::size_t index)
{
    return "source" + juce::String ((int) index + 1) + "pitch";
}

const std::vector<std::string>& instrumentNames()
{
    static const std::vector<std::string> names {
        "Congas", "Djembe", "Bongo", "Cajon", "Shaker", "Tambourine"
    };
    return names;
}

const std::vector<std::string>& strokeNames()
{
    static const std::vector<std::string> names { "Open", "Slap", "Mute", "Heel", "Tip" };
    return names;
}

// Built once on first use. Both strokes of an instrument stay adjacent, as the 2k and 2k + 1
// numbering needs: index 5 is "Bongo 2".
const std::vector<std::string>& sourceNames()
{
    static const std::vector<std::string> names = []
    {
        std::vector<std::string> list;
        for (const auto& instrument : instrumentNames())
            for (int stroke = 1; stroke <= 2; ++stroke)
                list.push_back (instrument + " " + std::to_string (stroke));
        return list;
    }();
    return names;
}

juce::StringArray roomTypeNames()
{
    return { "Small Room", "Studio", "Live Room", "Concert Hall" };
}

juce::StringArray filterTypeNames()
{
    return { "Low Pass", "High Pass", "Band Pass" };
}

// Pairs by position with stepsPerBeat, so both lists must change together: "1/16T" is index 3 and
// gives 6 steps per beat.
juce::StringArray stepSizeNames()
{
    return { "1/8", "1/8T", "1/16", "1/16T", "1/32" };
}

namespace
{
// Takes step, skew, default and unit in that order, while addFloatParameter wants default, unit,
// skew and step. These are mostly plain floats, so the compiler would not notice a swap.
void addNumber (plugin::Base::ParameterList& layout, Parameter id, const juce::String& name, float minimum,
                float maximum, float step, float skew, float defaultValue, const juce::String& unit)
{
    plugin::addFloatParameter (layout, parameterIds[(std::size_t) id], name, minimum, maximum, defaultValue,
                               unit, skew, step);
}
} // namespace

void addParameters (plugin::Base::ParameterList& layout)
{
    // Adds pan and pitch only; the enable and gain ids that presets also store come from the
    // melodic helpers.
    for (std::size_t s = 0; s < (std::size_t) sourceCount; ++s)
    {
        const auto n = juce::String ((int) s + 1);
        plugin::addFloatParameter (layout, sourcePanId (s), "Source " + n + " pan", -1.0f, 1.0f, 0.0f, {},
                                   1.0f, 0.001f);
        plugin::addFloatParameter (layout, sourcePitchId (s), "Source " + n + " pitch", -12.0f, 12.0f, 0.0f,
                                   "st", 1.0f, 0.01f);
    }
    addNumber (layout, reverb, "Reverb", 0.0f, 100.0f, 0.1f, 1.0f, 0.0f, "%");
    plugin::addChoice (layout, parameterIds[roomtype], "Room Type", roomTypeNames(), 3);
    addNumber (layout, width, "Width", 0.0f, 200.0f, 0.1f, 1.0f, 100.0f, "%");
    addNumber (layout, tone, "Tone", 0.0f, 100.0f, 0.1f, 1.0f, 50.0f, "%");
    addNumber (layout, humanize, "Humanize", 0.0f, 100.0f, 0.1f, 1.0f, 0.0f, "%");
    addNumber (layout, velocity, "Velocity", 0.0f, 100.0f, 0.1f, 1.0f, 100.0f, "%");
    // The defaults of the envelope leave the pack's own in force: with attack 0, sustain 1 and
    // release 2000, envelopeOf sets none of its fields.
    addNumber (layout, attack, "Attack", 0.0f, 500.0f, 0.1f, 0.4f, 0.0f, "ms");
    addNumber (layout, decay, "Decay", 20.0f, 2000.0f, 1.0f, 0.5f, 180.0f, "ms");
    addNumber (layout, sustain, "Sustain", 0.0f, 1.0f, 0.01f, 1.0f, 1.0f, {});
    addNumber (layout, release, "Release", 20.0f, 2000.0f, 1.0f, 0.5f, 2000.0f, "ms");
    plugin::addChoice (layout, parameterIds[filtertype], "Filter Type", filterTypeNames(), 0);
    addNumber (layout, cutoff, "Cutoff", 20.0f, 20000.0f, 1.0f, 0.3f, 20000.0f, "Hz");
    addNumber (layout, resonance, "Resonance", 0.0f, 1.0f, 0.01f, 1.0f, 0.2f, {});
    plugin::addSwitch (layout, parameterIds[seqrun], "Sequencer", false);
    addNumber (layout, seqtempo, "Sequencer Tempo", 40.0f, 240.0f, 1.0f, 1.0f, 120.0f, "BPM");
    addNumber (layout, seqswing, "Swing", 0.0f, 100.0f, 0.1f, 1.0f, 0.0f, "%");
    plugin::addSwitch (layout, parameterIds[seqfollow], "Follow Host Tempo", true);
    // Default index 2 is "1/16", that is 4 steps per beat.
    plugin::addChoice (layout, parameterIds[seqdiv], "Step Size", stepSizeNames(), 2);
}

const std::vector<juce::String>& presetValueKeys()
{
    static const std::vector<juce::String> keys = []
    {
        std::vector<juce::String> list;
        for (std::size_t s = 0; s < (std::size_t) sourceCount; ++s)
        {
            list.push_back (melodic::sourceEnabledId (s));
            list.push_back (melodic::sourceGainId (s));
            list.push_back (sourcePanId (s));
            list.push_back (sourcePitchId (s));
        }
        // Stops before seqrun, so loading a preset leaves the sequencer's settings alone. With 12
        // sources of 4 keys and 13 sound ids the list has 61 keys.
        for (int i = 0; i < firstSequencerParameter; ++i)
            list.push_back (parameterIds[(std::size_t) i]);
        return list;
    }();
    return keys;
}
} // namespace corvane::perk
