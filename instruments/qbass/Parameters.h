#pragma once

#include "plugin/Base.h"
#include "plugin/presets/Preset.h"

#include <juce_core/juce_core.h>

#include <array>
#include <optional>
#include <vector>

namespace corvane::qbass
{
namespace ids
{
inline constexpr const char* drive = "drive";
inline constexpr const char* body = "body";
inline constexpr const char* punch = "punch";
inline constexpr const char* tone = "tone";
inline constexpr const char* character = "character";
inline constexpr const char* attack = "attack";
inline constexpr const char* release = "release";
inline constexpr const char* noise = "noise";
inline constexpr const char* width = "width";
inline constexpr const char* comp = "comp";
inline constexpr const char* saturate = "saturate";
inline constexpr const char* room = "room";
inline constexpr const char* amp = "amp";
inline constexpr const char* cab = "cab";
inline constexpr const char* presetTrim = "presettrim";
inline constexpr const char* seqRun = "seqrun";
inline constexpr const char* seqRate = "seqrate";
inline constexpr const char* seqSwing = "seqswing";
inline constexpr const char* seqFollow = "seqfollow";
inline constexpr const char* seqTempo = "seqtempo";
} // namespace ids

/** The five playing models, one source each, in source order. */
inline constexpr std::array<const char*, 5> modelNames { "Electric", "Picked", "Slap", "Synth", "Sub" };
inline constexpr std::array<const char*, 5> ampNames { "Clean DI", "Tube", "Vintage", "Modern", "Fuzz" };
inline constexpr std::array<const char*, 5> cabNames { "No cab", "1x15", "4x10", "8x10", "DI + Cab" };
inline constexpr std::array<const char*, 4> rateNames { "1/4", "1/8", "1/16", "1/32" };

/** The rate's name, its index clamped to 0..3. */
const char* rateName (int index);

/** Appends qBass's twenty parameters to the melodic base's list, in host order. */
void addParameters (plugin::Base::ParameterList& list);

/** The parameter a face control drives, or none. */
std::optional<juce::String> parameterForControl (const juce::String& controlId);

/** One of the amp tab's effect settings: comp, saturate and room in percent. */
struct EffectPreset
{
    const char* name;
    float comp, saturate, room;
};

inline constexpr std::array<EffectPreset, 5> effectPresets { {
    { "Dry", 0.0f, 0.0f, 0.0f },
    { "Tight", 30.0f, 15.0f, 0.0f },
    { "Warm", 25.0f, 35.0f, 10.0f },
    { "Roomy", 20.0f, 10.0f, 45.0f },
    { "Crunch", 25.0f, 50.0f, 15.0f },
} };

/** What a preset stores, in order: each source's switch and gain, then the tone, effect, swing and
    trim settings. The rhythm's run, rate, tempo and sync and the output level are the player's. */
const std::vector<juce::String>& presetParameterIds();

/** The twelve presets built into the library, one model each. */
std::vector<presets::Preset> builtInPresets();

/** The module's embedded preset lists by name: "factorypresetsextra_json" and
    "factorypresetsretired_json"; any other name gives null and size 0. */
const char* findPresetResource (const char* name, int& size);
} // namespace corvane::qbass
