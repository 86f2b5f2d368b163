#include "effects/stereo-shaper/editor/ShaperPresets.h"

namespace corvane::shaper
{
namespace resources
{
const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);
}

const char* shaperResource (const char* name, int& size)
{
    return resources::getNamedResource (name, size);
}

presets::ProductPresets makeShaperPresets (Processor& processor)
{
    int size = 0;
    const char* list = shaperResource ("factorypresets_json", size);
    auto made = presets::makeProductPresets (processor, processor.parameterState(), "Stereo Shaper",
                                             juce::String::fromUTF8 (list, size), &shaperResource);
    made.library->select (0);
    return made;
}
} // namespace corvane::shaper
