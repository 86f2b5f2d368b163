#pragma once

namespace corvane::pitch
{
/** The module's embedded files by name: "presets_json", the face's "paint_json" and "scene_json" and the
   logos "logodark_svg" and "logolight_svg"; any other name gives null and size 0. */
const char* findResource (const char* name, int& size);

/** The preset list reached only through the preset set-up, "factorypresetsextra_json"; null and
    size 0 for any other name, so the main list is never added twice. */
const char* presetListResource (const char* name, int& size);
} // namespace corvane::pitch
