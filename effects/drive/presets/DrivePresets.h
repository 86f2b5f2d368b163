#pragma once

#include "plugin/presets/PresetLibrary.h"

#include <vector>

namespace corvane::drive
{
/** The browser's categories: "Presets" (all), the factory ones, "Modulation", "User Presets". */
const juce::StringArray& presetCategoryNames();

/** The library indices a browser shows for a category row and search text, in library order; an
    index outside the category list counts as "Presets". Message thread. */
std::vector<int> visiblePresets (const presets::PresetLibrary& library, int categoryIndex,
                                 const juce::String& searchText);

/** Loads the next (+1) or previous (-1) of the visible presets, wrapping; true when it moved.
    Message thread. */
bool stepVisiblePreset (presets::PresetLibrary& library, int direction, int categoryIndex,
                        const juce::String& searchText);
} // namespace corvane::drive
