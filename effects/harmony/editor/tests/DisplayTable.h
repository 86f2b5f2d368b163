#pragma once

#include "effects/harmony/HarmonyResources.h"

#include <juce_core/juce_core.h>

namespace corvane::harmony
{
/** A theme's entry of the module's embedded display layout table. */
inline juce::var displayTheme (const char* theme)
{
    int size = 0;
    const char* data = findResource ("displays_json", size);
    return juce::JSON::parse (juce::String::fromUTF8 (data, size))[theme];
}
} // namespace corvane::harmony
