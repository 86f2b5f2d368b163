#pragma once

#include "plugin/Base.h"

#include <array>

namespace corvane::keys
{
/** The macros' parameter ids, in the order they follow the melodic base's parameters. */
namespace ids
{
inline constexpr const char* warmth = "warmth";
inline constexpr const char* wood = "wood";
inline constexpr const char* motion = "motion";
inline constexpr const char* space = "space";
inline constexpr const char* attack = "attack";
inline constexpr const char* tone = "tone";
inline constexpr const char* release = "release";
inline constexpr const char* blend = "blend";
inline constexpr const char* mode = "mode";
} // namespace ids

inline constexpr std::array<const char*, 9> macroIds { ids::warmth,  ids::wood,   ids::motion,
                                                       ids::space,   ids::attack, ids::tone,
                                                       ids::release, ids::blend,  ids::mode };

/** Appends the nine macros to the melodic base's layout. */
void appendParameters (plugin::Base::ParameterList& layout);
} // namespace corvane::keys
