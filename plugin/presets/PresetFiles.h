#pragma once

#include "plugin/presets/Preset.h"

namespace corvane::presets
{
/** An entry of a factory, retired or user list; text members missing give empty text. */
Preset presetFromJson (const juce::var& object, bool isFactory);

/** The entries of a list's array, or false when it is no array or an entry lacks a name or
    values. */
bool presetsFromList (const juce::var& list, const char* key, std::vector<Preset>& result);
} // namespace corvane::presets
