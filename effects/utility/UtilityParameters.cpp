/*
 * Declares the plug-in's parameters: the id a host saves, the displayed name, the range and the
 * default. The processor passes the result of layout() to its base class while constructing, then
 * looks up the raw values by the same ids. The name lists give the choice parameters their
 * entries, and the processor later reads a choice back as its index.
 */
#include "effects/utility/UtilityParameters.h"

#include "plugin/parameters/ParameterBuilders.h"

namespace corvane::utility
{
// An entry's position is the value that reaches the engine's settings, so reordering or inserting
// entries changes what a saved index selects. "-4.5 dB", for example, is index 2.
const juce::StringArray panLawNames { "0 dB", "-3 dB", "-4.5 dB", "-6 dB" };
const juce::StringArray listenNames { "Stereo", "Mono", "Left", "Right", "Mid", "Side", "Swap" };
const juce::StringArray inputRouteNames { "L / R", "L / L", "R / R", "Mono", "R / L" };
// The processor switches the filter on for index 1 exactly.
const juce::StringArray dcFilterNames { "Off", "High Pass" };

plugin::Base::ParameterList layout()
{
    using plugin::addChoice;
    using plugin::addFloatParameter;
    using plugin::addSwitch;
    plugin::Base::ParameterList list;
    addFloatParameter (list, ids::gain, "Gain", -100.0f, 24.0f, 0.0f, "dB", 3.0f, 0.01f);
    addSwitch (list, ids::invertL, "Invert L", false);
    addSwitch (list, ids::invertR, "Invert R", false);
    // Whole samples from 0 to maximumDelay, the same bound the processor clamps to and sizes its
    // dry line by.
    list.push_back (std::make_unique<juce::AudioParameterInt> (
        juce::ParameterID { ids::delay, 1 }, "Delay", 0, maximumDelay, 0,
        juce::AudioParameterIntAttributes().withLabel ("smp")));
    addFloatParameter (list, ids::width, "Width", 0.0f, 2.0f, 1.0f, "");
    addFloatParameter (list, ids::monoBelow, "Mono Below", 0.0f, 500.0f, 0.0f, "Hz", 0.5f, 1.0f);
    addFloatParameter (list, ids::pan, "Pan", -1.0f, 1.0f, 0.0f, "");
    addChoice (list, ids::panLaw, "Pan Law", panLawNames, 0);
    addChoice (list, ids::listen, "Listen", listenNames, 0);
    addChoice (list, ids::inputRoute, "Input Routing", inputRouteNames, 0);
    addChoice (list, ids::dcFilter, "DC Filter", dcFilterNames, 0);
    addSwitch (list, ids::softClip, "Soft Clip", false);
    addSwitch (list, ids::limiter, "Limiter", false);
    addFloatParameter (list, ids::limThreshold, "Limiter Threshold", -24.0f, 0.0f, -1.0f, "dB", 1.0f, 0.25f);
    addFloatParameter (list, ids::limCeiling, "Limiter Ceiling", -12.0f, 0.0f, -0.1f, "dB", 1.0f, 0.1f);
    addFloatParameter (list, ids::limRelease, "Limiter Release", 10.0f, 1000.0f, 100.0f, "ms", 0.4f, 1.0f);
    addSwitch (list, ids::autoGain, "Auto Gain", false);
    addFloatParameter (list, ids::outputTrim, "Output Trim", -24.0f, 24.0f, 0.0f, "dB", 1.0f, 0.25f);
    addSwitch (list, ids::bypassFx, "Bypass FX Chain", false);
    addSwitch (list, ids::bypass, "Bypass", false);
    return list;
}
} // namespace corvane::utility
