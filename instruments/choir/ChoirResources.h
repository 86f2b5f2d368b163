#pragma once

#include <juce_graphics/juce_graphics.h>

namespace corvane::choir
{
/** The module's embedded preset lists, exactly "factorypresetsextra_json" and
    "factorypresetsretired_json"; any other name gives null and size 0. */
const char* findPresetResource (const char* name, int& size);

/** The twelve built-in presets, as the preset table builds them. */
const char* mainFactoryPresets();

/** The embedded artwork atlas (1448 x 1086); an invalid image when it does not decode. */
juce::Image atlasImage();
} // namespace corvane::choir
