/*
 * Builds the plug-in's parameter list from a constant table, a few choices and switches and a loop
 * over the pattern steps. The calls in layout run in host order, so moving one moves its
 * parameter. Ranges are in the units a user reads, mostly percent; Processor::readSettings turns
 * them into the engine's fractions. The id and name helpers are shared, so the list, the
 * processor's lookups and the editor's menus agree.
 */
#include "effects/tremolo/TremoloParameters.h"

#include "effects/tremolo/TremoloEngine.h"
#include "plugin/parameters/ParameterBuilders.h"

namespace corvane::tremolo
{
namespace
{
struct FloatSpec
{
    const char* id;
    const char* name;
    float minimum, maximum, defaultValue;
    const char* label;
    float skew;
};
} // namespace

juce::String stepId (int pattern, int step)
{
    // Indices count from 0 and ids from 1: pattern 1, step 8 gives "p2s09". The processor finds
    // its step values through this function too, and saved projects hold the result.
    return "p" + juce::String (pattern + 1) + "s" + juce::String (step + 1).paddedLeft ('0', 2);
}

const juce::StringArray& shapeNames()
{
    // The position of a name is the shape number that shapeValue takes, so the order is fixed by
    // the engine.
    static const juce::StringArray names { "Sine", "Triangle", "Square", "Saw", "Random" };
    return names;
}

const juce::StringArray& divisionNames()
{
    static const juce::StringArray names { "1/16", "1/8", "1/4", "1/2", "1/1" };
    return names;
}

plugin::Base::ParameterList layout()
{
    static const FloatSpec floats[] = {
        { ids::rate, "Rate", 0.05f, 30.0f, 4.0f, "Hz", 0.4f },
        { ids::depth, "Depth", 0.0f, 100.0f, 0.0f, "%", 1.0f },
        { ids::smooth, "Smooth", 0.0f, 100.0f, 10.0f, "%", 1.0f },
        { ids::phase, "Phase", 0.0f, 360.0f, 0.0f, "deg", 1.0f },
        { ids::width, "Stereo width", 0.0f, 100.0f, 100.0f, "%", 1.0f },
        { ids::bias, "Bias", -100.0f, 100.0f, 0.0f, "%", 1.0f },
        { ids::mix, "Mix", 0.0f, 100.0f, 100.0f, "%", 1.0f },
        { ids::output, "Level", -18.0f, 6.0f, 0.0f, "dB", 1.0f },
        { ids::swing, "Swing", 0.0f, 100.0f, 0.0f, "%", 1.0f },
        { ids::tempo, "Tempo fallback", 30.0f, 300.0f, 120.0f, "BPM", 1.0f },
    };
    plugin::Base::ParameterList list;
    for (const auto& spec : floats)
        plugin::addFloatParameter (list, spec.id, spec.name, spec.minimum, spec.maximum, spec.defaultValue,
                                   spec.label, spec.skew);
    plugin::addChoice (list, ids::shape, "LFO shape", shapeNames(), 0);
    plugin::addChoice (list, ids::division, "Step division", divisionNames(), 1);
    plugin::addChoice (list, ids::mode, "Mode", { "Mono", "Stereo", "Ping Pong" }, 1);
    plugin::addChoice (list, ids::view, "View", { "Wave", "Pattern", "Stereo" }, 1);
    plugin::addChoice (list, ids::pattern, "Pattern", { "1", "2", "3" }, 0);
    plugin::addSwitch (list, ids::sync, "Sync", false);
    plugin::addSwitch (list, ids::run, "Play", true);
    plugin::addSwitch (list, ids::bypass, "Bypass", false);
    // A step of 0.5 is unity, (2 × 0.5)² = 1, so an untouched pattern leaves the oscillator's gain
    // as it is.
    for (int pattern = 0; pattern < patternCount; ++pattern)
        for (int step = 0; step < stepCount; ++step)
            plugin::addFloatParameter (list, stepId (pattern, step),
                                       "Pattern " + juce::String (pattern + 1) + " step " +
                                           juce::String (step + 1),
                                       0.0f, 1.0f, 0.5f, "", 1.0f);
    return list;
}
} // namespace corvane::tremolo
