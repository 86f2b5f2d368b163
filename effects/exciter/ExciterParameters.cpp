/*
 * Defines the choice names and the parameter layout that the processor's constructor passes to its
 * base. A name's position in its list is the number the engine receives, so the lists must keep
 * the order that Settings documents. Percentages are laid out here as 0 to 100 and become
 * fractions in Processor::settingsOf.
 */
#include "effects/exciter/ExciterParameters.h"

#include "plugin/parameters/ParameterBuilders.h"

namespace corvane::exciter
{
const juce::StringArray& modeNames()
{
    // Follows enum Mode: "Tape" at index 1 is Mode::tape. Built on the first call and then shared.
    static const juce::StringArray names { "Harmonic", "Tape", "Tube", "Transients", "Air" };
    return names;
}

const juce::StringArray& targetNames()
{
    static const juce::StringArray names { "Full Mix", "Drums", "Vocals", "Guitar", "Keys", "Custom" };
    return names;
}

const juce::StringArray& characterNames()
{
    static const juce::StringArray names { "Clean", "Warm", "Bright", "Smooth" };
    return names;
}

plugin::Base::ParameterList makeParameters()
{
    plugin::Base::ParameterList layout;
    plugin::addChoice (layout, ids::mode, "Mode", modeNames(), 0);
    plugin::addChoice (layout, ids::target, "Target", targetNames(), 2);
    plugin::addChoice (layout, ids::character, "Character", characterNames(), 0);
    plugin::addUnitParameter (layout, ids::bodyHz, "Body Frequency", 40.0f, 1000.0f, 120.0f, "Hz", true);
    // This range is the same at every sample rate; Engine::airLimit gives the highest frequency a
    // rate allows.
    plugin::addUnitParameter (layout, ids::airHz, "Air Frequency", 1000.0f, 16000.0f, 8000.0f, "Hz", true);
    plugin::addUnitParameter (layout, ids::low, "Low Emphasis", 0.0f, 100.0f, 20.0f, "%");
    plugin::addUnitParameter (layout, ids::high, "High Emphasis", 0.0f, 100.0f, 65.0f, "%");
    plugin::addUnitParameter (layout, ids::excitement, "Excitement", 0.0f, 100.0f, 48.0f, "%");
    plugin::addUnitParameter (layout, ids::harmonics, "Harmonics", 0.0f, 100.0f, 62.0f, "%");
    plugin::addUnitParameter (layout, ids::mix, "Mix", 0.0f, 100.0f, 100.0f, "%");
    plugin::addSwitch (layout, ids::autoGain, "Auto Gain", true);
    plugin::addSwitch (layout, ids::bypass, "Bypass", false);
    return layout;
}
} // namespace corvane::exciter
