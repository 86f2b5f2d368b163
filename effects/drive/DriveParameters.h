#pragma once

#include "plugin/Base.h"

namespace corvane::drive
{
/** Parameter ids of Corvane Drive, saved in hosts' projects and presets. */
namespace ids
{
inline constexpr const char* drive = "drive";
inline constexpr const char* mix = "mix";
inline constexpr const char* output = "output";
inline constexpr const char* input = "input";
inline constexpr const char* driveType = "driveType";
inline constexpr const char* character = "character";
inline constexpr const char* outputPosition = "outputPosition";
inline constexpr const char* low = "low";
inline constexpr const char* mid = "mid";
inline constexpr const char* high = "high";
inline constexpr const char* mixDynamics = "mixDynamics";
inline constexpr const char* softClip = "softClip";
inline constexpr const char* preFilterOn = "preFilterOn";
inline constexpr const char* preFilterType = "preFilterType";
inline constexpr const char* preFilterFrequency = "preFilterFrequency";
inline constexpr const char* postFilterOn = "postFilterOn";
inline constexpr const char* postFilterType = "postFilterType";
inline constexpr const char* postFilterFrequency = "postFilterFrequency";
inline constexpr const char* oversampling = "oversampling";
inline constexpr const char* stereoLink = "stereoLink";
} // namespace ids

/** "Tube", "Tape", "Transistor", "Diode", "Fuzz". */
const juce::StringArray& driveTypeNames();

/** The 20 parameters in host order; there is no bypass parameter. */
plugin::Base::ParameterList layout();
} // namespace corvane::drive
