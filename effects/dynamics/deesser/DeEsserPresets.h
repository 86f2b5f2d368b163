#pragma once

#include "plugin/presets/ProductPresets.h"

namespace corvane::deesser
{
class Processor;

/** The main factory list, compiled in. */
const char* mainFactoryPresets();

/** The extra and retired factory lists by resource name; no data and size 0 for any other name. */
const char* presetResource (const char* name, int& size);

/** The library "DeEsser" and compare slots over the twelve ids a preset sets: every parameter but
    "bypass" and "sidechainSource". Message thread. */
presets::ProductPresets makeDeEsserPresets (Processor& processor);
} // namespace corvane::deesser
