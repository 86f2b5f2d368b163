/*
 * Assembles the preset library, the A/B slots and the undo history over one shared set of
 * parameters, so all three cover the same ids.
 */
#include "effects/dynamics/compressor/CompressorPresets.h"

#include "effects/dynamics/compressor/CompressorParameters.h"

namespace corvane::compressor
{
namespace resources
{
const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);
}

// Holds 17 of the 21 parameters. Lookahead, external key, bypass and sidechain listen are left
// out, so they are not part of that set.
const std::vector<juce::String>& presetIds()
{
    static const std::vector<juce::String> list {
        ids::threshold,   ids::ratio,       ids::knee,          ids::attack,  ids::release,  ids::makeup,
        ids::sidechainHP, ids::sidechainLP, ids::bandFrequency, ids::mode,    ids::detector, ids::mix,
        ids::output,      ids::stereoLink,  ids::slope,         ids::midSide, ids::model,
    };
    return list;
}

const juce::StringArray& presetCategories()
{
    // The scene's "category" condition uses these positions, "Bus" 0 to "User Presets" 5, with 6
    // for no filter. Reordering the names or adding one shifts those numbers.
    static const juce::StringArray categories { "Bus",       "Vocal",    "Drum Smash",
                                                "Mastering", "Parallel", "User Presets" };
    return categories;
}

const char* findPresetResource (const char* name, int& size)
{
    return resources::getNamedResource (name, size);
}

Presets buildPresets (juce::AudioProcessorValueTreeState& parameters)
{
    JUCE_ASSERT_MESSAGE_THREAD
    const presets::ParameterSet set (parameters, presetIds());
    Presets result;
    result.library =
        presets::makeFactoryLibrary (set, "Compressor", mainFactoryPresets(), &findPresetResource);
    result.compare = std::make_unique<presets::CompareSlots> (set);
    constexpr int historyDepth = 100;
    // In milliseconds, like the times the editor passes to the history.
    constexpr double settleMs = 300.0;
    result.history = std::make_unique<presets::History> (set, historyDepth, settleMs);
    return result;
}
} // namespace corvane::compressor
