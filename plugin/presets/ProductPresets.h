#pragma once

#include "plugin/presets/CompareSlots.h"
#include "plugin/presets/PresetLibrary.h"

#include <memory>

namespace corvane::presets
{
/** What an editor browses presets with; it owns them. */
struct ProductPresets
{
    std::unique_ptr<PresetLibrary> library;
    std::unique_ptr<CompareSlots> compare;
};

/** The product's library over every parameter of the processor but bypass, holding the main
    factory list, then the extra and retired lists the lookup embeds, then the user presets; and
    the compare slots over the same parameters. Message thread. */
ProductPresets makeProductPresets (juce::AudioProcessor& processor, juce::AudioProcessorValueTreeState& state,
                                   const juce::String& product, const juce::String& mainList,
                                   const ResourceLookup& lookup);
} // namespace corvane::presets
