/*
 * Builds the plug-in's parameter list: eight float ranges from a table, then four choices and two
 * switches, appended in the order the host sees them. Percentages stay in displayed units here;
 * Processor::readParameters turns them into the fractions the engine takes.
 */
#include "effects/phaser/PhaserParameters.h"

#include "plugin/parameters/ParameterBuilders.h"

namespace corvane::phaser
{
const juce::StringArray& divisionNames()
{
    // Made once on the first call and kept until the program ends, so the returned reference stays
    // valid. A name's position is the index held in Settings::division: "1/4" is 1.
    static const juce::StringArray names { "1/8", "1/4", "1/2", "1/1", "2/1" };
    return names;
}

plugin::Base::ParameterList layout()
{
    struct FloatSpec
    {
        const char* id;
        const char* name;
        float minimum, maximum, defaultValue;
        const char* label;
    };
    static const FloatSpec floats[] = {
        { ids::rate, "Rate", 0.02f, 10.0f, 0.35f, "Hz" },
        { ids::depth, "Depth", 0.0f, 100.0f, 75.0f, "%" },
        { ids::feedback, "Feedback", -95.0f, 95.0f, 45.0f, "%" },
        // The id keeps its first spelling; hosts show the name.
        { ids::centre, "Center", 80.0f, 6000.0f, 1200.0f, "Hz" },
        { ids::spread, "Spread", 0.0f, 100.0f, 60.0f, "%" },
        { ids::mix, "Mix", 0.0f, 100.0f, 50.0f, "%" },
        { ids::output, "Output", -18.0f, 6.0f, 0.0f, "dB" },
        { ids::tempo, "Tempo fallback", 30.0f, 300.0f, 120.0f, "BPM" },
    };
    plugin::Base::ParameterList list;
    for (const auto& spec : floats)
        plugin::addParameter (list, spec.id, spec.name, spec.minimum, spec.maximum, spec.defaultValue,
                              spec.label);
    // Choices reach the engine as indices, so the order of the names must match Settings: index 2,
    // the default, means 8 stages there too.
    plugin::addChoice (list, ids::stages, "Stages", { "4", "6", "8", "12" }, 2);
    plugin::addChoice (list, ids::mode, "Mode", { "Classic", "Modern", "Bi-Phase", "Wide" }, 0);
    plugin::addChoice (list, ids::shape, "LFO shape", { "Sine", "Triangle", "Square", "Random" }, 0);
    plugin::addChoice (list, ids::division, "Cycle division", divisionNames(), 1);
    plugin::addSwitch (list, ids::sync, "Sync", false);
    plugin::addSwitch (list, ids::bypass, "Bypass", false);
    return list;
}
} // namespace corvane::phaser
