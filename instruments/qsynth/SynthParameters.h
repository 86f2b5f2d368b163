#pragma once

#include "plugin/Base.h"

#include <cstddef>

namespace corvane::synth
{
/** The kind of a parameter row. */
enum class ParamKind
{
    toggle,
    choice,
    number
};

/** One row of qSynth's parameter table, in plain units. A switch or choice row carries min 0,
    max (states - 1), interval 1 and skew 1 for its readers; the layout builds it from its kind. */
struct ParamSpec
{
    const char* id;
    const char* name;
    ParamKind kind;
    float min, max;
    float defaultValue; ///< a switch is on above 0; a choice takes the truncated index
    float interval;     ///< 0: continuous
    float skew;
    const char* unit;
};

inline constexpr std::size_t parameterCount = 38;
/** The oscillators, filter, envelope, LFO, modulation amounts and "output": what presets of the
    first list and the playback description carry. */
inline constexpr std::size_t voiceParameterCount = 26;

/** The 38 rows, in layout order. */
const ParamSpec* parameterTable();

/** The row of an id, or null. */
const ParamSpec* findParameter (const char* id);

/** The texts of a choice row; empty for other rows. */
juce::StringArray choiceTexts (const ParamSpec& spec);

/** "Concert Hall", "Chamber", "Cathedral", "Studio", "Scoring Stage"; the index is clamped to 0..4. */
const char* hallName (int index);

/** A number's text: whole for a step of 1 or a unit of "Hz", "ms" or "%", else two decimals, then
    a blank and the unit when there is one. */
juce::String valueText (const ParamSpec& spec, float value);
/** The number a text starts with; a unit after it is ignored. */
float valueFromText (const juce::String& text);

/** One parameter per row, in table order. */
plugin::Base::ParameterList makeParameters();
} // namespace corvane::synth
