#include "effects/dynamics/transient/editor/TransientEditor.h"

#include "effects/dynamics/transient/TransientProcessor.h"

namespace corvane::transient
{
namespace resources
{
const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);
}

const char* transientPresetResource (const char* name, int& size)
{
    size = 0;
    const juce::String wanted (name != nullptr ? name : "");
    if (wanted != "factorypresetsextra_json" && wanted != "factorypresetsretired_json")
        return nullptr;
    return resources::getNamedResource (name, size);
}

juce::AudioProcessorEditor* createTransientEditor (Processor& processor)
{
    return new juce::GenericAudioProcessorEditor (processor);
}
} // namespace corvane::transient
