/*
 * Declares the gate's parameters in two ordered groups and turns their raw values into engine
 * settings. The value pointers are looked up once by id from the finished parameter tree, so the
 * ids in the lists and in the lookups must stay the same. After that, reading only loads through
 * those pointers, afresh on each call.
 */
#include "effects/dynamics/gate/GateParameters.h"

#include "plugin/parameters/ParameterBuilders.h"
#include "plugin/parameters/ParameterRows.h"

#include <algorithm>

namespace corvane::gate
{
namespace
{
using Row = plugin::FloatRow;

// Columns are id, name, minimum, maximum, default, skew and unit. The dB rows have a skew of 1,
// the times and frequencies 0.3.
constexpr Row rows[] = {
    { "threshold", "Threshold", -100.0f, 0.0f, -24.0f, 1.0f, "dB" },
    { "hysteresis", "Hysteresis", 0.0f, 24.0f, 6.0f, 1.0f, "dB" },
    { "attack", "Attack", 0.0f, 200.0f, 5.0f, 0.3f, "ms" },
    { "hold", "Hold", 0.0f, 2000.0f, 50.0f, 0.3f, "ms" },
    { "release", "Release", 0.0f, 2000.0f, 150.0f, 0.3f, "ms" },
    { "range", "Range", 0.0f, 96.0f, 60.0f, 1.0f, "dB" },
    { "keyHighpass", "Key high-pass", 0.0f, 20000.0f, 80.0f, 0.3f, "Hz" },
    { "keyLowpass", "Key low-pass", 20.0f, 20000.0f, 8000.0f, 0.3f, "Hz" },
};

constexpr float step = 0.01f;

using plugin::rawValue;
} // namespace

plugin::Base::ParameterList makeGateParameters()
{
    plugin::Base::ParameterList list;
    for (const auto& row : rows)
        plugin::addFloatParameter (list, row.id, row.name, row.minimum, row.maximum, row.defaultValue,
                                   row.unit, row.skew, step);
    plugin::addSwitch (list, "bypass", "Bypass", false);
    return list;
}

void addGateParameters (plugin::Base::ParameterList& layout)
{
    plugin::addSwitch (layout, "keyFilterEnabled", "Sidechain filter", true);
    plugin::addSwitch (layout, "lookaheadEnabled", "Lookahead", false);
    plugin::addParameterWithStep (layout, "lookahead", "Lookahead time", 0.0f, 20.0f, 1.0f, {}, step);
    plugin::addParameterWithStep (layout, "ratio", "Expander ratio", 1.0f, 20.0f, 2.0f, {}, step);
    // The last number of each choice is the default index, so the detector starts on Peak.
    plugin::addChoice (layout, "mode", "Mode", { "Gate", "Expander" }, 0);
    plugin::addChoice (layout, "detector", "Detection", { "RMS", "Peak" }, 1);
    plugin::addChoice (layout, "channel", "Detector channel", { "L+R", "L", "R" }, 0);
}

ParameterValues::ParameterValues (const juce::AudioProcessorValueTreeState& tree)
{
    // The tree returns null for an id it does not hold, and the processor dereferences bypass
    // without a check.
    const auto find = [&tree] (const char* id) { return tree.getRawParameterValue (id); };
    threshold = find ("threshold");
    hysteresis = find ("hysteresis");
    attack = find ("attack");
    hold = find ("hold");
    release = find ("release");
    range = find ("range");
    keyHighpass = find ("keyHighpass");
    keyLowpass = find ("keyLowpass");
    bypass = find ("bypass");
    keyFilterEnabled = find ("keyFilterEnabled");
    lookaheadEnabled = find ("lookaheadEnabled");
    lookahead = find ("lookahead");
    ratio = find ("ratio");
    mode = find ("mode");
    detector = find ("detector");
    channel = find ("channel");
}

// Values are loaded one by one, so a change during the read can mix old and new ones. Bypass stays
// out of the result; the processor loads it separately.
GateSettings ParameterValues::read() const noexcept
{
    GateSettings s;
    s.threshold = rawValue (threshold);
    s.hysteresis = rawValue (hysteresis);
    s.attack = rawValue (attack);
    s.hold = rawValue (hold);
    s.release = rawValue (release);
    s.range = rawValue (range);
    s.keyHighpass = rawValue (keyHighpass);
    s.keyLowpass = rawValue (keyLowpass);
    s.keyFilterEnabled = rawValue (keyFilterEnabled) > 0.5f;
    s.lookaheadEnabled = rawValue (lookaheadEnabled) > 0.5f;
    s.lookahead = rawValue (lookahead);
    s.ratio = rawValue (ratio);
    s.expander = rawValue (mode) > 0.5f ? 1 : 0;
    // The flag runs against the choice index: RMS is index 0 and gives 1, Peak is index 1 and
    // gives 0.
    s.rms = rawValue (detector) > 0.5f ? 0 : 1;
    // The index is held to 0 (L+R), 1 (L) or 2 (R).
    s.channel = std::clamp ((int) rawValue (channel), 0, 2);
    return s;
}
} // namespace corvane::gate
