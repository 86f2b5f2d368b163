/*
 * Builds the plug-in's parameter list and with it each parameter's range, default, step and place
 * in the host's order. Small helpers append to one list, so the sequence of their calls is that
 * order, and moving a call moves a parameter. The processor hands the finished list to its base
 * and then looks the values up by id. Choice parameters yield an index, which makes the order of
 * their names part of their meaning.
 */
#include "effects/delay/DelayParameters.h"

#include "plugin/parameters/ParameterBuilders.h"

namespace corvane::delay
{
namespace
{
// One row of a float table. Rows are filled by position, so interval and skew, both floats, could
// trade places without a compile error.
struct FloatSpec
{
    const char* id;
    const char* name;
    // The interval is the step between values, with 0 for none. A skew below 1 gives low values
    // more of the control's travel, and 1 keeps it even.
    float minimum, maximum, defaultValue, interval, skew;
    const char* unit;
};

// Appends one parameter per row, in row order. The builder takes unit, skew and interval in a
// different order from the one FloatSpec declares.
void addFloats (plugin::Base::ParameterList& list, std::initializer_list<FloatSpec> specs)
{
    for (const auto& spec : specs)
        plugin::addFloatParameter (list, spec.id, spec.name, spec.minimum, spec.maximum, spec.defaultValue,
                                   spec.unit, spec.skew, spec.interval);
}

void addSwitch (plugin::Base::ParameterList& list, const char* id, const char* name, bool on = false)
{
    // The 1 is JUCE's version hint for the parameter; the choice and integer parameters pass the
    // same.
    list.push_back (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, 1 }, name, on));
}

// Without a defaultIndex the first name is the default, as for "Straight" or "Tape".
void addChoice (plugin::Base::ParameterList& list, const char* id, const char* name,
                const juce::StringArray& choices, int defaultIndex = 0)
{
    list.push_back (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, 1 }, name, choices,
                                                                  defaultIndex));
}
} // namespace

const juce::StringArray& divisionNames()
{
    // The index reaches Settings::division as it stands, so a name inserted in the middle would
    // shift the meaning of those after it.
    static const juce::StringArray names { "1/32", "1/16", "1/8", "1/4", "1/2", "1/1" };
    return names;
}

const juce::StringArray& presetCategories()
{
    // Built on the first call and kept, so the returned reference stays valid.
    static const juce::StringArray categories { "All",     "Digital",   "Tape",
                                                "Analog",  "Ping Pong", "Multi Tap",
                                                "Ducking", "Creative",  "User Presets" };
    return categories;
}

