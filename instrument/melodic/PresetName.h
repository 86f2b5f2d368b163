#pragma once

#include "plugin/presets/PresetLibrary.h"

#include <juce_data_structures/juce_data_structures.h>

namespace corvane::melodic
{
/** The state key that keeps the preset a project was saved with. */
inline const juce::Identifier presetNameKey { "presetName" };

/** Writes "presetName" into the copy of the tree being saved, as its last property. */
void writePresetName (juce::ValueTree& savedCopy, const juce::String& name);

/** writePresetName with the current preset's name (a factory or a user preset), else the empty
    text. Message thread, or where the host saves. */
void addPresetName (juce::ValueTree& savedCopy, const presets::PresetLibrary& library);

/** Marks the preset of the restored "presetName" as current without changing a parameter; false
    when there is no such preset. Message thread. */
bool restorePresetName (const juce::var& storedName, presets::PresetLibrary& library);
} // namespace corvane::melodic
