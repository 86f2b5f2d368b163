/*
 * Builds the parameter list that the processor hands to its base class. Continuous parameters come
 * from two tables that run through one helper, except the decay, which converts its own text;
 * switches and choices follow one by one. The order of the calls in layout() is the order of the
 * list, and the ids come from the header, so the processor's bindings name the same parameters.
 * The name lists are built on first use and returned by reference.
 */
#include "effects/reverb/ReverbParameters.h"

#include "plugin/parameters/ParameterBuilders.h"

namespace corvane::reverb
{
namespace
{
// One table row. The skew stands before the label here, while plugin::addFloatParameter takes the
// label first.
struct FloatSpec
{
    const char* id;
    const char* name;
    float minimum, maximum, defaultValue, skew;
    const char* label;
};

// Text that does not start with a number reads as 0 and so becomes 0.1 s.
void addDecay (plugin::Base::ParameterList& list)
{
    // Shown with two decimals; typed text outside the range lands on its ends.
    auto attributes =
        juce::AudioParameterFloatAttributes()
            .withLabel ("s")
            .withStringFromValueFunction ([] (float value, int) { return juce::String (value, 2); })
            .withValueFromStringFunction ([] (const juce::String& text)
                                          { return juce::jlimit (0.1f, 8.0f, text.getFloatValue()); });
    // A skew of 0.5 places a value at the square root of its share of the range: the default 2.0
    // has (2.0 - 0.1) / 7.9 = 0.24 and sits at about 0.49, near the middle of the control.
    list.push_back (std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { ids::decay, 1 }, "Decay",
        juce::NormalisableRange<float> (0.1f, 8.0f, 0.001f, 0.5f), 2.0f, attributes));
}

void addSwitch (plugin::Base::ParameterList& list, const char* id, const char* name)
{
    list.push_back (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, 1 }, name, false));
}

void addChoice (plugin::Base::ParameterList& list, const char* id, const char* name,
                const juce::StringArray& choices)
{
    list.push_back (
        std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, 1 }, name, choices, 0));
}
} // namespace

// The position in this list is the engine's room index, so the order must follow Engine::rooms().
const juce::StringArray& roomNames()
{
    static const juce::StringArray names { "Studio Hall A", "Small Room", "Wide Hall", "Tight Plate" };
    return names;
}

// "Random" must stay at position 1, since the engine takes 1 for that mode and any other value for
// chorus.
const juce::StringArray& modulationModeNames()
{
    static const juce::StringArray names { "Chorus", "Random" };
    return names;
}

const juce::StringArray& presetCategoryKeys()
{
    static const juce::StringArray keys { "",       "Hall",    "Plate",     "Room", "Chamber",
                                          "Spring", "Ambient", "Cinematic", "User" };
    return keys;
}

plugin::Base::ParameterList layout()
{
    static const FloatSpec core[] = {
        { ids::size, "Size", 0.5f, 2.0f, 1.0f, 1.0f, "x" },
        { ids::damping, "Damping (Hz)", 1000.0f, 20000.0f, 6000.0f, 0.5f, "Hz" },
        { ids::predelay, "Predelay (ms)", 0.0f, 250.0f, 20.0f, 0.5f, "ms" },
        { ids::mix, "Wet mix", 0.0f, 1.0f, 0.3f, 1.0f, "" },
        { ids::width, "Stereo width", 0.0f, 2.0f, 1.0f, 1.0f, "x" },
    };
    // Ranges and defaults repeat those of Settings in ReverbEngine.h, which clamps again, so
    // widening a row here alone would leave its ends without effect.
    static const FloatSpec engine[] = {
        { ids::output, "Output", -24.0f, 24.0f, 0.0f, 1.0f, "dB" },
        { ids::diffusion, "Diffusion", 0.0f, 100.0f, 70.0f, 1.0f, "%" },
        { ids::brightness, "Brightness", 0.0f, 100.0f, 18.0f, 1.0f, "%" },
        { ids::hpf, "HPF", 20.0f, 2000.0f, 180.0f, 0.5f, "Hz" },
        { ids::lpf, "LPF", 1000.0f, 20000.0f, 9500.0f, 0.5f, "Hz" },
        { ids::air, "Air", 0.0f, 100.0f, 22.0f, 1.0f, "%" },
        { ids::earlyLevel, "Early reflections level", -60.0f, 12.0f, -4.0f, 1.0f, "dB" },
        { ids::earlySize, "Early reflections size", 0.0f, 100.0f, 65.0f, 1.0f, "%" },
        { ids::earlySpread, "Early reflections spread", 0.0f, 200.0f, 100.0f, 1.0f, "%" },
        { ids::modDepth, "Modulation depth", 0.0f, 100.0f, 18.0f, 1.0f, "%" },
        { ids::modRate, "Modulation rate", 0.0f, 10.0f, 0.32f, 0.5f, "Hz" },
        { ids::modStereo, "Modulation stereo", 0.0f, 200.0f, 100.0f, 1.0f, "%" },
        { ids::duck, "Duck", 0.0f, 100.0f, 0.0f, 1.0f, "%" },
        { ids::duckAttack, "Duck attack", 0.0f, 1000.0f, 250.0f, 0.5f, "ms" },
        { ids::duckRelease, "Duck release", 0.0f, 8.0f, 1.2f, 0.5f, "s" },
    };
    const auto addFloats = [] (plugin::Base::ParameterList& list, const auto& specs)
    {
        for (const auto& spec : specs)
            plugin::addFloatParameter (list, spec.id, spec.name, spec.minimum, spec.maximum,
                                       spec.defaultValue, spec.label, spec.skew);
    };

    plugin::Base::ParameterList list;
    addDecay (list);
    addFloats (list, core);
    // Lands at index 6, after the decay and the five core rows; a row inserted earlier would shift
    // it for hosts that go by position.
    addSwitch (list, ids::bypass, "Bypass");
    addFloats (list, engine);
    addSwitch (list, ids::freeze, "Freeze");
    addSwitch (list, ids::outputPre, "Output before the mix");
    addSwitch (list, ids::toneOn, "Tone");
    addSwitch (list, ids::earlyOn, "Early reflections");
    addSwitch (list, ids::modOn, "Modulation");
    addChoice (list, ids::earlyRoom, "Early reflections room", roomNames());
    addChoice (list, ids::modMode, "Modulation mode", modulationModeNames());
    return list;
}
} // namespace corvane::reverb
