#pragma once

#include "plugin/Base.h"

namespace corvane::pitch
{
/** Parameter ids of Corvane Pitch, saved in hosts' projects and presets. */
namespace ids
{
inline constexpr const char* mode = "mode";
inline constexpr const char* key = "key";
inline constexpr const char* scale = "scale";
inline constexpr const char* note = "note";
inline constexpr const char* range = "range";
inline constexpr const char* amount = "amount";
inline constexpr const char* retune = "retune";
inline constexpr const char* reference = "reference";
inline constexpr const char* mix = "mix";
inline constexpr const char* assist = "assist";
inline constexpr const char* masterGain = "masterGain";
} // namespace ids

inline constexpr int rangeCount = 5;
inline constexpr int scaleCount = 14;

/** The lowest pitch of voice range `index`, clamped into the table. */
double rangeLowHz (int index);
/** "Baritone (95 Hz)" and the others, highest voice first. */
const juce::StringArray& rangeNames();
/** A MIDI note as its pitch class and octave ("C4" for 60); "--" below 0. */
juce::String noteName (int note);

/** The eleven parameters in host order. */
plugin::Base::ParameterList makeParameters();
} // namespace corvane::pitch
