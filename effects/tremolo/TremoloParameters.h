#pragma once

#include "plugin/Base.h"

namespace corvane::tremolo
{
/** Parameter ids of Corvane Tremolo, saved in hosts' projects and presets. */
namespace ids
{
inline constexpr const char* rate = "rate";
inline constexpr const char* depth = "depth";
inline constexpr const char* smooth = "smooth";
inline constexpr const char* phase = "phase";
inline constexpr const char* width = "width";
inline constexpr const char* bias = "bias";
inline constexpr const char* mix = "mix";
inline constexpr const char* output = "output";
inline constexpr const char* swing = "swing";
inline constexpr const char* tempo = "tempo";
inline constexpr const char* shape = "shape";
inline constexpr const char* division = "division";
inline constexpr const char* mode = "mode";
inline constexpr const char* view = "view";
inline constexpr const char* pattern = "pattern";
inline constexpr const char* sync = "sync";
inline constexpr const char* run = "run";
inline constexpr const char* bypass = "bypass";
} // namespace ids

inline constexpr int patternCount = 3;

/** "p1s01" .. "p3s16": pattern 0 .. 2, step 0 .. 15, the step written with two digits. */
juce::String stepId (int pattern, int step);

/** "Sine", "Triangle", "Square", "Saw", "Random". */
const juce::StringArray& shapeNames();
/** "1/16", "1/8", "1/4", "1/2", "1/1". */
const juce::StringArray& divisionNames();

/** The 18 parameters, then the 48 steps pattern by pattern, in host order. */
plugin::Base::ParameterList layout();
} // namespace corvane::tremolo
