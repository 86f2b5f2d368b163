#pragma once

#include "plugin/presets/Preset.h"

#include <vector>

namespace corvane::strings
{
/** The twelve built-in presets: every section on at the row's gain, the first motion pattern at
    "1/8" and no octave shift. */
std::vector<presets::Preset> builtInPresets();

/** The module's embedded preset lists, exactly "factorypresetsextra_json" and
    "factorypresetsretired_json"; any other name gives null and size 0. */
const char* findPresetResource (const char* name, int& size);

/** The main list the preset table builds (empty: the built-in presets are the processor's own). */
const char* mainFactoryPresets();
} // namespace corvane::strings
