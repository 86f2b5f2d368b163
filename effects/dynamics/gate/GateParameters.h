#pragma once

#include "effects/dynamics/gate/engine/GateSettings.h"
#include "plugin/Base.h"

#include <atomic>

namespace corvane::gate
{
/** The Gate's threshold, hysteresis, times, range and key filter frequencies, then "bypass"; the
    base puts "sidechainSource" after them. */
plugin::Base::ParameterList makeGateParameters();

/** The rest, after "sidechainSource": the switches, lookahead, ratio and the choices. */
void addGateParameters (plugin::Base::ParameterList& layout);

/** The raw parameter values the engine's settings are read from, looked up once. */
struct ParameterValues
{
    explicit ParameterValues (const juce::AudioProcessorValueTreeState& tree);

    const std::atomic<float>*threshold, *hysteresis, *attack, *hold, *release, *range, *keyHighpass,
        *keyLowpass, *bypass, *keyFilterEnabled, *lookaheadEnabled, *lookahead, *ratio, *mode, *detector,
        *channel;

    /** Any thread: it only loads atomics. */
    GateSettings read() const noexcept;
};
} // namespace corvane::gate
