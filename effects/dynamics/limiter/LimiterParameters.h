#pragma once

#include "plugin/Base.h"

namespace corvane::limiter
{
/** Parameter ids of Corvane Limiter, saved in hosts' projects and presets. */
namespace ids
{
inline constexpr const char* drive = "drive";
inline constexpr const char* ceiling = "ceiling";
inline constexpr const char* release = "release";
inline constexpr const char* bypass = "bypass";
inline constexpr const char* threshold = "threshold";
inline constexpr const char* outputTrim = "outputTrim";
inline constexpr const char* knee = "knee";
inline constexpr const char* truePeak = "truePeak";
inline constexpr const char* autoRelease = "autoRelease";
inline constexpr const char* softClip = "softClip";
inline constexpr const char* delta = "delta";
} // namespace ids

/** The eleven parameters in host order, "drive" to "delta". */
plugin::Base::ParameterList makeParameters();
} // namespace corvane::limiter
