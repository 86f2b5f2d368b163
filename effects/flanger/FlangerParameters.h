#pragma once

#include "plugin/Base.h"

namespace corvane::flanger
{
/** Parameter ids of Corvane Flanger, saved in hosts' projects and presets. */
namespace ids
{
inline constexpr const char* rate = "rate";
inline constexpr const char* depth = "depth";
inline constexpr const char* manual = "manual";
inline constexpr const char* feedback = "feedback";
inline constexpr const char* phase = "phase";
inline constexpr const char* width = "width";
inline constexpr const char* lowCut = "lowCut";
inline constexpr const char* highCut = "highCut";
inline constexpr const char* mix = "mix";
inline constexpr const char* output = "output";
inline constexpr const char* tempo = "tempo";
inline constexpr const char* bypass = "bypass";
inline constexpr const char* throughZero = "throughZero";
inline constexpr const char* invert = "invert";
inline constexpr const char* sync = "sync";
inline constexpr const char* shape = "shape";
inline constexpr const char* division = "division";
inline constexpr const char* variant = "variant";
inline constexpr const char* voicing = "voicing";
inline constexpr const char* stages = "stages";
inline constexpr const char* stereoMode = "stereoMode";
inline constexpr const char* stereoOffset = "stereoOffset";
inline constexpr const char* waveExtra = "waveExtra";
inline constexpr const char* spread = "spread";
inline constexpr const char* autoGain = "autoGain";
} // namespace ids

/** The taps of each "stages" choice: 2, 3, 4, 6, 8; an index outside 0 .. 4 is held to the ends. */
int stagesOfChoice (int index) noexcept;

/** The 25 parameters in host order. */
plugin::Base::ParameterList layout();
} // namespace corvane::flanger
