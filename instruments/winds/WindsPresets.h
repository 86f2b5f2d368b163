#pragma once

namespace corvane::winds
{
/** The module's embedded preset lists, exactly "factorypresetsextra_json" and
    "factorypresetsretired_json"; any other name gives null and size 0. */
const char* findPresetResource (const char* name, int& size);

/** The twelve built-in presets, as the preset table builds them. */
const char* mainFactoryPresets();
} // namespace corvane::winds
