#pragma once

#include "plugin/Base.h"

namespace corvane::reverb
{
/** Parameter ids of Corvane Reverb, saved in hosts' projects and presets. */
namespace ids
{
inline constexpr const char* decay = "decay";
inline constexpr const char* size = "size";
inline constexpr const char* damping = "damping";
inline constexpr const char* predelay = "predelay";
inline constexpr const char* mix = "mix";
inline constexpr const char* width = "width";
inline constexpr const char* bypass = "bypass";
inline constexpr const char* output = "output";
inline constexpr const char* diffusion = "diffusion";
inline constexpr const char* brightness = "brightness";
inline constexpr const char* hpf = "hpf";
inline constexpr const char* lpf = "lpf";
inline constexpr const char* air = "air";
inline constexpr const char* earlyLevel = "earlyLevel";
inline constexpr const char* earlySize = "earlySize";
inline constexpr const char* earlySpread = "earlySpread";
inline constexpr const char* modDepth = "modDepth";
inline constexpr const char* modRate = "modRate";
inline constexpr const char* modStereo = "modStereo";
inline constexpr const char* duck = "duck";
inline constexpr const char* duckAttack = "duckAttack";
inline constexpr const char* duckRelease = "duckRelease";
inline constexpr const char* freeze = "freeze";
inline constexpr const char* outputPre = "outputPre";
inline constexpr const char* toneOn = "toneOn";
inline constexpr const char* earlyOn = "earlyOn";
inline constexpr const char* modOn = "modOn";
inline constexpr const char* earlyRoom = "earlyRoom";
inline constexpr const char* modMode = "modMode";
} // namespace ids

/** "Studio Hall A", "Small Room", "Wide Hall", "Tight Plate", by room index. */
const juce::StringArray& roomNames();
/** "Chorus", "Random". */
const juce::StringArray& modulationModeNames();
/** The preset browser's categories: empty for all presets, then "Hall" … "Cinematic", "User". */
const juce::StringArray& presetCategoryKeys();

/** The 29 parameters in host order: the core's, bypass, the engine's, then switches and choices. */
plugin::Base::ParameterList layout();
} // namespace corvane::reverb
