#pragma once

#include "plugin/presets/CompareSlots.h"
#include "plugin/presets/History.h"
#include "plugin/presets/PresetLibrary.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace corvane::compressor
{
/** The ids presets, compare slots and the edit history cover: all but "lookahead", "external",
    "bypass" and "listen", in host order. */
const std::vector<juce::String>& presetIds();

/** The sidebar's categories in order; a row's index is the face's "category" condition. */
const juce::StringArray& presetCategories();

/** The main factory list, one line of JSON compiled into the module. */
const char* mainFactoryPresets();

/** The module's embedded preset lists by name: "factorypresetsextra_json" and
    "factorypresetsretired_json"; any other name gives null and size 0. */
const char* findPresetResource (const char* name, int& size);

/** What an editor browses presets with, over presetIds; the editor owns it. */
struct Presets
{
    std::unique_ptr<presets::PresetLibrary> library;
    std::unique_ptr<presets::CompareSlots> compare;
    std::unique_ptr<presets::History> history;
};

/** The library "Compressor" with the main, extra and retired factory lists and the user presets,
    the compare slots (both holding the current values) and the edit history (100 steps, settling
    after 300 ms). Message thread. */
Presets buildPresets (juce::AudioProcessorValueTreeState& parameters);
} // namespace corvane::compressor
