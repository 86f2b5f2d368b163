#pragma once

#include "plugin/presets/ParameterSet.h"

namespace corvane::presets
{
/** One entry of a preset library. */
struct Preset
{
    juce::String name;        ///< never empty in a stored entry
    juce::String category;    ///< factory category, or what the user file holds
    bool isFactory = false;   ///< factory and retired entries
    ValueSnapshot values;     ///< never empty in a stored entry
    juce::var extra;          ///< void when absent
    juce::File file;          ///< the ".cvpreset" file of a user entry
    juce::String description; ///< factory description, may be empty
    juce::String replacedBy;  ///< retired entries: the succeeding factory preset's name

    /** What the favourites store: "factory:" or "user:" and the name. */
    juce::String id() const { return (isFactory ? "factory:" : "user:") + name; }
};
} // namespace corvane::presets
