/*
 * Builds the plug-in's parameter list and the texts that go with its values. One voice table
 * supplies both the names in the range choice and the frequencies looked up by index, so a chosen
 * name and its lowest pitch cannot drift apart. Note names are made in one place and read back by
 * searching the same names.
 */
#include "effects/pitch/PitchParameters.h"

#include "dsp/pitch/ScaleQuantizer.h"
#include "plugin/parameters/ParameterBuilders.h"

#include <array>

namespace corvane::pitch
{
namespace
{
struct VoiceRange
{
    const char* name;
    double lowHz;
};

// A row's position is the value of the range choice, so reordering rows changes what a stored
// choice means and which voice is the default.
constexpr std::array<VoiceRange, rangeCount> voiceRanges { {
    { "Soprano", 200.0 },
    { "Alto", 150.0 },
    { "Tenor", 120.0 },
    { "Baritone", 95.0 },
    { "Bass", 65.0 },
} };

juce::StringArray keyNames()
{
    juce::StringArray names;
    for (int pitchClass = 0; pitchClass < 12; ++pitchClass)
        names.add (juce::String (std::string (dsp::pitchClassName (pitchClass))));
    return names;
}

juce::StringArray scaleNames()
{
    juce::StringArray names;
    for (int index = 0; index < scaleCount; ++index)
        names.add (juce::String (std::string (dsp::scaleName (index))));
    return names;
}

/** The note typed as a name ("A3") or as a number. */
int noteFromText (const juce::String& text)
{
    const auto trimmed = text.trim().toUpperCase();
    // Compares upper-cased text with each of the 128 names, so "c4" gives 60. Anything else is
    // read as a number: "64" gives 64, and text without a leading number gives 0.
    for (int note = 0; note < 128; ++note)
        if (trimmed == noteName (note).toUpperCase())
            return note;
    return trimmed.getIntValue();
}
} // namespace

double rangeLowHz (int index)
{
    return voiceRanges[(std::size_t) juce::jlimit (0, rangeCount - 1, index)].lowHz;
}

const juce::StringArray& rangeNames()
{
    // Built on the first call and kept, so the returned reference stays valid.
    static const juce::StringArray names = []
    {
        juce::StringArray list;
        for (const auto& range : voiceRanges)
            list.add (juce::String (range.name) + " (" + juce::String (juce::roundToInt (range.lowHz)) +
                      " Hz)");
        return list;
    }();
    return names;
}

juce::String noteName (int note)
{
    if (note < 0)
        return "--";
    // The integer division puts 60 in octave 4, while notes 0 to 11 fall in octave -1.
    return juce::String (std::string (dsp::pitchClassName (note % 12))) + juce::String (note / 12 - 1);
}

plugin::Base::ParameterList makeParameters()
{
    plugin::Base::ParameterList layout;
    plugin::addChoice (layout, ids::mode, "Mode", { "Scale", "Note" }, 0);
    plugin::addChoice (layout, ids::key, "Key", keyNames(), 0);
    plugin::addChoice (layout, ids::scale, "Scale", scaleNames(), 0);
    // The range 24 to 96 runs from C1 to C7, and hosts show and accept these names through the two
    // functions.
    layout.push_back (std::make_unique<juce::AudioParameterInt> (
        juce::ParameterID { ids::note, 1 }, "Target Note", 24, 96, 60,
        juce::AudioParameterIntAttributes()
            .withStringFromValueFunction ([] (int value, int) { return noteName (value); })
            .withValueFromStringFunction ([] (const juce::String& text) { return noteFromText (text); })));
    // The default counts from zero, so 3 is the baritone row.
    plugin::addChoice (layout, ids::range, "Voice Range", rangeNames(), 3);
    plugin::addFloatParameter (layout, ids::amount, "Amount", 0.0f, 100.0f, 100.0f, "%", 1.0f, 0.1f);
    plugin::addFloatParameter (layout, ids::retune, "Retune Speed", 0.0f, 500.0f, 20.0f, "ms", 0.35f, 0.1f);
    plugin::addFloatParameter (layout, ids::reference, "Reference", 415.0f, 465.0f, 440.0f, "Hz", 1.0f, 0.1f);
    plugin::addFloatParameter (layout, ids::mix, "Mix", 0.0f, 100.0f, 100.0f, "%", 1.0f, 0.1f);
    plugin::addSwitch (layout, ids::assist, "Assist", true);
    plugin::addFloatParameter (layout, ids::masterGain, "Master Gain", -24.0f, 24.0f, 0.0f, "dB", 1.0f,
                               0.25f);
    return layout;
}
} // namespace corvane::pitch
