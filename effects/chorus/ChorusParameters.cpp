/*
 * Defines what the host and the presets see of the chorus: the names of its choices and the list
 * of parameters with ranges, defaults, units and steps. The processor's constructor passes the
 * list to its base and then looks the parameters up by the same ids. Values are in display units
 * here; readSettings turns percentages into fractions and choices into integer indices for the
 * modulator.
 */
#include "effects/chorus/ChorusParameters.h"

#include "dsp/modulation/TempoModulator.h"
#include "plugin/parameters/ParameterBuilders.h"

#include <cmath>

namespace corvane::chorus
{
// The position in the list is the value: readSettings passes the index on as an integer, so
// reordering the names would change which shape a stored index selects.
const juce::StringArray& shapeNames()
{
    static const juce::StringArray names { "Sine", "Triangle", "Square", "Random" };
    return names;
}

const juce::StringArray& characterNames()
{
    static const juce::StringArray names { "Clean", "Warm", "Vintage", "Shimmer" };
    return names;
}

// Built from the modulator's own table, so the names shown and the index it receives cannot drift
// apart.
const juce::StringArray& divisionNames()
{
    static const juce::StringArray names (dsp::TempoModulator::divisionNames,
                                          dsp::TempoModulator::divisionCount);
    return names;
}

plugin::Base::ParameterList createParameterLayout()
{
    plugin::Base::ParameterList list;
    plugin::addParameter (list, ids::rate, "Rate", 0.05f, 8.0f, 0.6f, "Hz");
    plugin::addParameter (list, ids::depth, "Depth", 0.0f, 10.0f, 3.0f, "ms");
    plugin::addParameter (list, ids::delay, "Delay", 1.0f, 30.0f, 12.0f, "ms");
    plugin::addParameter (list, ids::spread, "Spread", 0.0f, 100.0f, 75.0f, "%");
    plugin::addParameter (list, ids::mix, "Mix", 0.0f, 100.0f, 50.0f, "%");
    list.push_back (std::make_unique<juce::AudioParameterInt> (juce::ParameterID { ids::voices, 1 }, "Voices",
                                                               1, dsp::TempoModulator::maxVoices, 3));
    // Stops at 95 % in either direction, so the feedback stays below unity and its repeats die
    // away; getTailLengthSeconds relies on the same 0.95.
    plugin::addParameterWithStep (list, ids::feedback, "Feedback", -95.0f, 95.0f, 0.0f, "%", 0.5f);
    plugin::addParameterWithStep (list, ids::stereoWidth, "Stereo Width", 0.0f, 200.0f, 100.0f, "%", 0.5f);
    // 3 kHz at the middle of the travel.
    const float toneSkew = (float) (std::log (0.5) / std::log ((3000.0 - 500.0) / (20000.0 - 500.0)));
    // 3 kHz lies at 2500 / 19500 = 0.128 of the range, and 0.128 to the power 0.337 is 0.5, hence
    // a skew of about 0.337.
    plugin::addFloatParameter (list, ids::tone, "Tone", 500.0f, 20000.0f, 20000.0f, "Hz", toneSkew, 1.0f);
    plugin::addParameterWithStep (list, ids::input, "Input", -24.0f, 24.0f, 0.0f, "dB", 0.25f);
    plugin::addParameterWithStep (list, ids::output, "Output", -24.0f, 24.0f, 0.0f, "dB", 0.25f);
    plugin::addParameterWithStep (list, ids::phase, "Phase", 0.0f, 360.0f, 90.0f, "deg", 1.0f);
    plugin::addParameterWithStep (list, ids::eqLow, "Output EQ Low", -12.0f, 12.0f, 0.0f, "dB", 0.25f);
    plugin::addParameterWithStep (list, ids::eqMid, "Output EQ Mid", -12.0f, 12.0f, 0.0f, "dB", 0.25f);
    plugin::addParameterWithStep (list, ids::eqHigh, "Output EQ High", -12.0f, 12.0f, 0.0f, "dB", 0.25f);
    plugin::addParameterWithStep (list, ids::colour, "Character colour", 0.0f, 100.0f, 0.0f, "%", 1.0f);
    plugin::addChoice (list, ids::shape, "LFO Shape", shapeNames(), 0);
    plugin::addChoice (list, ids::character, "Character", characterNames(), 0);
    plugin::addSwitch (list, ids::sync, "Tempo sync", false);
    plugin::addChoice (list, ids::division, "Tempo", divisionNames(), 1);
    plugin::addSwitch (list, ids::bypass, "Bypass", false);
    return list;
}
} // namespace corvane::chorus
