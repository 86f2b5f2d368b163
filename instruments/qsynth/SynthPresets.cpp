/*
 * Looks up the embedded preset lists and maps browse categories to General MIDI programs; the
 * names compared there must match the spelling in presetCategories exactly.
 */
#include "instruments/qsynth/SynthPresets.h"

#include "plugin/presets/PresetLibrary.h"

namespace corvane::synth
{
namespace resources
{
const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);
}

const char* findPresetResource (const char* name, int& size)
{
    return presets::extraOrRetiredResource (name, size, &resources::getNamedResource);
}

const juce::StringArray& presetCategories()
{
    static const juce::StringArray categories { "Library", "Leads",     "Pads",     "Keys", "Plucks",
                                                "Bass",    "Sequences", "Textures", "FX" };
    return categories;
}

int generalMidiProgramFor (const juce::String& category)
{
    if (category == "Pads")
        return 89;
    if (category == "Bass")
        return 38;
    if (category == "Plucks")
        return 84;
    if (category == "Keys")
        return 4;
    // Library, Leads, Sequences, Textures and FX end here, as does an empty or unknown name.
    return 81;
}
} // namespace corvane::synth
