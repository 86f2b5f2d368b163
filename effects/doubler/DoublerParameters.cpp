/*
 * Builds the Doubler's parameter list, the globals first and then four parameters for each voice,
 * and spells the voices' ids. The list and the processor's lookups both go through ids::voice, so
 * a voice's id is put together in one place. Ranges and defaults here are in the units a user
 * sees, such as percent, cents and ms; the processor turns the percentages into the engine's
 * fractions.
 */
#include "effects/doubler/DoublerParameters.h"

#include "effects/doubler/DoublerSettings.h"
#include "plugin/parameters/ParameterBuilders.h"

namespace corvane::doubler
{
juce::String ids::voice (int n, const char* suffix)
{
    return "voice" + juce::String (n) + suffix;
}

plugin::Base::ParameterList makeParameters()
{
    plugin::Base::ParameterList layout;
    // The value is an index into the choices, not a count: the default 2 selects "4", and
    // voiceCounts must stay in the same order.
    layout.push_back (std::make_unique<juce::AudioParameterChoice> (
        juce::ParameterID { ids::voices, 1 }, "Voices", juce::StringArray { "1", "2", "4", "8" }, 2));
    plugin::addUnitParameter (layout, ids::width, "Width", 0.0f, 200.0f, 135.0f, "%");
    plugin::addUnitParameter (layout, ids::mix, "Mix", 0.0f, 100.0f, 75.0f, "%");
    plugin::addUnitParameter (layout, ids::detune, "Detune", 0.0f, 25.0f, 12.0f, "cents");
    plugin::addSwitch (layout, ids::tone, "Tone", true);
    plugin::addUnitParameter (layout, ids::lowCut, "Low Cut", 20.0f, 1000.0f, 80.0f, "Hz", true);
    plugin::addUnitParameter (layout, ids::highCut, "High Cut", 2000.0f, 20000.0f, 12000.0f, "Hz", true);
    plugin::addUnitParameter (layout, ids::output, "Output", -18.0f, 6.0f, 0.0f, "dB");
    plugin::addSwitch (layout, ids::autoGain, "Auto Gain", true);
    plugin::addSwitch (layout, ids::monoCheck, "Mono Check", false);
    plugin::addSwitch (layout, ids::bypass, "Bypass", false);
    for (int n = 1; n <= maxVoices; ++n)
    {
        const auto& voice = voiceDefaults[(std::size_t) n - 1];
        const auto name = "Voice " + juce::String (n) + " ";
        plugin::addSwitch (layout, ids::voice (n, "Enabled"), name + "enabled", true);
        plugin::addUnitParameter (layout, ids::voice (n, "Delay"), name + "delay", 1.0f, 50.0f,
                                  (float) voice.delayMs, "ms");
        // voiceDefaults holds pans as -1..+1 and the parameter is in percent, so voice 1's -0.8
        // becomes -80; readSettings divides by 100 again.
        plugin::addUnitParameter (layout, ids::voice (n, "Pan"), name + "pan", -100.0f, 100.0f,
                                  (float) (100.0 * voice.pan), "%");
        plugin::addUnitParameter (layout, ids::voice (n, "Level"), name + "level", -24.0f, 0.0f,
                                  (float) voice.levelDb, "dB");
    }
    return layout;
}
} // namespace corvane::doubler
