#pragma once

#include "plugin/Base.h"

namespace corvane::exciter
{
/** Parameter ids of Corvane Exciter, saved in hosts' projects and presets. */
namespace ids
{
inline constexpr const char* mode = "mode";
inline constexpr const char* target = "target";
inline constexpr const char* character = "character";
inline constexpr const char* bodyHz = "bodyHz";
inline constexpr const char* airHz = "airHz";
inline constexpr const char* low = "low";
inline constexpr const char* high = "high";
inline constexpr const char* excitement = "excitement";
inline constexpr const char* harmonics = "harmonics";
inline constexpr const char* mix = "mix";
inline constexpr const char* autoGain = "autoGain";
inline constexpr const char* bypass = "bypass";
} // namespace ids

const juce::StringArray& modeNames();
const juce::StringArray& targetNames();
const juce::StringArray& characterNames();

/** The twelve parameters in host order. */
plugin::Base::ParameterList makeParameters();
} // namespace corvane::exciter
