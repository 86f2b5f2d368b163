#pragma once

#include "plugin/Base.h"

namespace corvane::filter
{
namespace ids
{
inline constexpr const char* cutoff = "cutoff";
inline constexpr const char* resonance = "resonance";
inline constexpr const char* depth = "depth";
inline constexpr const char* mix = "mix";
inline constexpr const char* type = "type";
inline constexpr const char* slope = "slope";
inline constexpr const char* modulation = "modulation";
inline constexpr const char* division = "division";
inline constexpr const char* bypass = "bypass";
inline constexpr const char* modEnabled = "modEnabled";
inline constexpr const char* routing = "routing";
} // namespace ids

/** The skew that puts 1000 Hz at the middle of the cutoff's travel. */
float cutoffSkew();

/** The 11 parameters in host order. */
plugin::Base::ParameterList layout();
} // namespace corvane::filter
