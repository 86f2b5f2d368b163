#pragma once

namespace corvane::vocoder
{
/** The module's embedded files by name: "presets_json", "carrierpresets_json", the face's
    "scene_json" and "displays_json" and its logos; any other name gives null and size 0. */
const char* findResource (const char* name, int& size);

/** The preset lists reached only through the preset set-up: "factorypresetsextra_json" and
    "factorypresetsretired_json"; null and size 0 for any other name. */
const char* presetListResource (const char* name, int& size);
} // namespace corvane::vocoder
