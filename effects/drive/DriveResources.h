#pragma once

namespace corvane::drive
{
/** The module's embedded files by name: "presets_json", "factorypresetsextra_json" and
    "factorypresetsretired_json"; any other name gives null and size 0. */
const char* findResource (const char* name, int& size);
} // namespace corvane::drive
