#pragma once

#include "plugin/Base.h"

namespace corvane::utility
{
/** Parameter ids of Corvane Utility, saved in hosts' projects and presets. */
namespace ids
{
inline constexpr const char* gain = "gain";
inline constexpr const char* invertL = "invertL";
inline constexpr const char* invertR = "invertR";
inline constexpr const char* delay = "delay";
inline constexpr const char* width = "width";
inline constexpr const char* monoBelow = "monoBelow";
inline constexpr const char* pan = "pan";
inline constexpr const char* panLaw = "panLaw";
inline constexpr const char* listen = "listen";
inline constexpr const char* inputRoute = "inputRoute";
inline constexpr const char* dcFilter = "dcFilter";
inline constexpr const char* softClip = "softClip";
inline constexpr const char* limiter = "limiter";
inline constexpr const char* limThreshold = "limThreshold";
inline constexpr const char* limCeiling = "limCeiling";
inline constexpr const char* limRelease = "limRelease";
inline constexpr const char* autoGain = "autoGain";
inline constexpr const char* outputTrim = "outputTrim";
inline constexpr const char* bypassFx = "bypassFx";
inline constexpr const char* bypass = "bypass";
} // namespace ids

/** The choices of the four choice parameters, in their order. */
extern const juce::StringArray panLawNames, listenNames, inputRouteNames, dcFilterNames;

/** The largest delay in samples, the top of the "delay" range. */
inline constexpr int maximumDelay = 1000;

/** The 20 parameters in host order, "bypass" last. */
plugin::Base::ParameterList layout();
} // namespace corvane::utility
