#pragma once

#include "plugin/presets/CompareSlots.h"
#include "plugin/presets/PresetLibrary.h"

#include <memory>

namespace corvane::presets
{
/** A product's preset library and compare slots over one list of ids; an editor owns them. */
struct ProductPresets
{
    std::unique_ptr<PresetLibrary> library;
    std::unique_ptr<CompareSlots> compare;
};

/** The library of the product (its user folder and files are the product's), with the main list
    compiled in, the extra and retired lists from the product's resources and the user presets,
    and compare slots over the same ids. Message thread. */
ProductPresets buildProductPresets (juce::AudioProcessorValueTreeState& state, std::vector<juce::String> ids,
                                    const juce::String& product, const char* mainList,
                                    const ResourceLookup& lookup);

/** buildProductPresets over every parameter of the processor but bypass. Message thread. */
ProductPresets makeProductPresets (juce::AudioProcessor& processor, juce::AudioProcessorValueTreeState& state,
                                   const juce::String& product, const juce::String& mainList,
                                   const ResourceLookup& lookup);
/** Puts compare slots over every parameter of the processor, bypass included, in place of the
    ones over the library's ids: for a face whose A/B snapshots switch bypass too. Message thread. */
void compareEveryParameter (ProductPresets& presets, juce::AudioProcessor& processor,
                            juce::AudioProcessorValueTreeState& state);

/** makeProductPresets with the main list the product embeds as "presets_json", its first preset
    selected (not applied). Message thread. */
ProductPresets makeEmbeddedProductPresets (juce::AudioProcessor& processor,
                                           juce::AudioProcessorValueTreeState& state,
                                           const juce::String& product, const ResourceLookup& lookup);
} // namespace corvane::presets
