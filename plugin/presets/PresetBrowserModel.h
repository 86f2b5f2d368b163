#pragma once

#include "plugin/presets/PresetLibrary.h"

#include <functional>
#include <vector>

namespace corvane::presets
{
/** What a preset browser lists for its category and search field. Message thread. */
struct PresetBrowserModel
{
    /** The library's presetsMatching: indices in library order, an empty category keeping all,
        "Favourites" the favourite entries, "User" the user presets and any other category its
        factory presets; a non-empty search text keeps the names containing it, ignoring case. */
    static std::vector<int> entriesInCategory (const PresetLibrary& library, const juce::String& searchText,
                                               const juce::String& category)
    {
        return library.presetsMatching (category, searchText);
    }

    /** Whether the entry is a favourite; false outside the list. */
    static bool isFavourite (const PresetLibrary& library, int index) { return library.isFavourite (index); }
};

/** The category a face's row label asks for: "User Presets" is "User", any other label itself. */
juce::String userCategoryLabel (const juce::String& rowLabel);

/** The library indexes of a face's selected category row, in library order: every preset for an
    empty row or "All", the user's for "User Presets", else that category's factory presets. */
std::vector<int> presetsInSelectedCategory (const PresetLibrary& library, const juce::String& rowLabel);

/** Loads the next preset of the selected category, wrapping; an empty category loads nothing.
    When the library moved, refreshLabel runs (it may be empty). True when it moved. */
bool nextInCategory (PresetLibrary& library, const juce::String& rowLabel,
                     const std::function<void()>& refreshLabel);
/** nextInCategory the other way. */
bool previousInCategory (PresetLibrary& library, const juce::String& rowLabel,
                         const std::function<void()>& refreshLabel);
} // namespace corvane::presets
