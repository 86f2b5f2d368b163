/*
 * Builds the product's preset library from an embedded factory list and carries out the answers of
 * the preset menu. The resource lookup that reads the list is also handed to the library builder.
 * The ids given to the builder settle what a preset covers, so the switches left out of them need
 * their own reset.
 */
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

std::vector<juce::String> presetParameterIds()
{
    return { "width", "mode", "balance", "focus", "output", "lowEnd" };
}

presets::ProductPresets makeShaperPresets (Processor& processor)
{
    int size = 0;
    const juce::String list = juce::String::fromUTF8 (shaperResource ("factorypresets_json", size), size);
    auto made = presets::buildProductPresets (processor.parameterState(), presetParameterIds(),
                                              "Stereo Shaper", list.toRawUTF8(), &shaperResource);
    made.library->select (0);
    return made;
}

void applyPresetChoice (Processor& processor, presets::PresetLibrary& library, int choice)
{
    if (choice == 1)
    {
        library.next ({});
        return;
    }
    // Any choice but 1 ends here, not just 2.
    library.load (0);
    for (const char* id : { "active", "monoCheck", "stereoise" })
        if (auto* parameter = processor.parameterState().getParameter (id))
        {
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (parameter->getDefaultValue());
            parameter->endChangeGesture();
        }
}
} // namespace corvane::shaper
