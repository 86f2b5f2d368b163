#pragma once

#include "plugin/presets/ProductPresets.h"

#include <vector>

namespace corvane::utility
{
/** The sidebar's categories: "Home" (all), then the factory ones and two that hold none yet. */
const juce::StringArray& presetCategoryNames();

/** The ids a preset holds: every parameter but the monitoring ones, "listen", "bypassFx" and
    "bypass". */
std::vector<juce::String> presetParameterIds (const juce::AudioProcessor& processor);

/** The library "Utility" over the preset ids with the main list, the extra and retired lists and
    the user presets, "Init" selected; and the compare slots over the same ids. Message thread. */
presets::ProductPresets buildPresets (juce::AudioProcessor& processor,
                                      juce::AudioProcessorValueTreeState& state);

/** The library indices the browser shows for a category and search text, in library order; "Home"
    or an index outside the list shows every category. Message thread. */
std::vector<int> visiblePresets (const presets::PresetLibrary& library, int categoryIndex,
                                 const juce::String& searchText);
} // namespace corvane::utility
