#pragma once

#include "effects/dynamics/bus/engine/GlueSettings.h"
#include "plugin/Base.h"

#include <array>
#include <atomic>

namespace corvane::bus
{
/** One of the four continuous controls, as the layout and the editor's knobs both read it. */
struct FloatRow
{
    const char* id;
    const char* name;
    float minimum, maximum, defaultValue;
    const char* label;
};

inline constexpr std::array<FloatRow, 4> floatRows { {
    { "threshold", "Threshold", -36.0f, 0.0f, -12.0f, "dBFS" },
    { "ratio", "Ratio", 1.5f, 4.0f, 2.0f, ":1" },
    { "glue", "Glue", 0.0f, 1.0f, 0.5f, "%" },
    { "output", "Output", -18.0f, 18.0f, 0.0f, "dB" },
} };

/** The host's text of a value with that unit label: "%" shows hundredths ("50.0 %"), ":1" follows
    the number directly ("2.0:1"), other labels after a blank, no label three decimals. */
juce::String valueText (float value, const juce::String& label);
/** The number a text starts with, read back in the label's unit. */
float valueFromText (const juce::String& text, const juce::String& label);

/** The four float rows in order, then "style" and "bypass". */
plugin::Base::ParameterList layout();

/** The six raw parameter values, looked up once. */
struct ParameterValues
{
    explicit ParameterValues (juce::AudioProcessorValueTreeState& tree);

    const std::atomic<float>*threshold = nullptr, *ratio = nullptr, *glue = nullptr, *output = nullptr,
          *style = nullptr, *bypass = nullptr;

    /** Any thread: loads atomics only. The style is truncated, bypass is above one half. */
    GlueSettings read() const noexcept;
};
} // namespace corvane::bus
