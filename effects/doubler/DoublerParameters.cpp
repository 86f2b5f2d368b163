#include "effects/doubler/DoublerParameters.h"

#include "effects/doubler/DoublerSettings.h"

#include <cmath>

namespace corvane::doubler
{
juce::String ids::voice (int n, const char* suffix)
{
    return "voice" + juce::String (n) + suffix;
}

juce::String valueText (float value, const juce::String& unit)
{
    if (unit != "Hz")
        return juce::String (value, 1) + " " + unit;
    if (value >= 1000.0f)
        return juce::String (value / 1000.0f, 1) + " kHz";
    return juce::String (juce::roundToInt (value)) + " Hz";
}

float valueFromText (const juce::String& text, const juce::String& unit)
{
    const float number = text.trimStart().getFloatValue();
    return unit == "Hz" && text.containsAnyOf ("kK") ? number * 1000.0f : number;
}

namespace
{
/** Puts the range's geometric mean at mid travel. */
float geometricSkew (float minimum, float maximum)
{
    return (float) (std::log (0.5) / std::log ((std::sqrt ((double) minimum * maximum) - minimum) /
                                               ((double) maximum - minimum)));
}

void addFloat (plugin::Base::ParameterList& layout, const juce::String& id, const juce::String& name,
               float minimum, float maximum, float defaultValue, const juce::String& unit,
               bool skewed = false)
{
    const bool hertz = unit == "Hz";
    const juce::NormalisableRange<float> range (minimum, maximum, hertz ? 1.0f : 0.1f,
                                                skewed ? geometricSkew (minimum, maximum) : 1.0f);
    layout.push_back (std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { id, 1 }, name, range, defaultValue,
        juce::AudioParameterFloatAttributes()
            .withLabel (unit)
            .withStringFromValueFunction ([unit] (float value, int) { return valueText (value, unit); })
            .withValueFromStringFunction ([unit] (const juce::String& text)
                                          { return valueFromText (text, unit); })));
}

void addSwitch (plugin::Base::ParameterList& layout, const juce::String& id, const juce::String& name,
                bool defaultValue)
{
    layout.push_back (
        std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, 1 }, name, defaultValue));
}
} // namespace

plugin::Base::ParameterList makeParameters()
{
    plugin::Base::ParameterList layout;
    layout.push_back (std::make_unique<juce::AudioParameterChoice> (
        juce::ParameterID { ids::voices, 1 }, "Voices", juce::StringArray { "1", "2", "4", "8" }, 2));
    addFloat (layout, ids::width, "Width", 0.0f, 200.0f, 135.0f, "%");
    addFloat (layout, ids::mix, "Mix", 0.0f, 100.0f, 75.0f, "%");
    addFloat (layout, ids::detune, "Detune", 0.0f, 25.0f, 12.0f, "cents");
    addSwitch (layout, ids::tone, "Tone", true);
    addFloat (layout, ids::lowCut, "Low Cut", 20.0f, 1000.0f, 80.0f, "Hz", true);
    addFloat (layout, ids::highCut, "High Cut", 2000.0f, 20000.0f, 12000.0f, "Hz", true);
    addFloat (layout, ids::output, "Output", -18.0f, 6.0f, 0.0f, "dB");
    addSwitch (layout, ids::autoGain, "Auto Gain", true);
    addSwitch (layout, ids::monoCheck, "Mono Check", false);
    addSwitch (layout, ids::bypass, "Bypass", false);
    for (int n = 1; n <= maxVoices; ++n)
    {
        const auto& voice = voiceDefaults[(std::size_t) n - 1];
        const auto name = "Voice " + juce::String (n) + " ";
        addSwitch (layout, ids::voice (n, "Enabled"), name + "enabled", true);
        addFloat (layout, ids::voice (n, "Delay"), name + "delay", 1.0f, 50.0f, (float) voice.delayMs, "ms");
        addFloat (layout, ids::voice (n, "Pan"), name + "pan", -100.0f, 100.0f, (float) (100.0 * voice.pan),
                  "%");
        addFloat (layout, ids::voice (n, "Level"), name + "level", -24.0f, 0.0f, (float) voice.levelDb, "dB");
    }
    return layout;
}
} // namespace corvane::doubler
