#pragma once

namespace corvane::shimmer
{
/** The module's embedded files by name: the preset lists "factorypresets_json" and
    "factorypresetsextra_json", the face's "paint_json" and "scene_json" and its logos; any other
    name gives null and size 0. */
const char* findResource (const char* name, int& size);
} // namespace corvane::shimmer
