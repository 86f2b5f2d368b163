#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace corvane::delay
{
/** The main factory list, one line of JSON compiled into the module. */
const char* mainFactoryPresets();

/** The module's embedded preset lists by name: "factorypresetsextra_json" and
    "factorypresetsretired_json"; any other name gives null and size 0. */
const char* findPresetResource (const char* name, int& size);

/** The 43 ids a preset stores and loads: every parameter but "tempo" and "midiTap". */
const std::vector<juce::String>& presetParameterIds();
} // namespace corvane::delay
