#pragma once

#include "plugin/presets/Preset.h"

#include <vector>

namespace corvane::brass
{
/** The twelve built-in presets, each made from its row: a blend of 0 switches that source off
    with gain 0 and blend 100, the others keep the row's blend and source trim. */
std::vector<presets::Preset> builtInPresets();

/** The module's embedded preset lists, exactly "factorypresetsextra_json" and
    "factorypresetsretired_json"; any other name gives null and size 0. */
const char* findPresetResource (const char* name, int& size);

/** The main list the preset table builds (empty: the built-in presets are the processor's own). */
const char* mainFactoryPresets();
} // namespace corvane::brass
