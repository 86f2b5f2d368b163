/*
 * Turns the label of a category row into library indexes and steps through them. Both public step
 * functions share one helper, which builds the order anew on each call, so it follows presets
 * added or removed since the last step.
 */
#include "plugin/presets/PresetBrowserModel.h"

namespace corvane::presets
{
juce::String userCategoryLabel (const juce::String& rowLabel)
{
    return rowLabel == "User Presets" ? juce::String ("User") : rowLabel;
}

std::vector<int> presetsInSelectedCategory (const PresetLibrary& library, const juce::String& rowLabel)
{
    // The library takes an empty category as no filter, so "All" maps to that; "User Presets"
    // becomes "User" and other labels pass unchanged.
    const auto category = rowLabel == "All" ? juce::String() : userCategoryLabel (rowLabel);
    return PresetBrowserModel::entriesInCategory (library, {}, category);
}

namespace
{
bool stepInCategory (PresetLibrary& library, const juce::String& rowLabel, int direction,
                     const std::function<void()>& refreshLabel)
{
    const auto order = presetsInSelectedCategory (library, rowLabel);
    // The library steps through everything for an empty order; an empty category has nothing.
    if (order.empty() || !library.step (direction, order))
        return false;
    // Runs after the step, so the callback sees the newly loaded preset; calling an empty
    // std::function would throw.
    if (refreshLabel)
        refreshLabel();
    return true;
}
} // namespace

bool nextInCategory (PresetLibrary& library, const juce::String& rowLabel,
                     const std::function<void()>& refreshLabel)
{
    return stepInCategory (library, rowLabel, +1, refreshLabel);
}

bool previousInCategory (PresetLibrary& library, const juce::String& rowLabel,
                         const std::function<void()>& refreshLabel)
{
    return stepInCategory (library, rowLabel, -1, refreshLabel);
}
} // namespace corvane::presets
