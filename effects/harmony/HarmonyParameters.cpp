/*
 * Builds the plug-in's parameter list, with the label, range and default of each entry. The
 * processor hands the list to its base and reads the values back by id as raw floats. A choice
 * arrives there as the index of its entry, so reordering a choice changes what the engine does
 * with a stored value.
 */
#include "effects/harmony/HarmonyParameters.h"

#include "plugin/parameters/ParameterBuilders.h"

namespace corvane::harmony
{
plugin::Base::ParameterList layout()
{
    plugin::Base::ParameterList list;
    plugin::addChoice (list, ids::key, "Key",
                       { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" }, 0);
    // The position is the index quantizerScale looks up in its table, so an entry added or moved
    // needs the same change there.
    plugin::addChoice (
        list, ids::scale, "Scale",
        { "Major", "Natural Minor", "Harmonic Minor", "Dorian", "Mixolydian", "Lydian", "Phrygian" }, 0);
    plugin::addChoice (list, ids::mode, "Harmony mode", { "Chord", "Interval", "Scale", "Fixed" }, 0);
    // Index 2 is three voices; readSettings adds 1 to the index.
    plugin::addChoice (list, ids::voices, "Voices", { "1", "2", "3" }, 2);
    plugin::addChoice (list, ids::style, "Style", { "Natural", "Modern", "Choir", "Formant" }, 0);
    plugin::addFloatParameter (list, ids::humanize, "Humanize", 0.0f, 100.0f, 0.0f, "%");
    plugin::addFloatParameter (list, ids::timing, "Timing", 0.0f, 50.0f, 12.0f, "ms");
    plugin::addFloatParameter (list, ids::drift, "Pitch drift", 0.0f, 50.0f, 8.0f, "cents");
    // The same defaults stand in Engine::Settings, so edit both together.
    static constexpr float intervals[] = { 7.0f, -3.0f, -7.0f };
    static constexpr float levels[] = { -3.2f, -4.1f, -6.0f };
    for (int j = 0; j < 3; ++j)
    {
        const auto voice = "Voice " + juce::String (j + 1);
        plugin::addFloatParameter (list, ids::interval[j], voice + " interval", -12.0f, 12.0f, intervals[j],
                                   "st", 1.0f, 1.0f);
        plugin::addFloatParameter (list, ids::level[j], voice + " level", -24.0f, 6.0f, levels[j], "dB", 1.0f,
                                   0.1f);
        plugin::addFloatParameter (list, ids::pan[j], voice + " pan", -100.0f, 100.0f, 0.0f, "%", 1.0f, 1.0f);
    }
    plugin::addChoice (list, ids::chord, "Chord", { "I", "ii", "iii", "IV", "V", "vi", "vii" }, 0);
    // Label and id differ: Output is the switch ids::enabled, while ids::output is the decibel
    // control labelled Level.
    plugin::addSwitch (list, ids::enabled, "Output", false);
    plugin::addFloatParameter (list, ids::width, "Width", 0.0f, 200.0f, 100.0f, "%", 1.0f, 1.0f);
    plugin::addFloatParameter (list, ids::output, "Level", -18.0f, 6.0f, 0.0f, "dB");
    plugin::addChoice (list, ids::space, "Space", { "Subtle", "Wide", "Big", "Ambient" }, 1);
    plugin::addSwitch (list, ids::bypass, "Bypass", false);
    return list;
}
} // namespace corvane::harmony
