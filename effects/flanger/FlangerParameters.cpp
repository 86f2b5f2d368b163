/*
 * Builds the flanger's parameter list and turns a "stages" choice index into a tap count.
 * Continuous ranges are written in user units, so percentages here stand against fractions in
 * Settings: depth 75 % corresponds to 0.75 there. The defaults agree with those of Settings and
 * have to be changed together with them.
 */
#include "effects/flanger/FlangerParameters.h"

#include "plugin/parameters/ParameterBuilders.h"

#include <algorithm>

namespace corvane::flanger
{
int stagesOfChoice (int index) noexcept
{
    // The table, the clamp's upper bound of 4 and the labels of the "stages" choice must change
    // together. Index 2 gives 4 taps, -1 gives 2 and 9 gives 8.
    static constexpr int taps[] = { 2, 3, 4, 6, 8 };
    return taps[std::clamp (index, 0, 4)];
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
        { ids::rate, "Rate", 0.02f, 10.0f, 0.25f, "Hz" },
        { ids::depth, "Depth", 0.0f, 100.0f, 75.0f, "%" },
        { ids::manual, "Manual delay", 0.1f, 10.0f, 5.0f, "ms" },
        { ids::feedback, "Feedback", -95.0f, 95.0f, 40.0f, "%" },
        { ids::phase, "Stereo phase", 0.0f, 360.0f, 180.0f, "deg" },
        { ids::width, "Stereo width", 0.0f, 200.0f, 100.0f, "%" },
        { ids::lowCut, "Feedback low cut", 0.0f, 1000.0f, 50.0f, "Hz" },
        { ids::highCut, "Feedback high cut", 500.0f, 20000.0f, 8000.0f, "Hz" },
        { ids::mix, "Mix", 0.0f, 100.0f, 50.0f, "%" },
        { ids::output, "Output", -18.0f, 6.0f, 0.0f, "dB" },
        { ids::tempo, "Tempo fallback", 30.0f, 300.0f, 120.0f, "BPM" },
    };
    plugin::Base::ParameterList list;
    // Table order is the order of adding, so moving a row changes the host order.
    for (const auto& spec : floats)
        plugin::addParameter (list, spec.id, spec.name, spec.minimum, spec.maximum, spec.defaultValue,
                              spec.label);
    plugin::addSwitch (list, ids::bypass, "Bypass", false);
    plugin::addSwitch (list, ids::throughZero, "Through-zero", true);
    plugin::addSwitch (list, ids::invert, "Invert wet", false);
    plugin::addSwitch (list, ids::sync, "Tempo sync", false);
    plugin::addChoice (list, ids::shape, "Waveform", { "Sine", "Triangle" }, 0);
    plugin::addChoice (list, ids::division, "Cycle division", { "1/8", "1/4", "1/2", "1/1", "2/1" }, 2);
    // A label's position is its value: Tape is 1, as in Settings::variant, so reordering labels
    // would change their meaning.
    plugin::addChoice (list, ids::variant, "Mode variant", { "Standard", "Tape", "Multi-Stage" }, 0);
    plugin::addChoice (list, ids::voicing, "Voicing", { "Subtle", "Wide", "Extreme" }, 1);
    // The default is an index, not a tap count: 2 selects "4".
    plugin::addChoice (list, ids::stages, "Stages", { "2", "3", "4", "6", "8" }, 2);
    plugin::addChoice (list, ids::stereoMode, "Stereo mode", { "Mono", "Stereo", "Cross" }, 1);
    // Moves in whole percent steps, unlike the table's entries, which pass no step.
    plugin::addParameterWithStep (list, ids::stereoOffset, "Stereo Offset", -100.0f, 100.0f, 0.0f, "%", 1.0f);
    plugin::addChoice (list, ids::waveExtra, "Extra waveform", { "None", "Square", "Saw", "Random" }, 0);
    plugin::addParameter (list, ids::spread, "Spread", 0.0f, 100.0f, 100.0f, "%");
    plugin::addSwitch (list, ids::autoGain, "Auto Gain", false);
    return list;
}
} // namespace corvane::flanger
