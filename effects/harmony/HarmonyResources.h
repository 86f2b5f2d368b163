#pragma once

namespace corvane::harmony
{
/** The module's embedded files by name: "presets_json" and "factorypresetsextra_json"; any other
    name gives null and size 0. */
const char* findResource (const char* name, int& size);
} // namespace corvane::harmony
