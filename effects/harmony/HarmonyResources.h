#pragma once

namespace corvane::harmony
{
/** The module's embedded files by name: "presets_json", "factorypresetsextra_json", the face
    "scene_json" with its logos "logodark_svg" and "logolight_svg", and the
    display layout table "displays_json"; any other name gives null and size 0. */
const char* findResource (const char* name, int& size);
} // namespace corvane::harmony
