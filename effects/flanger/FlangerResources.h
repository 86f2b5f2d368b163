#pragma once

namespace corvane::flanger
{
/** The module's embedded files by name: "presets_json", the face's "scene_json" and "paint_json"
    and the logos "corvanelogo_svg" and "corvanelogodark_svg"; any other name gives null and size 0. */
const char* findResource (const char* name, int& size);
} // namespace corvane::flanger
