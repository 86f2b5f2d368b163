/*
 * Ties the product's parameters and embedded preset list to the shared preset code. buildPresets
 * narrows the processor's parameters to the ids a preset may hold and builds the library over
 * them. visiblePresets turns a sidebar position into a category name, so the order of the names is
 * also the meaning of its index.
 */
#include "effects/utility/presets/UtilityPresets.h"

#include "effects/utility/UtilityParameters.h"
#include "effects/utility/UtilityResources.h"
#include "plugin/parameters/ParameterBuilders.h"
#include "plugin/presets/PresetBrowserModel.h"

#include <algorithm>

namespace corvane::utility
{
const juce::StringArray& presetCategoryNames()
{
    static const juce::StringArray names { "Home",    "EQ",         "Dynamics", "Saturation", "Width",
                                           "Utility", "Modulation", "Delay",    "Reverb" };
    return names;
}

std::vector<juce::String> presetParameterIds (const juce::AudioProcessor& processor)
{
    auto ids = plugin::parametersWithoutBypass (processor);
    // remove_if moves the kept ids to the front in their old order, and erase cuts off the rest.
    ids.erase (std::remove_if (ids.begin(), ids.end(),
                               [] (const juce::String& id)
                               { return id == ids::listen || id == ids::bypassFx; }),
               ids.end());
    return ids;
}

presets::ProductPresets buildPresets (juce::AudioProcessor& processor,
                                      juce::AudioProcessorValueTreeState& state)
{
    int size = 0;
    const char* main = findResource ("presets_json", size);
    // The text pointer belongs to a temporary string that lives only until this statement ends.
    auto result =
        presets::buildProductPresets (state, presetParameterIds (processor), "Utility",
                                      juce::String::fromUTF8 (main, size).toRawUTF8(), &findPresetList);
    result.library->select (0);
    return result;
}

std::vector<int> visiblePresets (const presets::PresetLibrary& library, int categoryIndex,
                                 const juce::String& searchText)
{
    const auto& names = presetCategoryNames();
    // Index 2 gives "Dynamics"; 0, a negative index or 9 and above give an empty name.
    const auto category =
        categoryIndex > 0 && categoryIndex < names.size() ? names[categoryIndex] : juce::String();
    return presets::PresetBrowserModel::entriesInCategory (library, searchText, category);
}
} // namespace corvane::utility
