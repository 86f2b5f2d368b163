#pragma once

namespace corvane::space
{
/** The module's embedded files by name: "presets_json", "factorypresetsextra_json", the face's
    "scene_json" and "paint_json" and the logos; any other name gives null and size 0. */
const char* findResource (const char* name, int& size);
} // namespace corvane::space
