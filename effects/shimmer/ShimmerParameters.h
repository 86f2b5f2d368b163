#pragma once

#include "plugin/Base.h"

namespace corvane::shimmer
{
namespace ids
{
inline constexpr const char* interval = "interval";
inline constexpr const char* feedback = "feedback";
inline constexpr const char* mix = "mix";
inline constexpr const char* decay = "decay";
inline constexpr const char* lowCut = "lowCut";
inline constexpr const char* highCut = "highCut";
inline constexpr const char* damping = "damping";
inline constexpr const char* rate = "rate";
inline constexpr const char* depth = "depth";
inline constexpr const char* diffusion = "diffusion";
inline constexpr const char* output = "output";
inline constexpr const char* algorithm = "algorithm";
inline constexpr const char* modulation = "modulation";
inline constexpr const char* bypass = "bypass";
} // namespace ids

/** The algorithm choice's texts, by stored index. */
const juce::StringArray& algorithmNames();

/** The fourteen parameters in their order; states and presets store them by id. */
plugin::Base::ParameterList layout();
} // namespace corvane::shimmer
