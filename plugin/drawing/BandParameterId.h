#pragma once

#include <juce_core/juce_core.h>

namespace corvane::plugin
{
/** "band" + (bandIndex + 1) + "_" + suffix: the id of one band's parameter, band 0 first. */
inline juce::String bandParameterId (int bandIndex, const juce::String& suffix)
{
    return "band" + juce::String (bandIndex + 1) + "_" + suffix;
}
} // namespace corvane::plugin
