#pragma once

#include "plugin/Base.h"

#include <array>
#include <vector>

namespace corvane::drums
{
/** The thirteen parameters of each pad, as id suffixes in creation order. */
inline constexpr std::array<const char*, 13> padSuffixes { "gain", "pan",  "prob", "hum",   "vel",
                                                           "mute", "tune", "damp", "trans", "atk",
                                                           "dec",  "cut",  "res" };

/** "pad", the two-digit pad number (index + 1) and the suffix: "pad01gain". */
juce::String padParameterId (int pad, const char* suffix);
/** "Pad " and the pad number without a leading zero: "Pad 1". */
juce::String padName (int pad);

/** Every parameter in host order: the sixteen pads, then output, room, sequencer, bus switches,
    the four equaliser bands, compressor and saturation. */
plugin::Base::ParameterList layout();

/** The 25 parameters presets store and apply, in their order. */
const std::vector<juce::String>& presetScope();

const juce::StringArray& roomTypeNames();
const juce::StringArray& stepSizeNames();
} // namespace corvane::drums
