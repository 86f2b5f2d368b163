/*
 * Supplies the Gain editor's fixed data and text: embedded files, the parsed scene, the knob map,
 * readout formats and the preset set-up. The scene and the preset library both load through
 * gainResource, and the lists are built once and handed out by reference. The editor's history
 * uses the same presetIds as the presets, which keeps undo and presets on one set of parameters.
 */
#include "effects/gain/editor/GainFace.h"

#include "effects/face/FaceTextHelpers.h"
#include "effects/gain/GainParameters.h"
#include "plugin/drawing/FaceSupport.h"

#include <cmath>

namespace corvane::gain
{
namespace resources
{
const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);
}
namespace face
{
const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);
}

const char* gainResource (const char* name, int& size)
{
    // The first set wins if both hold the same name; the second is asked only after a miss and
    // then sets size itself.
    if (const auto* data = resources::getNamedResource (name, size))
        return data;
    return face::getNamedResource (name, size);
}

const drawing::Scene& gainScene()
{
    // Parsed once and then shared by every open editor, so callers must not change nodes in place.
    static const drawing::Scene scene = drawing::sceneFromResource (&gainResource, false);
    return scene;
}

const std::vector<MappedKnob>& gainKnobMap()
{
    static const std::vector<MappedKnob> map {
        { "Input Trim", "input-trim", ids::inputTrim },
        { "Output Trim", "output-trim", ids::outputTrim },
        { "Balance", "balance", ids::balance },
        { "Stereo Width", "stereo-width", ids::width },
    };
    return map;
}

juce::String mappedParameterId (const juce::String& controlId)
{
    for (const auto& knob : gainKnobMap())
    {
        // Only the bare id or the one ending in ".control" matches:
        // "gain.unmapped.balance.control" gives the balance parameter, and any other suffix gives
        // an empty string.
        const auto prefix = juce::String ("gain.unmapped.") + knob.slug;
        if (controlId == prefix || controlId == prefix + ".control")
            return knob.parameterId;
    }
    return {};
}

juce::String formatGainValue (const juce::String& parameterId, float value)
{
    if (parameterId == ids::width)
        return juce::String (juce::roundToInt (value)) + " %";
    if (parameterId == ids::pan || parameterId == ids::balance)
    {
        // Values this close to the middle read as centred. Beyond that the sign picks the side, so
        // -0.25 becomes "L 25 %".
        if (std::abs (value) < 0.0005f)
            return "C";
        return juce::String (value < 0.0f ? "L " : "R ") +
               juce::String (juce::roundToInt (std::abs (value) * 100.0f)) + " %";
    }
    const auto text = drawing::formatSigned (value, 1);
    // The sign test looks at the finished text too, so a small positive value that rounds to "0.0"
    // gets no plus.
    return (value > 0.0f && text != "0.0" ? "+" : "") + text + " dB";
}

juce::String meterReadoutText (float decibels)
{
    return decibels <= -100.0f ? juce::String ("-inf") : drawing::formatNumber (decibels, 1);
}

const std::vector<juce::String>& presetIds()
{
    static const std::vector<juce::String> list { ids::gain,    ids::pan,   ids::inputTrim, ids::outputTrim,
                                                  ids::balance, ids::width, ids::mono,      ids::invertL,
                                                  ids::invertR, ids::swap };
    return list;
}

const juce::StringArray& presetCategories()
{
    // The position of each name is what sceneValue reports, and the size stands for no filter.
    // Inserting or reordering entries shifts the numbers the scene's conditions compare with.
    static const juce::StringArray categories { "Gain", "Utility", "Stereo", "Settings", "User Presets" };
    return categories;
}

presets::ProductPresets buildPresets (juce::AudioProcessorValueTreeState& parameters)
{
    return presets::buildProductPresets (parameters, presetIds(), "Gain", mainFactoryPresets(),
                                         &gainResource);
}
} // namespace corvane::gain
