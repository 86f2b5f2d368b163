/*
 * Builds the host's parameter list and converts frequencies between Hz and display text.
 * makeParameters puts bypass and output first, has addBand append six parameters for each band,
 * then adds the remaining globals. Band defaults are read from a freshly built engine rather than
 * written out here. The frequency parameter carries the two text functions as its converters, so
 * what it displays can also be typed back in.
 */
#include "effects/eq/EqParameters.h"

#include "dsp/eq/EqEngine.h"
#include "plugin/drawing/BandParameterId.h"
#include "plugin/parameters/ParameterBuilders.h"

#include <cmath>
#include <cstdio>

namespace corvane::eq
{
namespace
{
using plugin::addChoice;
using plugin::addSwitch;

// An entry's index is the number the engine receives as the band's type, so the order here must
// match the engine's type codes, with Notch as the highest one accepted when the settings are
// read.
const juce::StringArray bandTypes { "Bell", "Low shelf", "High shelf", "Low pass", "High pass", "Notch" };
const juce::StringArray bandChannels { "Stereo", "Mid", "Side" };
const juce::StringArray monitorModes { "Stereo", "Mono", "Delta" };

/** The defaults of a fresh engine, so the parameters and the engine start as one. */
struct BandDefaults
{
    int type;
    float frequencyHz, q;
};

// The engine holds frequency and Q as base-2 logarithms, so exp2 turns the targets back into plain
// values: a target of 10 would give 1024 Hz.
BandDefaults bandDefaults (int band)
{
    const dsp::EqEngine engine;
    const auto& b = engine.band (band);
    return { b.type, static_cast<float> (std::exp2 (b.logFrequency.target)),
             static_cast<float> (std::exp2 (b.logQ.target)) };
}

void addBand (plugin::Base::ParameterList& layout, int band)
{
    // Skews in single precision: 1000 Hz and Q 1 sit at mid-travel.
    static const float frequencySkew = std::log (0.5f) / std::log (980.0f / 19980.0f);
    // The range maps a value to its travel as proportion to the power of the skew. For Q 1 the
    // proportion is 0.9 / 17.9, about 0.0503, and 0.0503 to the power 0.232 is 0.5. The constants
    // repeat the range ends used below, so both must change together.
    static const float qSkew = std::log (0.5f) / std::log (0.9f / 17.9f);

    const auto id = [band] (const char* suffix) { return plugin::bandParameterId (band, suffix); };
    const auto name = "Band " + juce::String (band + 1) + " ";
    const auto defaults = bandDefaults (band);

    addSwitch (layout, id (ids::bandOn), name + "on", true);
    addChoice (layout, id (ids::bandType), name + "type", bandTypes, defaults.type);
    layout.push_back (std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { id (ids::bandFrequency), 1 }, name + "frequency",
        juce::NormalisableRange<float> (20.0f, 20000.0f, 0.01f, frequencySkew), defaults.frequencyHz,
        juce::AudioParameterFloatAttributes()
            .withLabel ("Hz")
            .withStringFromValueFunction ([] (float value, int) { return frequencyText (value); })
            .withValueFromStringFunction ([] (const juce::String& text)
                                          { return frequencyFromText (text); })));
    plugin::addFloatParameter (layout, id (ids::bandGain), name + "gain", -24.0f, 24.0f, 0.0f, "dB", 1.0f,
                               0.01f);
    plugin::addFloatParameter (layout, id (ids::bandQ), name + "Q", 0.1f, 18.0f, defaults.q, "", qSkew,
                               0.001f);
    addChoice (layout, id (ids::bandChannel), name + "channel", bandChannels, 0);
}
} // namespace

plugin::Base::ParameterList makeParameters()
{
    plugin::Base::ParameterList layout;
    addSwitch (layout, ids::bypass, "Bypass", false);
    plugin::addFloatParameter (layout, ids::output, "Output", -24.0f, 24.0f, 0.0f, "dB", 1.0f, 0.01f);
    for (int band = 0; band < bandCount; ++band)
        addBand (layout, band);
    plugin::addFloatParameter (layout, ids::saturation, "Saturation", 0.0f, 100.0f, 0.0f, "%", 1.0f, 0.01f);
    plugin::addFloatParameter (layout, ids::width, "Stereo width", 0.0f, 200.0f, 100.0f, "%", 1.0f, 0.01f);
    addSwitch (layout, ids::autoGain, "Auto gain", false);
    addSwitch (layout, ids::analog, "Analog", false);
    addChoice (layout, ids::monitor, "Monitor", monitorModes, 0);
    return layout;
}

juce::String frequencyText (float hz)
{
    if (hz >= 1000.0f)
        return juce::String (hz / 1000.0f, hz < 10000.0f ? 2 : 1) + " kHz";
    if (hz < 100.0f)
        return juce::String (hz, 1) + " Hz";
    // Six significant digits at most and no trailing zeros, as a plain number reads.
    char digits[32];
    std::snprintf (digits, sizeof (digits), "%g", static_cast<double> (hz));
    return juce::String (digits) + " Hz";
}

float frequencyFromText (const juce::String& text)
{
    const float number = text.getFloatValue();
    // The "k" may stand anywhere in the text: "2.5 kHz" gives 2.5 x 1000 = 2500, while "80.0 Hz"
    // stays 80. Text without a leading number reads as 0.
    return text.containsAnyOf ("kK") ? number * 1000.0f : number;
}
} // namespace corvane::eq
