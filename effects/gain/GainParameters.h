#pragma once

#include "plugin/Base.h"

namespace corvane::gain
{
/** Parameter ids of Corvane Gain, saved in hosts' projects. */
namespace ids
{
inline constexpr const char* gain = "gain";
inline constexpr const char* pan = "pan";
inline constexpr const char* bypass = "bypass";
inline constexpr const char* inputTrim = "inputTrim";
inline constexpr const char* outputTrim = "outputTrim";
inline constexpr const char* balance = "balance";
inline constexpr const char* width = "width";
inline constexpr const char* mono = "mono";
inline constexpr const char* invertL = "invertL";
inline constexpr const char* invertR = "invertR";
inline constexpr const char* swap = "swap";
} // namespace ids

/** The parameters of Corvane Gain, in host order. */
plugin::Base::ParameterList makeParameters();
} // namespace corvane::gain
