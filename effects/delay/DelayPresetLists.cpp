/*
 * Supplies the preset code with its two inputs from this module: embedded preset lists found by
 * name, and the ids whose values a preset holds. The processor's buildPresets passes both on.
 */
#include "effects/delay/DelayPresetLists.h"

#include "effects/delay/DelayParameters.h"

namespace corvane::delay
{
namespace resources
{
// The lookup that JUCE's binary data generator writes; name, namespace and parameter types must
// match it to link.
const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);
}

const char* findPresetResource (const char* name, int& size)
{
    return resources::getNamedResource (name, size);
}

const std::vector<juce::String>& presetParameterIds()
{
    // Keeps the tap ids together with pattern and tapCount, so that a preset restores a whole
    // rhythm.
    static const std::vector<juce::String> presetIds {
        ids::time,          ids::feedback,   ids::mix,         ids::lowCut,    ids::highCut,
        ids::offset,        ids::modDepth,   ids::modRate,     ids::shift,     ids::pingPong,
        ids::pattern,       ids::tapCount,   ids::tap1,        ids::tap2,      ids::tap3,
        ids::tap4,          ids::width,      ids::damping,     ids::modWidth,  ids::modAmount,
        ids::duckThreshold, ids::duckAmount, ids::duckRelease, ids::tone,      ids::drive,
        ids::age,           ids::flutter,    ids::feedbackOn,  ids::filterOn,  ids::modOn,
        ids::widthOn,       ids::duckOn,     ids::satOn,       ids::character, ids::outputMode,
        ids::modShape,      ids::modTarget,  ids::sync,        ids::hostTempo, ids::division,
        ids::feel,          ids::masterGain, ids::outputGain,
    };
    return presetIds;
}
} // namespace corvane::delay
