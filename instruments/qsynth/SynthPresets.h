#pragma once

#include <juce_core/juce_core.h>

namespace corvane::synth
{
/** The first factory list, one line of JSON compiled into the module. */
const char* mainFactoryPresets();

/** The embedded lists "factorypresetsextra_json" and "factorypresetsretired_json"; null and size 0
    for any other name. */
const char* findPresetResource (const char* name, int& size);

/** The browse categories: "Library" (every preset) first; an index past the last stands for the
    user's presets. */
const juce::StringArray& presetCategories();

/** The General MIDI program a category sounds like: "Pads" 89, "Bass" 38, "Plucks" 84, "Keys" 4,
    81 for the rest. */
int generalMidiProgramFor (const juce::String& category);
} // namespace corvane::synth
