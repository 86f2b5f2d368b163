#pragma once

#include "effects/dynamics/deesser/engine/DeEsserEngine.h"
#include "plugin/Base.h"

#include <atomic>

namespace corvane::deesser
{
/** The DeEsser's nine numbers, its three choices and "bypass"; the base puts "sidechainSource"
    before them. */
plugin::Base::ParameterList makeDeEsserParameters();

/** A number's value text: "frequency" in kHz with two decimals, the others with one decimal and
    their unit, "range" shown as the cut it makes (negative). */
juce::String deesserValueText (const juce::String& id, float value, const juce::String& unit);
/** The text's leading number; times 1000 for "frequency" when it says kHz; "range" either sign. */
float deesserValueFromText (const juce::String& id, const juce::String& text);

/** The raw parameter values the engine's settings are read from, looked up once. */
struct ParameterValues
{
    explicit ParameterValues (juce::AudioProcessorValueTreeState& tree);

    const std::atomic<float>*frequency, *q, *attack, *release, *threshold, *range, *intensity, *mix, *trim,
        *mode, *detector, *filter, *bypass;

    /** Any thread: it only loads atomics. */
    Settings read() const noexcept;
};
} // namespace corvane::deesser
