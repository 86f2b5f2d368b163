/*
 * Builds the parameter list that the processor hands to its base, and turns a target index into a
 * level in LUFS. The choice texts are only labels: the target and history numbers sit in the
 * header's tables, which must keep the same order and length as the choices here.
 */
#include "effects/meter/MeterParameters.h"

#include "plugin/parameters/ParameterBuilders.h"

namespace corvane::meter
{
double targetLevel (int index) noexcept
{
    // Index 9 gives the last entry, -24, and index -3 the first, -9.
    return targetLevels[(std::size_t) juce::jlimit (0, (int) targetLevels.size() - 1, index)];
}

plugin::Base::ParameterList makeParameters()
{
    plugin::Base::ParameterList list;
    plugin::addChoice (list, ids::source, "Source", { "Input", "Left", "Right" }, 0);
    plugin::addChoice (list, ids::scale, "Scale", { "120 dB", "90 dB", "60 dB" }, 1);
    plugin::addChoice (list, ids::ballistics, "Ballistics", { "Fast", "Standard", "Slow" }, 1);
    plugin::addSwitch (list, ids::bypass, "Pause analysis", false);
    plugin::addChoice (list, ids::averaging, "Spectrum averaging", { "Off", "Fast", "Medium", "Slow" }, 2);
    plugin::addChoice (list, ids::view, "Spectrum view", { "Filled", "Line" }, 0);
    // Index 1, the default, has to stay -14 in targetLevels too.
    plugin::addChoice (list, ids::target, "Loudness target",
                       { "-9 LUFS", "-14 LUFS", "-16 LUFS", "-18 LUFS", "-23 LUFS", "-24 LUFS" }, 1);
    plugin::addSwitch (list, ids::relative, "Loudness relative to target", false);
    plugin::addChoice (list, ids::historyLength, "History length", { "12 s", "30 s", "1 min", "2 min" }, 0);
    plugin::addSwitch (list, ids::showMomentary, "Show momentary trace", true);
    plugin::addSwitch (list, ids::showTarget, "Show target line", true);
    return list;
}
} // namespace corvane::meter
