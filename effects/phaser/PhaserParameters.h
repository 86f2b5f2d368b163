#pragma once

#include "plugin/Base.h"

namespace corvane::phaser
{
/** Parameter ids of Corvane Phaser, saved in hosts' projects and presets. */
namespace ids
{
inline constexpr const char* rate = "rate";
inline constexpr const char* depth = "depth";
inline constexpr const char* feedback = "feedback";
inline constexpr const char* centre = "centre";
inline constexpr const char* spread = "spread";
inline constexpr const char* mix = "mix";
inline constexpr const char* output = "output";
inline constexpr const char* tempo = "tempo";
inline constexpr const char* stages = "stages";
inline constexpr const char* mode = "mode";
inline constexpr const char* shape = "shape";
inline constexpr const char* division = "division";
inline constexpr const char* sync = "sync";
inline constexpr const char* bypass = "bypass";
} // namespace ids

/** "1/8", "1/4", "1/2", "1/1", "2/1". */
const juce::StringArray& divisionNames();

/** The 14 parameters in host order, bypass last. */
plugin::Base::ParameterList layout();
} // namespace corvane::phaser
