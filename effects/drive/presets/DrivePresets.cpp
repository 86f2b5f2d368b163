/*
 * Turns a browser's category row and search text into the presets it shows, and steps through just
 * those. Stepping builds the list anew at each call from the same function that browsing uses, so
 * both agree on what is visible.
 */
#include "effects/drive/presets/DrivePresets.h"

#include "plugin/presets/PresetBrowserModel.h"

namespace corvane::drive
{
const juce::StringArray& presetCategoryNames()
{
    static const juce::StringArray names { "Presets",    "Drive",      "Distortion", "Saturation",
                                           "Amp & Tape", "Modulation", "Utility",    "User Presets" };
    return names;
}

std::vector<int> visiblePresets (const presets::PresetLibrary& library, int categoryIndex,
                                 const juce::String& searchText)
{
    const auto& names = presetCategoryNames();
    // Row 0 and any index outside the list become an empty category name; index 2 becomes
    // "Distortion".
    const auto row =
        categoryIndex > 0 && categoryIndex < names.size() ? names[categoryIndex] : juce::String();
    return presets::PresetBrowserModel::entriesInCategory (library, searchText,
                                                           presets::userCategoryLabel (row));
}

bool stepVisiblePreset (presets::PresetLibrary& library, int direction, int categoryIndex,
                        const juce::String& searchText)
{
    const auto visible = visiblePresets (library, categoryIndex, searchText);
    // An empty list returns before the library is asked to step.
    return !visible.empty() && library.step (direction, visible);
}
} // namespace corvane::drive
