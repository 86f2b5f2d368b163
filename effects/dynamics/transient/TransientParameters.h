#pragma once

#include "effects/dynamics/transient/engine/TransientSettings.h"
#include "plugin/Base.h"

#include <atomic>

namespace corvane::transient
{
/** The Transient's eleven parameters in host order. */
plugin::Base::ParameterList makeTransientParameters();

/** The raw parameter values the engine's settings are read from, looked up once; "link" is the
    editor's alone. */
struct ParameterValues
{
    explicit ParameterValues (const juce::AudioProcessorValueTreeState& tree);

    const std::atomic<float>*attack, *sustain, *output, *bypass, *sensitivity, *mix, *attackTime,
        *sustainTime, *mode, *listen;

    /** Any thread: it only loads atomics. */
    TransientSettings read() const noexcept;
};
} // namespace corvane::transient
