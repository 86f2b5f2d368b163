#pragma once

#include "plugin/Base.h"

namespace corvane::chorus
{
/** Parameter ids of Corvane Chorus, saved in hosts' projects and presets. */
namespace ids
{
inline constexpr const char* rate = "rate";
inline constexpr const char* depth = "depth";
inline constexpr const char* delay = "delay";
inline constexpr const char* spread = "spread";
inline constexpr const char* mix = "mix";
inline constexpr const char* voices = "voices";
inline constexpr const char* feedback = "feedback";
inline constexpr const char* stereoWidth = "stereoWidth";
inline constexpr const char* tone = "tone";
inline constexpr const char* input = "input";
inline constexpr const char* output = "output";
inline constexpr const char* phase = "phase";
inline constexpr const char* eqLow = "eqLow";
inline constexpr const char* eqMid = "eqMid";
inline constexpr const char* eqHigh = "eqHigh";
inline constexpr const char* colour = "colour";
inline constexpr const char* shape = "shape";
inline constexpr const char* character = "character";
inline constexpr const char* sync = "sync";
inline constexpr const char* division = "division";
inline constexpr const char* bypass = "bypass";
} // namespace ids

/** "Sine", "Triangle", "Square", "Random". */
const juce::StringArray& shapeNames();
/** "Clean", "Warm", "Vintage", "Shimmer". */
const juce::StringArray& characterNames();
/** "1/8", "1/4", "1/2", "1/1", "2/1". */
const juce::StringArray& divisionNames();

/** The 21 parameters in host order. */
plugin::Base::ParameterList createParameterLayout();
} // namespace corvane::chorus
