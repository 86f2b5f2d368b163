#pragma once

namespace corvane::phaser
{
/** The module's embedded files by name: "presets_json", "factorypresetsextra_json",
    "factorypresetsretired_json", the face's "scene_json" and "displays_json", the logos
    "logodark_svg" and "logolight_svg" and the marks "markdark_svg" and "marklight_svg"; any other
    name gives null and size 0. */
const char* findResource (const char* name, int& size);
} // namespace corvane::phaser
