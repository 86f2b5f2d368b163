/*
 * Supplies the id list, the categories and the resource lookup that describe this product's
 * presets; buildPresets hands the ids, factory list and lookup to the shared preset code with the
 * parameter tree.
 */
#include "effects/dynamics/limiter/editor/LimiterPresets.h"

#include "effects/dynamics/limiter/LimiterParameters.h"

namespace corvane::limiter
{
namespace resources
{
const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);
}

const std::vector<juce::String>& presetIds()
{
    static const std::vector<juce::String> list { ids::drive,     ids::ceiling,     ids::release,
                                                  ids::threshold, ids::knee,        ids::outputTrim,
                                                  ids::truePeak,  ids::autoRelease, ids::softClip };
    return list;
}

const juce::StringArray& presetCategories()
{
    // Positions matter here: "Punch" is category 1 in the scene state, and 6, one past the last
    // index, stands for no style filter.
    static const juce::StringArray categories {
        "Transparent", "Punch", "Modern", "Safe", "Loud", "Broadcast"
    };
    return categories;
}

const char* findPresetResource (const char* name, int& size)
{
    return resources::getNamedResource (name, size);
}

presets::ProductPresets buildPresets (juce::AudioProcessorValueTreeState& parameters)
{
    return presets::buildProductPresets (parameters, presetIds(), "Limiter", mainFactoryPresets(),
                                         &findPresetResource);
}
} // namespace corvane::limiter
