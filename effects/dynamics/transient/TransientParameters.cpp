/*
 * Declares the plug-in's parameters and turns their raw values into engine settings. The id
 * strings tie the two halves together: makeTransientParameters creates parameters under them and
 * the ParameterValues constructor finds them again, so an id has to change in both places. After
 * that, read() works through the stored pointers without a lookup.
 */
#include "effects/dynamics/transient/TransientParameters.h"

#include "plugin/parameters/ParameterBuilders.h"

#include <cmath>

namespace corvane::transient
{
namespace
{
constexpr float step = 0.01f;

void makeFloatParameter (plugin::Base::ParameterList& list, const char* id, const char* name, float minimum,
                         float maximum, int defaultValue, const char* label, float skew = 1.0f)
{
    plugin::addFloatParameter (list, id, name, minimum, maximum, (float) defaultValue, label, skew, step);
}

// Relaxed order is enough because each value stands alone. One read() may mix values from before
// and after a change.
float load (const std::atomic<float>* value) noexcept
{
    return value->load (std::memory_order_relaxed);
}

// A choice arrives as a float holding its index, so 2.0 becomes 2. NaN and infinity have no
// meaningful rounding and give 0, the first entry.
int index (const std::atomic<float>* value) noexcept
{
    const float v = load (value);
    return std::isfinite (v) ? (int) std::lround (v) : 0;
}
} // namespace

plugin::Base::ParameterList makeTransientParameters()
{
    plugin::Base::ParameterList list;
    constexpr const char* gainIds[] = { "attack", "sustain", "output" };
    constexpr const char* gainNames[] = { "Attack", "Sustain", "Output" };
    // The two arrays are read in step and must keep the same length and order.
    for (size_t i = 0; i < std::size (gainIds); ++i)
        makeFloatParameter (list, gainIds[i], gainNames[i], -24.0f, 24.0f, 0, "dB");
    plugin::addSwitch (list, "bypass", "Bypass", false);
    makeFloatParameter (list, "sensitivity", "Sensitivity", -18.0f, 12.0f, 0, "dB");
    makeFloatParameter (list, "mix", "Mix", 0.0f, 100.0f, 100, "%");
    makeFloatParameter (list, "attackTime", "Attack time", 1.0f, 50.0f, 10, "ms", 0.5f);
    makeFloatParameter (list, "sustainTime", "Sustain time", 20.0f, 500.0f, 120, "ms", 0.5f);
    // The position in the list is the number read() passes on, here Precise 0, Smooth 1 and Punch
    // 2, so reordering changes what a value selects.
    plugin::addChoice (list, "mode", "Mode", { "Precise", "Smooth", "Punch" }, 0);
    plugin::addChoice (list, "listen", "Listen", { "Off", "Attack", "Sustain" }, 0);
    plugin::addSwitch (list, "link", "Link", false);
    return list;
}

ParameterValues::ParameterValues (const juce::AudioProcessorValueTreeState& tree)
{
    // The tree owns these atomics and must outlive this object. An unknown id yields null, which
    // load() does not check for.
    const auto find = [&tree] (const char* id) { return tree.getRawParameterValue (id); };
    attack = find ("attack");
    sustain = find ("sustain");
    output = find ("output");
    bypass = find ("bypass");
    sensitivity = find ("sensitivity");
    mix = find ("mix");
    attackTime = find ("attackTime");
    sustainTime = find ("sustainTime");
    mode = find ("mode");
    listen = find ("listen");
}

TransientSettings ParameterValues::read() const noexcept
{
    TransientSettings s;
    s.attackDb = load (attack);
    s.sustainDb = load (sustain);
    s.outputDb = load (output);
    s.bypass = load (bypass) > 0.5f;
    s.sensitivityDb = load (sensitivity);
    // Percent becomes a share: 50 gives 0.5.
    s.mix = load (mix) / 100.0;
    s.mode = index (mode);
    s.attackTimeMs = load (attackTime);
    s.sustainTimeMs = load (sustainTime);
    s.listen = index (listen);
    return s;
}
} // namespace corvane::transient
