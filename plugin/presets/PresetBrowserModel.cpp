#include "plugin/presets/PresetBrowserModel.h"

namespace corvane::presets
{
namespace
{
bool inCategory (const PresetLibrary& library, const Preset& entry, const juce::String& category)
{
    if (category.isEmpty())
        return true;
    if (category == "Favourites")
        return library.favourites.contains (entry.id());
    if (category == "User")
        return !entry.isFactory;
    return entry.isFactory && entry.category == category;
}
} // namespace

std::vector<int> PresetBrowserModel::entriesInCategory (const PresetLibrary& library,
                                                        const juce::String& searchText,
                                                        const juce::String& category)
{
    std::vector<int> indices;
    for (int i = 0; i < (int) library.entries.size(); ++i)
    {
        const auto& entry = library.entries[(std::size_t) i];
        if (inCategory (library, entry, category) &&
            (searchText.isEmpty() || entry.name.containsIgnoreCase (searchText)))
            indices.push_back (i);
    }
    return indices;
}

juce::String userCategoryLabel (const juce::String& rowLabel)
{
    return rowLabel == "User Presets" ? juce::String ("User") : rowLabel;
}

std::vector<int> presetsInSelectedCategory (const PresetLibrary& library, const juce::String& rowLabel)
{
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
