#pragma once

#include "plugin/Base.h"

namespace corvane::space
{
namespace ids
{
inline constexpr const char* size = "size";
inline constexpr const char* predelay = "predelay";
inline constexpr const char* width = "width";
inline constexpr const char* damping = "damping";
inline constexpr const char* brightness = "brightness";
inline constexpr const char* diffusion = "diffusion";
inline constexpr const char* early = "early";
inline constexpr const char* late = "late";
inline constexpr const char* mix = "mix";
inline constexpr const char* output = "output";
inline constexpr const char* lowHz = "lowHz";
inline constexpr const char* highHz = "highHz";
inline constexpr const char* listenerX = "listenerX";
inline constexpr const char* listenerY = "listenerY";
inline constexpr const char* algorithm = "algorithm";
inline constexpr const char* lowCut = "lowCut";
inline constexpr const char* highCut = "highCut";
inline constexpr const char* bypass = "bypass";
} // namespace ids

/** The algorithm choice's texts, by index. */
const juce::StringArray& algorithmNames();

/** The skew that puts the geometric mean of minimum and maximum at mid-travel, in single precision. */
float geometricSkew (float minimum, float maximum);

/** The eighteen parameters in their order; preset files rely on it. */
plugin::Base::ParameterList layout();
} // namespace corvane::space
