#pragma once

#include "effects/stereo-shaper/ShaperProcessor.h"
#include "plugin/presets/ProductPresets.h"

namespace corvane::shaper
{
/** The module's embedded files by name ("factorypresets_json"); null and size 0 for any other. */
const char* shaperResource (const char* name, int& size);

/** The parameters presets store: all but the three switches "active", "monoCheck", "stereoise". */
std::vector<juce::String> presetParameterIds();

/** The library of the product "Stereo Shaper" with its five factory presets, the first selected
    (not applied), and its compare slots. Message thread. */
presets::ProductPresets makeShaperPresets (Processor& processor);

/** The "Preset options" answer: 1 steps to the next preset; 2 loads the first one and sets the
    three switches presets do not store back to their defaults, one gesture each. */
void applyPresetChoice (Processor& processor, presets::PresetLibrary& library, int choice);
} // namespace corvane::shaper
