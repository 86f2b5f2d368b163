#pragma once

#include "plugin/presets/Preset.h"

#include <vector>

namespace corvane::perk
{
/** The twelve built-in kits, in list order. */
std::vector<presets::Preset> builtInKits();

/** The module's embedded preset lists, exactly "factorypresetsextra_json" and
    "factorypresetsretired_json"; any other name gives null and size 0. */
const char* findPresetResource (const char* name, int& size);
} // namespace corvane::perk
