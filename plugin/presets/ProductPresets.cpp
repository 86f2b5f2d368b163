#include "plugin/presets/ProductPresets.h"

#include "plugin/parameters/ParameterBuilders.h"

namespace corvane::presets
{
ProductPresets makeProductPresets (juce::AudioProcessor& processor, juce::AudioProcessorValueTreeState& state,
                                   const juce::String& product, const juce::String& mainList,
                                   const ResourceLookup& lookup)
{
    JUCE_ASSERT_MESSAGE_THREAD
    ParameterSet parameters (state, plugin::parametersWithoutBypass (processor));
    ProductPresets result;
    result.library = makeFactoryLibrary (parameters, product, mainList, lookup);
    result.compare = std::make_unique<CompareSlots> (parameters);
    return result;
}
} // namespace corvane::presets
