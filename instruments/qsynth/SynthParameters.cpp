/*
 * Keeps qSynth's parameters as one constant table and derives the host parameters, choice texts
 * and number texts from it. makeParameters walks the rows once, and the number parameters it
 * builds call back into valueText and valueFromText when a value is shown or typed. The table and
 * its strings last as long as the module, so pointers to them may be kept.
 */
#include "instruments/qsynth/SynthParameters.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace corvane::synth
{
namespace
{
constexpr auto toggle = ParamKind::toggle;
constexpr auto choice = ParamKind::choice;
constexpr auto number = ParamKind::number;

// A row's position is part of its meaning: Processor reads values by index, with cutoff at 12,
// output at 25 and the first effect switch at 26, and the first voiceParameterCount rows go into
// the playback description. Adding or moving a row means changing those indices and the counts
// too. With fewer rows than parameterCount the array would still compile and end in rows with null
// ids.
constexpr std::array<ParamSpec, parameterCount> table { {
    { "osc1enabled", "Oscillator 1 enabled", toggle, 0, 1, 1, 1, 1, "" },
    { "osc1wave", "Oscillator 1 waveform", choice, 0, 2, 0, 1, 1, "" },
    { "osc1octave", "Oscillator 1 octave", number, -2, 2, 0, 1, 1, "oct" },
    { "osc1semi", "Oscillator 1 semitone", number, -12, 12, 0, 1, 1, "st" },
    { "osc1level", "Oscillator 1 level", number, 0, 1, 0.65f, 0, 1, "" },
    { "osc2enabled", "Oscillator 2 enabled", toggle, 0, 1, 1, 1, 1, "" },
    { "osc2wave", "Oscillator 2 waveform", choice, 0, 2, 1, 1, 1, "" },
    { "osc2octave", "Oscillator 2 octave", number, -2, 2, 0, 1, 1, "oct" },
    { "osc2semi", "Oscillator 2 semitone", number, -12, 12, 0, 1, 1, "st" },
    { "osc2level", "Oscillator 2 level", number, 0, 1, 0.45f, 0, 1, "" },
    { "filterenabled", "Filter enabled", toggle, 0, 1, 1, 1, 1, "" },
    { "filtertype", "Filter type", choice, 0, 1, 0, 1, 1, "" },
    { "cutoff", "Cutoff", number, 20, 20000, 2500, 0, 0.25f, "Hz" },
    { "resonance", "Resonance", number, 0, 1, 0.25f, 0, 1, "" },
    { "attack", "Attack", number, 0.002f, 8, 0.2f, 0, 0.3f, "s" },
    { "decay", "Decay", number, 0.002f, 8, 0.7f, 0, 0.3f, "s" },
    { "sustain", "Sustain", number, 0, 1, 0.75f, 0, 1, "" },
    { "release", "Release", number, 0.002f, 8, 1.2f, 0, 0.3f, "s" },
    { "lfoenabled", "LFO enabled", toggle, 0, 1, 1, 1, 1, "" },
    { "lfowave", "LFO waveform", choice, 0, 1, 0, 1, 1, "" },
    { "lforate", "LFO rate", number, 0.05f, 20, 0.3f, 0, 0.3f, "Hz" },
    { "lfodepth", "LFO depth", number, 0, 1, 0.4f, 0, 1, "" },
    { "lfofilter", "LFO to filter", number, 0, 4, 1.2f, 0, 1, "oct" },
    { "envpitch", "Envelope to pitch", number, -24, 24, 0, 0, 1, "st" },
    { "wheelfilter", "Mod wheel to filter", number, 0, 4, 2, 0, 1, "oct" },
    { "output", "Master", number, -60, 6, -18.0618f, 0, 1, "dB" },
    { "fxenabled", "FX power", toggle, 0, 1, 1, 1, 1, "" },
    { "chorusenabled", "Chorus on", toggle, 0, 1, 0, 1, 1, "" },
    { "chorusrate", "Chorus rate", number, 0.1f, 5, 0.8f, 0, 0.4f, "Hz" },
    { "chorusdepth", "Chorus depth", number, 0, 1, 0.5f, 0, 1, "" },
    { "chorusmix", "Chorus mix", number, 0, 1, 0.35f, 0, 1, "" },
    { "delayenabled", "Delay on", toggle, 0, 1, 0, 1, 1, "" },
    { "delaytime", "Delay time", number, 50, 1000, 375, 0, 0.5f, "ms" },
    { "delayfeedback", "Delay feedback", number, 0, 0.9f, 0.35f, 0, 1, "" },
    { "delaymix", "Delay mix", number, 0, 1, 0.3f, 0, 1, "" },
    { "reverbenabled", "Reverb on", toggle, 0, 1, 0, 1, 1, "" },
    { "reverbhall", "Reverb hall", choice, 0, 4, 0, 1, 1, "" },
    { "reverbmix", "Reverb mix", number, 0, 100, 25, 0, 1, "%" },
} };

// In the order of the reverbhall index. The row's max of 4, the clamp in hallName and the loop in
// choiceTexts all rest on there being five names.
constexpr const char* halls[] = { "Concert Hall", "Chamber", "Cathedral", "Studio", "Scoring Stage" };
} // namespace

const ParamSpec* parameterTable()
{
    return table.data();
}

// Ids are compared exactly, case included; the argument goes straight to strcmp, so it must not be
// null.
const ParamSpec* findParameter (const char* id)
{
    for (const auto& spec : table)
        if (std::strcmp (spec.id, id) == 0)
            return &spec;
    return nullptr;
}

const char* hallName (int index)
{
    // An index out of range takes the nearer end: -1 gives "Concert Hall", 7 gives "Scoring
    // Stage".
    return halls[std::clamp (index, 0, 4)];
}

// The number of texts sets the range of the choice parameter, so a list needs max + 1 entries in
// index order: filtertype has max 1 and two texts.
juce::StringArray choiceTexts (const ParamSpec& spec)
{
    if (spec.kind != ParamKind::choice)
        return {};
    const juce::String id (spec.id);
    if (id == "filtertype")
        return { "Low pass", "High pass" };
    if (id == "lfowave")
        return { "Sine", "Triangle" };
    if (id == "reverbhall")
    {
        juce::StringArray names;
        for (int i = 0; i <= 4; ++i)
            names.add (hallName (i));
        return names;
    }
    // The two oscillator waveforms remain. A new choice row without a branch of its own above
    // would get these three texts as well.
    return { "Saw", "Square", "Sine" };
}

juce::String valueText (const ParamSpec& spec, float value)
{
    const juce::String unit (spec.unit);
    // A delay time of 375 gives "375 ms" through its unit, a semitone of 7 gives "7 st" through
    // its interval of 1, and a level of 0.65 gives "0.65".
    const bool whole = spec.interval == 1.0f || unit == "Hz" || unit == "ms" || unit == "%";
    // Whole numbers round to an integer, so no "-0" is shown either.
    const auto text = whole ? juce::String ((int) std::lround (value)) : juce::String (value, 2);
    return unit.isEmpty() ? text : text + " " + unit;
}

float valueFromText (const juce::String& text)
{
    // Without the trim a leading blank would end the section at once and give 0. In "375 ms" the
    // section stops at the blank and leaves 375; a text that starts with no number gives 0.
    return text.trim().initialSectionContainingOnly ("+-0123456789.eE").getFloatValue();
}

plugin::Base::ParameterList makeParameters()
{
    plugin::Base::ParameterList list;
    for (const auto& spec : table)
    {
        const juce::ParameterID id { spec.id, 1 };
        switch (spec.kind)
        {
            case ParamKind::toggle:
                list.push_back (
                    std::make_unique<juce::AudioParameterBool> (id, spec.name, spec.defaultValue > 0));
                break;
            case ParamKind::choice:
                list.push_back (std::make_unique<juce::AudioParameterChoice> (
                    id, spec.name, choiceTexts (spec), (int) spec.defaultValue));
                break;
            case ParamKind::number:
            {
                // The text function outlives this loop, so it captures a pointer to the row in the
                // static table.
                const ParamSpec* row = &spec;
                auto attributes = juce::AudioParameterFloatAttributes()
                                      .withLabel (spec.unit)
                                      .withStringFromValueFunction ([row] (float value, int)
                                                                    { return valueText (*row, value); })
                                      .withValueFromStringFunction ([] (const juce::String& text)
                                                                    { return valueFromText (text); });
                // A skew below 1 gives low values more of the control's travel. Cutoff has 0.25,
                // so the midpoint is 20 + 19980 * 0.5^4, about 1269 Hz, where a linear range would
                // give 10010 Hz.
                list.push_back (std::make_unique<juce::AudioParameterFloat> (
                    id, spec.name,
                    juce::NormalisableRange<float> (spec.min, spec.max, spec.interval, spec.skew),
                    spec.defaultValue, attributes));
                break;
            }
        }
    }
    return list;
}
} // namespace corvane::synth
