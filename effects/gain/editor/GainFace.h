#pragma once

#include "plugin/drawing/Scene.h"
#include "plugin/presets/ProductPresets.h"

#include <vector>

namespace corvane::gain
{
/** The face's design size in design units. */
inline constexpr float faceWidth = 1448.0f, faceHeight = 1086.0f;

/** The module's embedded files by name ("scene_json", the logos and pictures,
    "factorypresetsextra_json", "factorypresetsretired_json"); null and size 0 for any other. */
const char* gainResource (const char* name, int& size);

/** The face "gain.face", parsed on first use and kept for the module's lifetime. Message thread. */
const drawing::Scene& gainScene();

/** A knob the face draws without a parameter of its own, and the parameter the editor gives it. */
struct MappedKnob
{
    const char* sceneName; // the knob's "parameter" in the scene
    const char* slug;      // its id is "gain.unmapped." + slug + ".control"
    const char* parameterId;
};

/** Input Trim, Output Trim, Balance and Stereo Width. */
const std::vector<MappedKnob>& gainKnobMap();

/** The parameter a face control stands for when the knob map names its slug; empty otherwise. */
juce::String mappedParameterId (const juce::String& controlId);

/** A knob readout: "width" as a whole " %", "pan" and "balance" as "C" or "L "/"R " and a whole
    " %", the dB parameters with one decimal, a "+" before positive values, and " dB". */
juce::String formatGainValue (const juce::String& parameterId, float value);

/** A meter readout in dB: "-inf" at or below -100, else one decimal at most. */
juce::String meterReadoutText (float decibels);

/** The ids presets, compare slots and the edit history cover: every parameter but "bypass". */
const std::vector<juce::String>& presetIds();

/** The sidebar's categories in order; an index is the face's "category" condition. */
const juce::StringArray& presetCategories();

/** The main factory list, one line of JSON compiled into the module. */
const char* mainFactoryPresets();

/** The library "Gain" with the factory and retired lists and the user presets, and the compare
    slots over presetIds. Message thread. */
presets::ProductPresets buildPresets (juce::AudioProcessorValueTreeState& parameters);
} // namespace corvane::gain
