#pragma once

#include "plugin/Base.h"

namespace corvane::tape
{
/** Parameter ids of Corvane Tape, saved in hosts' projects. */
namespace ids
{
inline constexpr const char* drive = "drive";
inline constexpr const char* wow = "wow";
inline constexpr const char* flutter = "flutter";
inline constexpr const char* bump = "bump";
inline constexpr const char* mix = "mix";
inline constexpr const char* output = "output";
inline constexpr const char* inputGain = "inputGain";
inline constexpr const char* inputCharacter = "inputCharacter";
inline constexpr const char* autoGain = "autoGain";
inline constexpr const char* tapeType = "tapeType";
inline constexpr const char* saturationMode = "saturationMode";
inline constexpr const char* bumpHz = "bumpHz";
inline constexpr const char* bias = "bias";
inline constexpr const char* biasMode = "biasMode";
inline constexpr const char* noise = "noise";
inline constexpr const char* noiseType = "noiseType";
inline constexpr const char* quality = "quality";
inline constexpr const char* oversampling = "oversampling";
} // namespace ids

/** The head-bump frequencies of the "bumpHz" choices, in Hz. */
inline constexpr double bumpFrequenciesHz[] = { 40.0, 60.0, 80.0, 100.0, 150.0 };

/** The parameters of Corvane Tape, in host order. */
plugin::Base::ParameterList makeParameters();
} // namespace corvane::tape
