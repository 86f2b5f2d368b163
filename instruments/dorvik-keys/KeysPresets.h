#pragma once

#include "plugin/presets/Preset.h"

#include <array>
#include <vector>

namespace corvane::keys
{
/** A preset held in code: the macros in their parameter units and one gain for both sources. */
struct BuiltInPreset
{
    const char* name;
    const char* category;
    float warmth, wood, motion, space, attackMs, tone, releaseMs, blend;
    int mode;
    float sourceGainDb;
};

/** The first factory presets, in library order, each made for the default pack. */
const std::array<BuiltInPreset, 12>& builtInPresets();

/** The library presets of the table: both sources on at the record's gain, the pack as "extra". */
std::vector<presets::Preset> builtInLibraryPresets();

/** The embedded extra and retired preset lists by name ("factorypresetsextra_json",
    "factorypresetsretired_json"); null and size 0 for any other name, an empty or a null one. */
const char* presetResource (const char* name, int& size);
} // namespace corvane::keys
