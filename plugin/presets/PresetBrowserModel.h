#pragma once

#include "plugin/presets/PresetLibrary.h"

#include <vector>

namespace corvane::presets
{
/** What a preset browser lists for its category and search field. Message thread. */
struct PresetBrowserModel
{
    /** Indices of the library's entries, in library order: an empty category keeps all,
        "Favourites" the favourite entries, "User" the user presets and any other category its
        factory presets; a non-empty search text keeps the names containing it, ignoring case. */
    static std::vector<int> entriesInCategory (const PresetLibrary& library, const juce::String& searchText,
                                               const juce::String& category);
};

/** The category a face's row label asks for: "User Presets" is "User", any other label itself. */
juce::String userCategoryLabel (const juce::String& rowLabel);
} // namespace corvane::presets
