#pragma once

#include "plugin/Base.h"

namespace corvane::doubler
{
/** Parameter ids of Corvane Doubler, saved in hosts' projects and preset files. The voices' own
    follow as "voice<n>Enabled", "voice<n>Delay", "voice<n>Pan" and "voice<n>Level", n = 1..8. */
namespace ids
{
inline constexpr const char* voices = "voices";
inline constexpr const char* width = "width";
inline constexpr const char* mix = "mix";
inline constexpr const char* detune = "detune";
inline constexpr const char* tone = "tone";
inline constexpr const char* lowCut = "lowCut";
inline constexpr const char* highCut = "highCut";
inline constexpr const char* output = "output";
inline constexpr const char* autoGain = "autoGain";
inline constexpr const char* monoCheck = "monoCheck";
inline constexpr const char* bypass = "bypass";

/** The id of voice n's (1..8) parameter with that suffix: "Enabled", "Delay", "Pan" or "Level". */
juce::String voice (int n, const char* suffix);
} // namespace ids

/** The voice counts of the "voices" choices. */
inline constexpr int voiceCounts[] = { 1, 2, 4, 8 };

/** The parameters of Corvane Doubler, in host order: the ten globals, bypass, then four per voice. */
plugin::Base::ParameterList makeParameters();

} // namespace corvane::doubler