plugin::Base::ParameterList createParameterLayout()
{
    plugin::Base::ParameterList list;
    // By JUCE's skew rule, 0.4 puts the middle of the Time control at 1 + 7999 * 0.5^2.5, about
    // 1415 ms.
    addFloats (list, {
                         { ids::time, "Time", 1.0f, 8000.0f, 375.0f, 0.001f, 0.4f, "ms" },
                         { ids::feedback, "Feedback", 0.0f, 95.0f, 35.0f, 0.001f, 1.0f, "%" },
                         { ids::mix, "Mix", 0.0f, 100.0f, 30.0f, 0.001f, 1.0f, "%" },
                         { ids::lowCut, "Feedback low cut", 0.0f, 2000.0f, 20.0f, 0.001f, 0.4f, "Hz" },
                         { ids::highCut, "Feedback high cut", 20.0f, 20000.0f, 12000.0f, 0.001f, 0.4f, "Hz" },
                         { ids::offset, "Stereo offset", -100.0f, 100.0f, 0.0f, 0.001f, 1.0f, "ms" },
                         { ids::modDepth, "Modulation depth", 0.0f, 20.0f, 0.0f, 0.001f, 1.0f, "ms" },
                         { ids::modRate, "Modulation rate", 0.05f, 10.0f, 0.4f, 0.001f, 0.5f, "Hz" },
                         { ids::shift, "Repeat pitch", -12.0f, 12.0f, 0.0f, 0.001f, 1.0f, "st" },
                         // Tap positions are continuous: a recorded rhythm lands where it was tapped.
                         { ids::tap1, "Tap 1 position", 0.001f, 1.0f, 0.25f, 0.0f, 1.0f, "cycle" },
                         { ids::tap2, "Tap 2 position", 0.001f, 1.0f, 0.5f, 0.0f, 1.0f, "cycle" },
                         { ids::tap3, "Tap 3 position", 0.001f, 1.0f, 0.75f, 0.0f, 1.0f, "cycle" },
                         { ids::tap4, "Tap 4 position", 0.001f, 1.0f, 1.0f, 0.0f, 1.0f, "cycle" },
                     });
    // The upper limit matches the four tap position parameters above; a higher count would have no
    // position to go with it.
    list.push_back (std::make_unique<juce::AudioParameterInt> (juce::ParameterID { ids::tapCount, 1 },
                                                               "Tap count", 1, 4, 4));
    addSwitch (list, ids::pattern, "Tap pattern");
    addFloats (list, { { ids::tempo, "Tempo", 30.0f, 300.0f, 120.0f, 0.001f, 1.0f, "BPM" } });
    addSwitch (list, ids::sync, "Tempo sync");
    addSwitch (list, ids::pingPong, "Ping-pong");
    // On by default, so a tempo reported by the host outranks both the Tempo parameter and a
    // tapped one.
    addSwitch (list, ids::hostTempo, "Use host tempo", true);
    addSwitch (list, ids::midiTap, "MIDI tap (C4 / 60)");
    // Index 3 makes "1/4" the default.
    addChoice (list, ids::division, "Division", divisionNames(), 3);
    addChoice (list, ids::feel, "Feel", { "Straight", "Dotted", "Triplet" });
    addFloats (list, {
                         { ids::masterGain, "Master gain", -24.0f, 24.0f, 0.0f, 0.01f, 1.0f, "dB" },
                         { ids::outputGain, "Output gain", -24.0f, 24.0f, 0.0f, 0.01f, 1.0f, "dB" },
                         { ids::width, "Width", 0.0f, 200.0f, 120.0f, 0.001f, 1.0f, "%" },
                         { ids::damping, "Damping", 0.0f, 100.0f, 0.0f, 0.001f, 1.0f, "%" },
                         { ids::modWidth, "Modulation width", 0.0f, 200.0f, 100.0f, 0.001f, 1.0f, "%" },
                         { ids::modAmount, "Modulation amount", 0.0f, 100.0f, 42.0f, 0.001f, 1.0f, "%" },
                         { ids::duckThreshold, "Duck threshold", -60.0f, 0.0f, -24.0f, 0.001f, 1.0f, "dB" },
                         { ids::duckAmount, "Duck amount", 0.0f, 100.0f, 70.0f, 0.001f, 1.0f, "%" },
                         { ids::duckRelease, "Duck release", 5.0f, 1000.0f, 250.0f, 0.001f, 0.5f, "ms" },
                         { ids::tone, "Tone", -12.0f, 12.0f, -6.2f, 0.001f, 1.0f, "dB" },
                         { ids::drive, "Drive", 0.0f, 100.0f, 32.0f, 0.001f, 1.0f, "%" },
                         { ids::age, "Age", 0.0f, 100.0f, 48.0f, 0.001f, 1.0f, "%" },
                         { ids::flutter, "Flutter", 0.0f, 100.0f, 18.0f, 0.001f, 1.0f, "%" },
                     });
    // A row's place here sets its host order and also its default, through the index test in the
    // loop.
    static constexpr std::pair<const char*, const char*> modules[] = {
        { ids::feedbackOn, "Feedback module" }, { ids::filterOn, "Filter module" },
        { ids::modOn, "Modulation module" },    { ids::widthOn, "Width module" },
        { ids::duckOn, "Ducking module" },      { ids::satOn, "Saturation module" },
    };
    // Feedback, filter and modulation start on; width, ducking and saturation start off.
    for (std::size_t i = 0; i < std::size (modules); ++i)
        addSwitch (list, modules[i].first, modules[i].second, i < 3);
    // These four choices also reach Settings as plain indices, so their names must stay in the
    // order the engine numbers them.
    addChoice (list, ids::character, "Character", { "Tape", "Tube", "Digital" });
    addChoice (list, ids::outputMode, "Output mode", { "Normal", "Wet only", "Mono" });
    addChoice (list, ids::modShape, "Modulation shape", { "Sine", "Triangle", "Square", "Random" });
    addChoice (list, ids::modTarget, "Modulation target", { "Delay Time", "Filter", "Level" });
    return list;
}
} // namespace corvane::delay
