/*
 * Looks up the module's embedded data by name: preset lists through the preset library with this
 * module's own lookup handed in, and the artwork decoded from memory on each call.
 */
#include "instruments/choir/ChoirResources.h"

#include "plugin/presets/PresetLibrary.h"

namespace corvane::choir
{
namespace resources
{
const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);
}
namespace art
{
const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);
}

const char* findPresetResource (const char* name, int& size)
{
    return presets::extraOrRetiredResource (name, size, &resources::getNamedResource);
}

juce::Image atlasImage()
{
    int size = 0;
    const auto* data = art::getNamedResource ("atlas_png", size);
    // A null pointer or zero size skips the decoder.
    return data != nullptr && size > 0 ? juce::ImageFileFormat::loadFrom (data, (std::size_t) size)
                                       : juce::Image();
}
} // namespace corvane::choir
