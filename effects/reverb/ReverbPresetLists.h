#pragma once

namespace corvane::reverb
{
/** The main factory list, one line of JSON compiled into the module. */
const char* mainFactoryPresets();

/** The module's embedded preset lists by name: "factorypresetsextra_json" and
    "factorypresetsretired_json"; any other name gives null and size 0. */
const char* findPresetResource (const char* name, int& size);
} // namespace corvane::reverb
