#pragma once

namespace corvane::utility
{
/** The module's embedded files: the main factory preset list "presets_json" and the face's
    "scene_json", "paint_json" and logos; null and size 0 for any other name. */
const char* findResource (const char* name, int& size);

/** The lists the preset set-up looks up: "factorypresetsextra_json" and
    "factorypresetsretired_json"; null and size 0 for any other name, the main list's included. */
const char* findPresetList (const char* name, int& size);
} // namespace corvane::utility
