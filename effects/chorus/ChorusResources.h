#pragma once

namespace corvane::chorus
{
/** The module's embedded files by name: "presets_json", the face's "scene_json" and "paint_json",
    its pictures "chorusfield_png" and "choruslandscape_png" and the logos "logodark_svg" and
    "logolight_svg"; any other name gives null and size 0. */
const char* findResource (const char* name, int& size);

/** The preset lists reached only through the preset set-up: "factorypresetsextra_json" and
    "factorypresetsretired_json"; null and size 0 for any other name, so the main list, which the
    set-up reads itself, is never added twice. */
const char* presetListResource (const char* name, int& size);
} // namespace corvane::chorus
