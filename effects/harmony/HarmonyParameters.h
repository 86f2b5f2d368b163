/*
 * Names each parameter once for the two sides that need it: layout creates it under its id, and
 * the Processor constructor binds its raw value by the same id. Changing a string leaves values
 * stored under the old one without a match.
 */
#pragma once

#include "plugin/Base.h"

namespace corvane::harmony
{
/** Parameter ids of Corvane Harmony, saved in hosts' projects and presets. */
namespace ids
{
inline constexpr const char* key = "key";
inline constexpr const char* scale = "scale";
inline constexpr const char* mode = "mode";
inline constexpr const char* voices = "voices";
inline constexpr const char* style = "style";
inline constexpr const char* humanize = "humanize";
inline constexpr const char* timing = "timing";
inline constexpr const char* drift = "drift";
// Indices count from 0 but strings from 1: interval[0] is "interval1".
inline constexpr const char* interval[] = { "interval1", "interval2", "interval3" };
inline constexpr const char* level[] = { "level1", "level2", "level3" };
inline constexpr const char* pan[] = { "pan1", "pan2", "pan3" };
inline constexpr const char* chord = "chord";
inline constexpr const char* enabled = "enabled";
inline constexpr const char* width = "width";
inline constexpr const char* output = "output";
inline constexpr const char* space = "space";
inline constexpr const char* bypass = "bypass";
} // namespace ids

/** The 23 parameters in host order. */
plugin::Base::ParameterList layout();
} // namespace corvane::harmony
