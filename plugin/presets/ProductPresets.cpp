/*
 * Assembles a product's preset library and compare slots over the parameters of its processor.
 * makeEmbeddedProductPresets fetches the main list and calls makeProductPresets, which picks the
 * ids and calls buildProductPresets, where both objects are made.
 */
#include "plugin/presets/ProductPresets.h"

#include "plugin/parameters/ParameterBuilders.h"

namespace corvane::presets
{
ProductPresets buildProductPresets (juce::AudioProcessorValueTreeState& state, std::vector<juce::String> ids,
                                    const juce::String& product, const char* mainList,
                                    const ResourceLookup& lookup)
{
    JUCE_ASSERT_MESSAGE_THREAD
    ParameterSet parameters (state, std::move (ids));
    ProductPresets result;
    // Library and compare slots are given the same parameter set, so a preset and an A/B snapshot
    // cover the same ids.
    result.library = makeFactoryLibrary (parameters, product, mainList, lookup);
    result.compare = std::make_unique<CompareSlots> (parameters);
    return result;
}

ProductPresets makeProductPresets (juce::AudioProcessor& processor, juce::AudioProcessorValueTreeState& state,
                                   const juce::String& product, const juce::String& mainList,
                                   const ResourceLookup& lookup)
{
    return buildProductPresets (state, plugin::parametersWithoutBypass (processor), product,
                                mainList.toRawUTF8(), lookup);
}
void compareEveryParameter (ProductPresets& presets, juce::AudioProcessor& processor,
                            juce::AudioProcessorValueTreeState& state)
{
    JUCE_ASSERT_MESSAGE_THREAD
    presets.compare = std::make_unique<CompareSlots> (ParameterSet (state, plugin::parameterIds (processor)));
}

ProductPresets makeEmbeddedProductPresets (juce::AudioProcessor& processor,
                                           juce::AudioProcessorValueTreeState& state,
                                           const juce::String& product, const ResourceLookup& lookup)
{
    int size = 0;
    const char* main = lookup ("presets_json", size);
    auto result = makeProductPresets (processor, state, product, juce::String::fromUTF8 (main, size), lookup);
    // Entry 0 is the first factory preset when there is one, since that block leads the entries.
    // With no entries select returns false and nothing is selected.
    result.library->select (0);
    return result;
}
} // namespace corvane::presets
