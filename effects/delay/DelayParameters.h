/*
 * Gives each parameter id one spelling, shared by the layout, the processor's value lookup and the
 * preset id list. A new parameter needs a constant here, an entry in createParameterLayout, a
 * handle and a line in the processor's readSettings, and a place in presetParameterIds if presets
 * are to carry it.
 */
#pragma once

#include "plugin/Base.h"

namespace corvane::delay
{
/** Parameter ids of Corvane Delay, saved in hosts' projects and presets. */
namespace ids
{
// Changing the text of an id, unlike the name of its constant, cuts the link to values saved under
// the old text.
inline constexpr const char* time = "time";
inline constexpr const char* feedback = "feedback";
inline constexpr const char* mix = "mix";
inline constexpr const char* lowCut = "lowCut";
inline constexpr const char* highCut = "highCut";
inline constexpr const char* offset = "offset";
inline constexpr const char* modDepth = "modDepth";
inline constexpr const char* modRate = "modRate";
inline constexpr const char* shift = "shift";
// Positions run from 0.001 to 1 of a cycle. Presets carry all four, even when tapCount is lower.
inline constexpr const char* tap1 = "tap1";
inline constexpr const char* tap2 = "tap2";
inline constexpr const char* tap3 = "tap3";
inline constexpr const char* tap4 = "tap4";
inline constexpr const char* tapCount = "tapCount";
inline constexpr const char* pattern = "pattern";
// In BPM. The timer writes tapped tempos here, and a change of its value makes the processor drop
// the tapped tempo it holds.
inline constexpr const char* tempo = "tempo";
inline constexpr const char* sync = "sync";
inline constexpr const char* pingPong = "pingPong";
inline constexpr const char* hostTempo = "hostTempo";
inline constexpr const char* midiTap = "midiTap";
inline constexpr const char* division = "division";
inline constexpr const char* feel = "feel";
inline constexpr const char* masterGain = "masterGain";
inline constexpr const char* outputGain = "outputGain";
// In percent up to 200, which readSettings turns into a factor of 0 to 2.
inline constexpr const char* width = "width";
inline constexpr const char* damping = "damping";
inline constexpr const char* modWidth = "modWidth";
inline constexpr const char* modAmount = "modAmount";
inline constexpr const char* duckThreshold = "duckThreshold";
inline constexpr const char* duckAmount = "duckAmount";
inline constexpr const char* duckRelease = "duckRelease";
inline constexpr const char* tone = "tone";
inline constexpr const char* drive = "drive";
inline constexpr const char* age = "age";
inline constexpr const char* flutter = "flutter";
// The module switches, read as on above 0.5.
inline constexpr const char* feedbackOn = "feedbackOn";
inline constexpr const char* filterOn = "filterOn";
inline constexpr const char* modOn = "modOn";
inline constexpr const char* widthOn = "widthOn";
inline constexpr const char* duckOn = "duckOn";
inline constexpr const char* satOn = "satOn";
// The value is an index into the choice's names, so 1 means "Tube" here.
inline constexpr const char* character = "character";
inline constexpr const char* outputMode = "outputMode";
inline constexpr const char* modShape = "modShape";
inline constexpr const char* modTarget = "modTarget";
} // namespace ids

/** "1/32" … "1/1", by division index. */
const juce::StringArray& divisionNames();
/** The preset browser's categories, "All" first and "User Presets" last. */
const juce::StringArray& presetCategories();

/** The 45 parameters in host order; there is no bypass. Called once, by the processor. */
plugin::Base::ParameterList createParameterLayout();
} // namespace corvane::delay
