#pragma once

#include "plugin/presets/ProductPresets.h"

#include <vector>

namespace corvane::limiter
{
/** The ids presets and the compare slots cover: all but "bypass" and "delta". */
const std::vector<juce::String>& presetIds();

/** The sidebar's styles in order; a style's index is the face's "category" condition. */
const juce::StringArray& presetCategories();

/** The main factory list, one line of JSON compiled into the module. */
const char* mainFactoryPresets();

/** The module's embedded preset lists by name: "factorypresetsextra_json" and
    "factorypresetsretired_json"; any other name gives null and size 0. */
const char* findPresetResource (const char* name, int& size);

/** The library "Limiter" with the main, extra and retired factory lists and the user presets, and
    the compare slots (both holding the current values). Message thread. */
presets::ProductPresets buildPresets (juce::AudioProcessorValueTreeState& parameters);
} // namespace corvane::limiter
