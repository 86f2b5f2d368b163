#pragma once

#include "plugin/Base.h"

#include <array>

namespace corvane::meter
{
/** Parameter ids of Corvane Meter, saved in hosts' projects. */
namespace ids
{
inline constexpr const char* source = "source";
inline constexpr const char* scale = "scale";
inline constexpr const char* ballistics = "ballistics";
inline constexpr const char* bypass = "bypass"; ///< pauses the analysis; not the host's bypass
inline constexpr const char* averaging = "averaging";
inline constexpr const char* view = "view";
inline constexpr const char* target = "target";
inline constexpr const char* relative = "relative";
inline constexpr const char* historyLength = "historyLength";
inline constexpr const char* showMomentary = "showMomentary";
inline constexpr const char* showTarget = "showTarget";
} // namespace ids

/** The loudness targets of "target", LUFS, by index. */
inline constexpr std::array<double, 6> targetLevels { -9.0, -14.0, -16.0, -18.0, -23.0, -24.0 };

/** The history decimation of "historyLength" by index: 128 points of 100 ms blocks times it span
    12.8, 30, 60 and 120 s. */
inline constexpr std::array<double, 4> historyFactors { 1.0, 2.34375, 4.6875, 9.375 };

/** The target level of an index, clamped to the table. */
double targetLevel (int index) noexcept;

/** The parameters of Corvane Meter, in host order. */
plugin::Base::ParameterList makeParameters();
} // namespace corvane::meter
