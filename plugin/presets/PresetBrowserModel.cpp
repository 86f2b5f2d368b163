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
} // namespace corvane::presets
