#pragma once

namespace corvane::tape
{
/** The module's embedded face ("paint_json", "scene_json" and its pictures) and main preset list
    ("presets_json"), by resource name; null and size 0 for any other name. Any thread. */
const char* findResource (const char* name, int& size);

/** The factory lists the preset set-up reads by name: "factorypresetsextra_json" and
    "factorypresetsretired_json"; null and size 0 for any other name, "factorypresets_json"
    included. Any thread. */
const char* presetListResource (const char* name, int& size);
} // namespace corvane::tape
