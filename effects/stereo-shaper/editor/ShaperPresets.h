#pragma once

#include "effects/stereo-shaper/ShaperProcessor.h"
#include "plugin/presets/ProductPresets.h"

namespace corvane::shaper
{
/** The module's embedded files by name ("factorypresets_json"); null and size 0 for any other. */
const char* shaperResource (const char* name, int& size);

/** The library of the product "Stereo Shaper" with its five factory presets, the first selected
    (not applied), and its compare slots. Message thread. */
presets::ProductPresets makeShaperPresets (Processor& processor);
} // namespace corvane::shaper
